/*
 * Turns mouse input into GBA keys that move the game's map cursor toward the pointed spot. A
 * symbol table matched to the ROM may give the cursor's RAM addresses, which enables exact tile
 * steering. Without them, the navigator follows the sprite that OamTracker learns. update runs
 * once per pass: it detects the context, reads the tile, the scroll and the sprite match, and asks
 * Steering for keys. It then adds clicks, drag and edge scrolling and may plan a nudge, which
 * nudge_step plays out one frame per call.
 */
#include "nav/map_navigator.h"

#include <algorithm>
#include <cstdlib>

#include "backend/probe_backend.h"
#include "core/console.h"
#include "platform/process.h"

namespace {

constexpr GbaKeys kA = 0x001, kB = 0x002, kRight = 0x010, kLeft = 0x020, kUp = 0x040, kDown = 0x080, kDpad = 0x0F0;
constexpr uint32_t kRegBg0hofs = 0x04000010;
constexpr uint32_t kRegBg0vofs = 0x04000012;
constexpr int32_t kTilePixels = 16;
constexpr int32_t kNudgeMaxSteps = 100;
constexpr int32_t kCentreX = 120, kCentreY = 80;  // the middle of the picture

}  // namespace

void MapNavigator::load_symbol_table(const std::string& rom_sha1) {
    const std::string path = symbol_table_path(rom_sha1);
    SymbolTable loaded;
    std::string error;
    // On either failure the current table stays in place; only a loaded table whose ROM matches
    // replaces it.
    if (!SymbolTable::load(path, loaded, error)) {
        kq::out_line("[nav] no symbol table (" + error + "); using correlation tracking");
    } else if (!loaded.matches_rom(rom_sha1)) {
        kq::out_line("[nav] symbol table ROM mismatch; using correlation tracking");
    } else {
        table.move_assign(loaded);
        kq::out_line("[nav] loaded symbol table " + path);
    }
    print_steering_mode();
}

void MapNavigator::print_steering_mode() const {
    if (table.cursor.x_addr != 0 && table.cursor.y_addr != 0)
        kq::out_line("[nav] steering mode: exact tile coordinates (mined cursor addresses found)");
    else
        kq::out_line("[nav] steering mode: OAM correlation fallback (no mined cursor addresses)");
}

void MapNavigator::reset() {
    tracker.reset();
    steering.reset();
    context_id = NavContextId::None;
    previous_context_id = NavContextId::None;
    last_match = OamMatch{};
    held_directions = 0;
    map_cursor_active = false;
    pointer_armed = false;
    target_map_x = target_map_y = 0;
    push_left_x = push_left_y = 0;
    pending_click = 0;
    click_tile_x = click_tile_y = 0;
    click_wait = 0;
    nudge_goal_x = nudge_goal_y = 0;
    nudge_steps = 0;
    nudge_phase = 0;
    nudge_key = 0;
    nudge_last_x = nudge_last_y = 0;
    nudge_last_valid = false;
}

