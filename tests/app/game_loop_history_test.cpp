// Histories in the running loop on the demo map: order points and undo, time travel, the clears
// at jumps in play time, the burst's ticks, the OAM log and the rewind self-test.
#include <sstream>
#include <vector>

#include "core/console.h"
#include "core/snapshot_history.h"
#include "loop_fixture.h"
#include "shell/main_menu.h"

namespace {

using looptest::kKeyA;
namespace fs = std::filesystem;

class LoopHistories : public looptest::DemoLoop {};

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST_F(LoopHistories, OrderPointsAreCapturedOnTheMapAndUndoRestoresThem) {
    auto loop = start();
    ASSERT_EQ(orders(*loop), 0u);
    {
        kq::ConsoleCapture console;
        tap(*loop, kKeyA);
        EXPECT_TRUE(has(console.out(), "Undo: order point captured (Ctrl+Z to restore)\n")) << console.out();
    }
    EXPECT_EQ(orders(*loop), 1u);
    EXPECT_EQ(loop->undo_stack().count(), 1);
    tap(*loop, kKeyA);  // the unit has acted: no new order, but a second order point
    EXPECT_EQ(loop->undo_stack().count(), 2);

    struct Step {
        const char* line;
        int depth_after;
    };
    const Step steps[] = {{"Undo: restored order point (1 remaining)\n", 1},
                          {"Undo: restored order point (0 remaining)\n", 0},
                          {"Undo: no order points captured yet\n", 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        kq::ConsoleCapture console;
        loop->window().on_command(menu_id::kUndo);
        passes(*loop, 2);
        EXPECT_TRUE(has(console.out(), s.line)) << console.out();
        EXPECT_FALSE(has(console.out(), "order point captured"));  // printed once per run
        EXPECT_EQ(loop->undo_stack().count(), s.depth_after);
    }
    // The order is gone from the game's RAM.
    EXPECT_EQ(orders(*loop), 0u);
    EXPECT_EQ(read8(*loop, kqdemo::kLastOrder), 0xFFu);
}

// With the default bindings Z is also A: the keys of the chord stay away from the game until let
// go, so the restored order is not given again, whichever key is let go first.
TEST_F(LoopHistories, CtrlZUnderDefaultBindingsDoesNotPressA) {
    auto loop = start();
    const std::vector<int> release_orders[] = {{kqp::vk::kControl, kKeyA}, {kKeyA, kqp::vk::kControl}};
    for (const std::vector<int>& release : release_orders) {
        SCOPED_TRACE(release.front() == kKeyA ? "Z let go first" : "Ctrl let go first");
        tap(*loop, kKeyA);
        ASSERT_EQ(orders(*loop), 1u);
        ASSERT_EQ(loop->undo_stack().count(), 1);
        kq::ConsoleCapture console;
        input_.keys_down = {kqp::vk::kControl, kKeyA};
        passes(*loop, 2);
        for (int vk : release) {
            input_.keys_down.erase(vk);
            passes(*loop, 3);
        }
        passes(*loop, 4);
        EXPECT_TRUE(has(console.out(), "Undo: restored order point (0 remaining)\n")) << console.out();
        EXPECT_EQ(loop->undo_stack().count(), 0);
        EXPECT_EQ(orders(*loop), 0u);
        EXPECT_EQ(read8(*loop, kqdemo::kLastOrder), 0xFFu);
    }
}

TEST_F(LoopHistories, HoldingRewindWalksTheCursorBack) {
    auto loop = start();
    const int start_col = col(*loop);
    for (int i = 0; i < 4; ++i) tap(*loop, kqp::vk::kRight, 2, 10);
    passes(*loop, 30);
    ASSERT_EQ(col(*loop), start_col + 4);
    const int depth = loop->rewind_history().count();
    ASSERT_GE(depth, 5);

    kq::ConsoleCapture console;
    input_.keys_down.insert(kqp::vk::kBack);
    const uint64_t frames = loop->frame_counter();
    passes(*loop, 9);
    // Steps in the first pass and then in every third: passes 1, 4 and 7, one frame each.
    EXPECT_EQ(loop->rewind_history().count(), depth - 3);
    EXPECT_EQ(loop->frame_counter(), frames + 3);
    EXPECT_TRUE(has(console.out(), "Time travel: rewinding (history depth " + std::to_string(depth) + ")\n"))
        << console.out();
    passes(*loop, 3 * depth);
    EXPECT_EQ(col(*loop), start_col);
    const uint64_t held_still = loop->frame_counter();
    passes(*loop, 5);  // an empty history: the game stands still
    EXPECT_EQ(loop->frame_counter(), held_still);
    EXPECT_FALSE(has(console.out(), "resumed play"));

    input_.keys_down.erase(kqp::vk::kBack);
    passes(*loop, 1);
    const std::string out = console.out();
    EXPECT_TRUE(has(out, "Time travel: resumed play\n")) << out;
    EXPECT_EQ(out.find("Time travel: rewinding"), out.rfind("Time travel: rewinding"));  // entered once
    EXPECT_EQ(loop->frame_counter(), held_still + 1);
}

TEST_F(LoopHistories, MenuRewindStepsOncePerRequest) {
    auto loop = start();
    passes(*loop, 60);
    for (int i = 0; i < 2; ++i) {
        const int depth = loop->rewind_history().count();
        ASSERT_GT(depth, 0);
        kq::ConsoleCapture console;
        loop->window().on_command(menu_id::kRewind);
        passes(*loop, 1);
        EXPECT_TRUE(has(console.out(), "Time travel: rewinding (history depth " + std::to_string(depth) + ")\n"))
            << console.out();
        EXPECT_EQ(loop->rewind_history().count(), depth - 1);
    }
}

// A state load, a ROM switch and an undo restore start a new course of play.
TEST_F(LoopHistories, JumpsInPlayTimeClearTheHistories) {
    auto loop = start();
    const std::string state = dir_.file("state_0.ss");
    loop->window().set_pending_save(state);
    passes(*loop, 1);
    tap(*loop, kKeyA);
    passes(*loop, 40);
    ASSERT_EQ(loop->undo_stack().count(), 1);
    ASSERT_GT(loop->rewind_history().count(), 0);

    loop->window().set_pending_load(dir_.file("missing.ss"));
    passes(*loop, 1);  // a failed load clears nothing
    EXPECT_EQ(loop->undo_stack().count(), 1);
    EXPECT_GT(loop->rewind_history().count(), 0);

    loop->window().set_pending_load(state);
    passes(*loop, 1);
    EXPECT_EQ(loop->undo_stack().count(), 0);
    EXPECT_LE(loop->rewind_history().count(), 1);  // at most the capture of the pass's own frame
    {
        kq::ConsoleCapture console;
        loop->window().on_command(menu_id::kUndo);
        passes(*loop, 1);
        EXPECT_TRUE(has(console.out(), "Undo: no order points captured yet\n")) << console.out();
    }

    // After a ROM switch both histories work on the new core.
    const std::string other = dir_.file("other.gba");
    fs::copy_file(demo_, other);
    tap(*loop, kKeyA);
    passes(*loop, 40);
    loop->window().set_pending_rom(other);
    passes(*loop, 1);
    EXPECT_EQ(loop->undo_stack().count(), 0);
    EXPECT_LE(loop->rewind_history().count(), 1);
    passes(*loop, 60);
    EXPECT_GT(loop->rewind_history().count(), 1);
    tap(*loop, kKeyA);
    ASSERT_EQ(orders(*loop), 1u);
    ASSERT_EQ(loop->undo_stack().count(), 1);
    loop->window().on_command(menu_id::kUndo);
    passes(*loop, 2);
    EXPECT_EQ(orders(*loop), 0u);
    EXPECT_EQ(loop->rewind_history().count(), 0);  // an undo restore clears the rewind history
}

TEST_F(LoopHistories, BurstFramesTickTheRewindHistory) {
    auto loop = start();
    const uint64_t ticks = loop->rewind_history().frame_counter();
    const uint64_t frames = loop->frame_counter();
    loop->window().fast_forward_latch = true;
    passes(*loop, 1);
    loop->window().fast_forward_latch = false;
    const uint64_t burst = loop->frame_counter() - frames;
    EXPECT_GE(burst, 24u);
    EXPECT_EQ(loop->rewind_history().frame_counter() - ticks, burst);
}

class RewindOff : public looptest::DemoLoop {
    std::string config_text() override { return "[Rewind]\nenabled = 0\n"; }
};

// Without a bound history the rewind key freezes the game and a menu step says why.
TEST_F(RewindOff, TimeTravelFindsNoHistoryAlsoAfterARomSwitch) {
    auto loop = start();
    const std::string other = dir_.file("other.gba");
    fs::copy_file(demo_, other);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        passes(*loop, 40);
        EXPECT_EQ(loop->rewind_history().count(), 0);
        kq::ConsoleCapture console;
        input_.keys_down.insert(kqp::vk::kBack);
        const uint64_t frames = loop->frame_counter();
        passes(*loop, 6);
        EXPECT_EQ(loop->frame_counter(), frames);
        input_.keys_down.clear();
        passes(*loop, 1);
        loop->window().on_command(menu_id::kRewind);
        passes(*loop, 1);
        EXPECT_EQ(loop->frame_counter(), frames + 2);  // the failed menu step lets the frame run
        EXPECT_TRUE(has(console.out(), "Time travel: rewinding (history depth 0)\n")) << console.out();
        EXPECT_TRUE(has(console.out(), "Rewind: no history yet - keep playing to build some.\n")) << console.out();
        loop->window().set_pending_rom(other);
        passes(*loop, 1);
    }
    // The undo stack is bound whatever [Rewind] says.
    passes(*loop, 40);
    tap(*loop, kKeyA);
    EXPECT_EQ(loop->undo_stack().count(), 1);
}

TEST_F(LoopHistories, RewindSmokeRestoresTwoSnapshotsAndEndsAtFrame150) {
    for (const int limit : {0, 100}) {
        SCOPED_TRACE(limit);
        LoopOptions options;
        options.rewind_smoke = true;
        options.frame_limit = limit;
        kq::ConsoleCapture console;
        auto loop = start(std::move(options), 0);
        loop->run();
        loop->tear_down();
        const std::string out = console.out();
        if (limit == 0) {
            EXPECT_TRUE(has(out, "rewind smoke: restored 2/2 snapshots, ring size 4, held ")) << out;
            EXPECT_TRUE(has(out, "Ran 150 frames; ")) << out;
        } else {
            EXPECT_FALSE(has(out, "rewind smoke")) << out;
            EXPECT_TRUE(has(out, "Ran 100 frames; ")) << out;
        }
    }
}

TEST_F(LoopHistories, OamLogRecordsTheCursorStep) {
    LoopOptions options;
    options.oam_log_path = dir_.file("log.txt");
    auto loop = start(std::move(options));
    const uint64_t booted = loop->frame_counter();  // the sprites have taken their places
    tap(*loop, kqp::vk::kRight, 2, 10);
    loop->tear_down();
    loop.reset();
    std::istringstream log(kqtest::read_file(dir_.file("log.txt")));
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line, "# frame keys index dx dy x y tile palette");
    int cursor_moves = 0;
    while (std::getline(log, line)) {
        std::istringstream f(line);
        long frame = 0, keys = 0, index = 0, dx = 0, dy = 0, x = 0, y = 0, tile = 0, palette = 0;
        ASSERT_TRUE(f >> frame >> keys >> index >> dx >> dy >> x >> y >> tile >> palette) << line;
        if (index != 0 || static_cast<uint64_t>(frame) <= booted) continue;
        ++cursor_moves;
        EXPECT_EQ(dx, 16) << line;
        EXPECT_EQ(dy, 0) << line;
        EXPECT_EQ(tile, kqdemo::kCursorTile) << line;
        EXPECT_EQ(palette, kqdemo::kCursorPalette) << line;
    }
    EXPECT_EQ(cursor_moves, 1);
}

}  // namespace
