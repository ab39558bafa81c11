/*
 * Links the undo key and the A button to the undo stack. A request restores the latest order
 * point, and a fresh A press in map view captures one.
 */
#include "app/undo_step.h"

#include "core/console.h"
#include "core/snapshot_history.h"

namespace {
constexpr GbaKeys kButtonA = 0x001;
}

bool serve_undo_request(bool playing, const std::function<bool()>& take_request, UndoStack& undo,
                        RewindHistory& rewind) {
    // The check short-circuits: while playing, take_request is never called, so the request stays
    // pending.
    if (playing || !take_request()) return false;
    if (!undo.restore()) {
        // A disabled stack has printed its own line.
        if (!undo.disabled()) kq::out_line("Undo: no order points captured yet");
        return false;
    }
    rewind.clear();
    kq::out_linef("Undo: restored order point (%d remaining)", undo.count());
    return true;
}

bool capture_order_point(GbaKeys keys, GbaKeys previous_keys, bool map_view, bool playing, UndoStack& undo,
                         bool& reported) {
    // A held A captures only on the pass where it goes down.
    if ((keys & kButtonA) == 0 || (previous_keys & kButtonA) != 0 || !map_view || playing) return false;
    if (!undo.capture()) return false;
    if (!reported) {
        reported = true;
        kq::out_line("Undo: order point captured (Ctrl+Z to restore)");
    }
    return true;
}