GbaKeys MapNavigator::update(const InputFrame& input) {
    // The environment is read once, on the first update.
    if (!env_read) {
        debug = kqp::env_is_one("KQ_NAV_DEBUG");
        env_read = true;
    }
    ++frame;
    // Returning 0 adds no keys; the frame counter still advances, so the debug line keeps its
    // 60-pass rhythm.
    if (backend == nullptr || !backend->available()) {
        if (debug && frame % 60 == 1)
            kq::out_linef("[nav-debug] frame=%llu backend unavailable (backend_set=%d)",
                          static_cast<unsigned long long>(frame), backend != nullptr ? 1 : 0);
        return 0;
    }

    // Context, and the cursor signature it imposes when it changes.
    context_id = table.detect_context(*backend);
    const NavContext& ctx = table.find_context(context_id);
    // A context change drops everything the tracker learned; a context that names an indicator
    // tile or palette starts it locked to that signature.
    if (context_id != previous_context_id) {
        tracker.reset();
        if (ctx.indicator_tile >= 0 || ctx.indicator_palette >= 0)
            tracker.lock_signature(ctx.indicator_tile, ctx.indicator_palette);
        previous_context_id = context_id;
    }

    // Outside the map view, unless the loop flags the cursor as active, all pointer and click
    // state is cleared, so nothing carries into the next map view.
    if (context_id != NavContextId::MapView && !map_cursor_active) {
        tracker.reset();
        steering.reset();
        pointer_armed = false;
        pending_click = 0;
        held_directions = 0;
        return 0;
    }

    NavPassValues pass;
    pass.cursor = read_cursor_tile(*backend, table.cursor);
    pass.exact = pass.cursor.found;
    // The tracker gets the directions left held by the previous update, the ones that could have
    // moved a sprite since its last OAM snapshot.
    last_match = tracker.step(backend->oam(), held_directions);

    SteerRequest request;
    request.steerable = ctx.steerable;
    request.user_dpad = input.dpad_held;
    // Player D-pad input disarms the pointer, so steering does not fight the player until the
    // pointer moves again.
    if (request.user_dpad & kDpad) pointer_armed = false;

    // Each background's offset registers sit 4 bytes apart, so background 2 reads 0x04000018 and
    // 0x0400001A; background 2 is used when the context names none.
    if (ctx.scroll_bg >= 0 || pass.cursor.found) {
        const uint32_t bg = ctx.scroll_bg >= 0 ? static_cast<uint32_t>(ctx.scroll_bg) : 2u;
        pass.hofs = static_cast<int32_t>(backend->read16(kRegBg0hofs + 4 * bg) & 0xFFFF);
        pass.vofs = static_cast<int32_t>(backend->read16(kRegBg0vofs + 4 * bg) & 0xFFFF);
    }

    // The first present sample among the four.
    const MouseSample* sample = nullptr;
    // At most the first four samples are looked at, however many are reported.
    const uint64_t count = std::min<uint64_t>(input.sample_count, 4);
    for (uint64_t i = 0; i < count; ++i) {
        if (input.samples[i].present != 0) {
            sample = &input.samples[i];
            break;
        }
    }
    GbaKeys clicks = 0;
    bool inside = false;
    if (sample == nullptr) {
        pointer_armed = false;
    } else {
        inside = sample->inside != 0;
        // A middle drag (or a touch drag) pans, and so does a pointer resting at the picture's
        // edge: no steering meanwhile, nor after it until the pointer moves again.
        const bool middle = sample->held_middle != 0;
        const bool at_edge = !middle && sample->held_left == 0 &&
                             (sample->x < 2 || sample->x >= 238 || sample->y < 2 || sample->y >= 158);
        // A touch sample (present 2) with the left button held is a drag, like the middle button.
        const bool panning = inside && (middle || (sample->present == 2 && sample->held_left == 1) || at_edge);
        if (sample->click_left == 1) clicks |= kA;
        if (sample->click_right == 1) clicks |= kB;
        const bool clicked = inside && clicks != 0;
        const bool fix = inside && !panning && (sample->moved == 1 || clicked);
        // An armed pointer keeps its map spot until it moves or clicks, but while disarmed the
        // spot follows the pointer through every scroll.
        if (inside && !panning && (fix || !pointer_armed)) {
            target_map_x = sample->x + pass.hofs;
            target_map_y = sample->y + pass.vofs;
        }
        if (!inside || panning) {
            pointer_armed = false;
        } else if (fix) {
            pointer_armed = true;
            // Pointer offset from the picture's centre: a pointer at (150, 80) leaves push_left
            // (30, 0).
            push_left_x = sample->x - kCentreX;
            push_left_y = sample->y - kCentreY;
        }
        request.armed = pointer_armed;
    }

    if (pass.exact) {
        if (sample != nullptr) {
            // Integer division snaps to the tile grid: target_map_x 200 gives tile 12, steered to
            // pixel 192.
            pass.target_tile_x = target_map_x / kTilePixels;
            pass.target_tile_y = target_map_y / kTilePixels;
            request.target_x = kTilePixels * pass.target_tile_x;
            request.target_y = kTilePixels * pass.target_tile_y;
        }
        request.has_cursor = true;
        // Tiles go to pixels on the same 16-pixel scale as the target, so the steering error is a
        // whole number of tiles.
        request.cursor_x = kTilePixels * pass.cursor.x;
        request.cursor_y = kTilePixels * pass.cursor.y;
    } else {
        if (sample != nullptr) {
            // The fixed spot seen through the current scroll; without a cursor, where the
            // centre pushes still have to go.
            request.target_x = last_match.found ? target_map_x - pass.hofs : kCentreX + push_left_x;
            request.target_y = last_match.found ? target_map_y - pass.vofs : kCentreY + push_left_y;
        }
        request.has_cursor = last_match.found;
        // The sprite's centre stands for the cursor.
        request.cursor_x = last_match.x + last_match.width / 2;
        request.cursor_y = last_match.y + last_match.height / 2;
        request.scroll_x = pass.hofs;
        request.scroll_y = pass.vofs;
    }

    // Without a cursor, the centre pushes stop once they have covered the way to the pointed
    // spot; a cursor found later still walks to it.
    const bool pushed_enough = !pass.exact && !request.has_cursor && std::abs(push_left_x) < kTilePixels / 2 &&
                               std::abs(push_left_y) < kTilePixels / 2;
    // Pushes stop once under half a tile remains on both axes, as with push_left (7, -5).
    if (pushed_enough) request.armed = false;

    const GbaKeys steered = steering.compute_keys(request);
    GbaKeys keys = steered;

    // Whether the steering has nothing further to go for.
    bool settled = !request.armed || !request.steerable || (request.user_dpad & kDpad) != 0;
    // In exact mode the walk is over only when the tile equals the target tile.
    if (!settled && pass.exact) {
        settled = pass.cursor.x == pass.target_tile_x && pass.cursor.y == pass.target_tile_y;
    } else if (!settled && request.has_cursor) {
        // For a sprite, an axis is done when Steering reports it blocked or its error is within
        // its deadband.
        auto done = [this](const AxisSteer& axis, int64_t error) {
            return axis.phase == SteerPhase::Blocked || std::llabs(error) <= steering.deadband(axis);
        };
        settled = done(steering.x, int64_t{request.target_x} - request.cursor_x) &&
                  done(steering.y, int64_t{request.target_y} - request.cursor_y);
    } else if (!settled) {
        // Each blind push is taken as one tile of movement: push_left_x 30 becomes 14 after one
        // Right and -2 after a second, which settles.
        if (steered & kLeft) push_left_x += kTilePixels;
        if (steered & kRight) push_left_x -= kTilePixels;
        if (steered & kUp) push_left_y += kTilePixels;
        if (steered & kDown) push_left_y -= kTilePixels;
        settled = std::abs(push_left_x) < kTilePixels / 2 && std::abs(push_left_y) < kTilePixels / 2;
    }

    // A click acts on the clicked tile: made while the cursor walks, it waits for the cursor.
    if (clicks != 0) {
        // A new click replaces any click still waiting.
        pending_click = 0;
        // A click is held back with its tile while the cursor is still walking; otherwise, or when
        // the pointer is outside the picture, its keys go out at once.
        if (inside && !settled) {
            pending_click = clicks;
            click_tile_x = pass.target_tile_x;
            click_tile_y = pass.target_tile_y;
            click_wait = 0;
        } else {
            keys |= clicks;
        }
    } else if (pending_click != 0) {
        // In exact mode a waiting click needs the cursor on the clicked tile; otherwise the
        // settled verdict is enough.
        const bool arrived =
            pass.exact ? pass.cursor.x == click_tile_x && pass.cursor.y == click_tile_y : settled;
        if (arrived) {
            keys |= pending_click;
            pending_click = 0;
        } else if (++click_wait >= kClickWaitPasses) {
            pending_click = 0;
        }
    }

    // While dragging, a pointer moving left by more than a pixel presses Right, so the map moves
    // with the hand.
    if (sample != nullptr && sample->inside == 1) {
        const bool middle = sample->held_middle != 0;
        if (middle || (sample->present == 2 && sample->held_left == 1)) {
            // The map follows the pointer like a grabbed sheet.
            if (sample->dx < -1) keys |= kRight;
            if (sample->dx > 1) keys |= kLeft;
            if (sample->dy < -1) keys |= kDown;
            if (sample->dy > 1) keys |= kUp;
        }
        // The edge scroll applies only with no button held and the pointer within two pixels of
        // the picture's border.
        if (!middle && sample->held_left == 0) {
            if (sample->x < 2) keys |= kLeft;
            if (sample->x >= 238) keys |= kRight;
            if (sample->y < 2) keys |= kUp;
            if (sample->y >= 158) keys |= kDown;
        }
    }

    // Without the exact tile, a still pointer steers the sprite only until it has nothing
    // further to go for.
    if (!pass.exact && request.has_cursor && settled && sample != nullptr && sample->moved != 1)
        pointer_armed = false;

    // Each update discards the old nudge plan. A new plan needs exact mode, an armed pointer, a
    // steerable context and a target at least two tiles away.
    nudge_steps = 0;
    nudge_last_valid = false;
    if (pass.exact && pointer_armed && ctx.steerable) {
        const int64_t d = std::llabs(int64_t{pass.cursor.x} - pass.target_tile_x) +
                          std::llabs(int64_t{pass.cursor.y} - pass.target_tile_y);
        if (d >= 2) {
            nudge_goal_x = pass.target_tile_x;
            nudge_goal_y = pass.target_tile_y;
            nudge_phase = 1;
            // Each press in the plan comes after three idle frames, so a distance of 3 gives 11
            // steps: three idle frames and then two presses, each followed by three idle frames.
            // The budget is capped at kNudgeMaxSteps.
            nudge_steps = static_cast<int32_t>(std::min<int64_t>(4 * d - 1, kNudgeMaxSteps));
            // Starting from this pass's tile, the plan ends at its first press if the cursor has
            // not moved since.
            nudge_last_x = pass.cursor.x;
            nudge_last_y = pass.cursor.y;
            nudge_last_valid = true;
        }
    }

    // The keys sent and the player's D-pad both become the directions reported to the tracker next
    // pass.
    held_directions = (keys | input.dpad_held) & kDpad;
    if (debug) print_debug(request, keys, pass);
    return keys;
}

void MapNavigator::print_debug(const SteerRequest& r, GbaKeys keys, const NavPassValues& p) const {
    // Prints on passes 1, 61, 121 and so on only.
    if (frame % 60 != 1) return;
    kq::out_linef(
        "[nav-debug] frame=%llu ctx=%s mode=%s locked=%d sig(tile=%d,pal=%d) oam_index=%llu size=%dx%d"
        " cursor_tile(found=%d,x=%d,y=%d) target_tile(x=%d,y=%d) scroll(x=%d,y=%d)"
        " indicator(found=%d,x=%d,y=%d) target(armed=%d,x=%d,y=%d) error(x=%lld,y=%lld)"
        " steerable=%d keys=0x%x phase(x=%s,y=%s)",
        static_cast<unsigned long long>(frame), nav_context_name(context_id), p.exact ? "exact" : "oam-fallback",
        tracker.locked ? 1 : 0, tracker.sig_tile, tracker.sig_palette,
        static_cast<unsigned long long>(last_match.oam_index), last_match.width, last_match.height,
        p.cursor.found ? 1 : 0, p.cursor.x, p.cursor.y, p.target_tile_x, p.target_tile_y, p.hofs, p.vofs,
        r.has_cursor ? 1 : 0, r.cursor_x, r.cursor_y, r.armed ? 1 : 0, r.target_x, r.target_y,
        static_cast<long long>(r.target_x) - r.cursor_x, static_cast<long long>(r.target_y) - r.cursor_y,
        r.steerable ? 1 : 0, static_cast<unsigned>(keys), steer_phase_name(steering.x.phase),
        steer_phase_name(steering.y.phase));
}

GbaKeys MapNavigator::nudge_step() {
    if (nudge_steps <= 0 || backend == nullptr || !backend->available()) {
        nudge_steps = 0;
        return 0;
    }
    if (nudge_phase != 0) {
        // After a press, the phase runs through 1, 2 and 3 back to 0, giving three idle frames
        // that each use a step.
        nudge_phase = nudge_phase == 1 ? 2 : nudge_phase == 2 ? 3 : 0;
        --nudge_steps;
        return 0;
    }
    const CursorTile tile = read_cursor_tile(*backend, table.cursor);
    const bool at_goal = tile.x == nudge_goal_x && tile.y == nudge_goal_y;
    const bool stuck = nudge_last_valid && tile.x == nudge_last_x && tile.y == nudge_last_y;
    // The plan ends when the tile cannot be read, the goal is reached, or the last press did not
    // move the cursor.
    if (!tile.found || at_goal || stuck) {
        nudge_steps = 0;
        return 0;
    }
    // The column is corrected before the row; Up is the only case left, since reaching the goal
    // already ended the plan.
    GbaKeys key = kUp;
    if (nudge_goal_x > tile.x) key = kRight;
    else if (nudge_goal_x < tile.x) key = kLeft;
    else if (nudge_goal_y > tile.y) key = kDown;
    nudge_last_x = tile.x;
    nudge_last_y = tile.y;
    nudge_last_valid = true;
    nudge_key = key;
    nudge_phase = 1;
    --nudge_steps;
    return key;
}
