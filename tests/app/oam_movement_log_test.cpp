/*
 * Tests OamMovementLog against a fake probe whose OAM is filled entry by entry. After open writes
 * the header, each update compares every entry with the one remembered from the previous pass, and
 * the expected files show a line only for an entry that moved between two usable positions.
 * Further tests cover the quiet first pass, a pass without OAM, what open truncates or refuses,
 * and a failed write that stops the log with a single error line.
 */
#include "app/oam_movement_log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "fake_probe.h"
#include "test_support.h"

namespace {

const std::string kHeader = "# frame keys index dx dy x y tile palette\n";

struct Sprite {
    int x = 0, y = 0;
    bool visible = true;
    int tile = 0, palette = 0;
};

// Writes entry `index` as three little-endian 16-bit attributes in its 8 bytes: y in the low 8
// bits of attr0 with 0x200 marking it hidden, x in the low 9 bits of attr1, tile in the low 10
// bits of attr2 and palette from bit 12, so x = -10 is stored as 502.
void put_sprite(kqtest::FakeProbe& probe, int index, const Sprite& s) {
    uint8_t* e = probe.oam_bytes.data() + 8 * index;
    const uint16_t attr0 = static_cast<uint16_t>((s.y & 0xFF) | (s.visible ? 0 : 0x200));
    const uint16_t attr1 = static_cast<uint16_t>(s.x & 0x1FF);
    const uint16_t attr2 = static_cast<uint16_t>((s.tile & 0x3FF) | (s.palette << 12));
    e[0] = attr0 & 0xFF, e[1] = attr0 >> 8, e[2] = attr1 & 0xFF, e[3] = attr1 >> 8, e[4] = attr2 & 0xFF,
    e[5] = attr2 >> 8;
}

struct MoveCase {
    const char* name;
    std::vector<Sprite> passes;  // OAM entry 5 in consecutive passes
    std::string records;         // written after the header, frames 300, 301, ... with keys 16
};

TEST(OamMovementLog, RecordsOnlyMovesBetweenUsablePositions) {
    // In MoveRight the first pass at frame 300 is only remembered, and frame 301 logs dx 2 from x
    // 10 to 12. Positions such as x 240, x -64 and y 160 are not usable, so leaving and coming
    // back writes nothing; only the later move from -63 to -60 counts.
    const MoveCase cases[] = {
        {"MoveRight", {{10, 20, true, 40, 3}, {12, 20, true, 40, 3}}, "301 16 5 2 0 12 20 40 3\n"},
        {"MoveUpLeftOffscreenLeft", {{-10, 30}, {-26, 14}}, "301 16 5 -16 -16 -26 14 0 0\n"},
        {"OffTheRightEdgeAndBack", {{239, 20}, {240, 20}, {239, 20}}, ""},
        {"OffTheLeftEdgeAndBack", {{-63, 20}, {-64, 20}, {-63, 20}, {-60, 20}}, "303 16 5 3 0 -60 20 0 0\n"},
        {"WrapsBelowTheScreen", {{30, 159}, {30, 160}, {30, 159}}, ""},
        {"BecomesVisibleElsewhere", {{30, 40, false}, {50, 40, true}}, ""},
        {"BecomesHidden", {{30, 40}, {50, 40, false}}, ""},
        {"TileAndPaletteOnly", {{30, 40, true, 1, 1}, {30, 40, true, 2, 5}}, ""},
        {"StillThenMoves", {{30, 40}, {30, 40}, {30, 56, true, 4, 1}}, "302 16 5 0 16 30 56 4 1\n"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        kqtest::TempDir dir;
        kqtest::FakeProbe probe;
        {
            // The log is destroyed at the end of this block, before the file is read back.
            OamMovementLog log;
            log.open(dir.file("log.txt"));
            ASSERT_TRUE(log.is_open());
            uint64_t frame = 300;
            for (const Sprite& s : c.passes) {
                put_sprite(probe, 5, s);
                log.update(probe, frame++, 16);
            }
        }
        EXPECT_EQ(kqtest::read_file(dir.file("log.txt")), kHeader + c.records);
    }
}

TEST(OamMovementLog, FirstPassIsQuietAndMissingOamKeepsThePreviousEntries) {
    kqtest::TempDir dir;
    kqtest::FakeProbe probe;
    for (int i = 0; i < 128; ++i) put_sprite(probe, i, {i, i % 100});
    OamMovementLog log;
    log.open(dir.file("log.txt"));
    log.update(probe, 1, 0);  // every previous entry starts hidden
    probe.has_oam = false;
    // While OAM is missing these changes are not seen; at frame 3 entry 0 goes from (0, 0) to (4,
    // 0) and entry 127 from (127, 27) to (100, 27), and keys 0x80 is written as 128.
    put_sprite(probe, 0, {4, 0});
    put_sprite(probe, 127, {100, 27, true, 9, 2});
    log.update(probe, 2, 0);
    probe.has_oam = true;
    log.update(probe, 3, 0x80);
    log.close();
    const std::string expected = kHeader + "3 128 0 4 0 4 0 0 0\n3 128 127 -27 0 100 27 9 2\n";
    EXPECT_EQ(kqtest::read_file(dir.file("log.txt")), expected);
    // Closed: further passes write nothing and do not fail.
    put_sprite(probe, 0, {8, 0});
    log.update(probe, 4, 0);
    EXPECT_EQ(kqtest::read_file(dir.file("log.txt")), expected);
}

TEST(OamMovementLog, OpeningEmptiesAnOldLogAndRefusesWhatIsNotAFile) {
    kqtest::TempDir dir;
    kqtest::write_file(dir.file("old.txt"), std::string(5000, 'x'));
    kq::ConsoleCapture console;
    {
        OamMovementLog log;
        log.open(dir.file("old.txt"));
        EXPECT_TRUE(log.is_open());
    }
    EXPECT_EQ(kqtest::read_file(dir.file("old.txt")), kHeader);

    // A FIFO with nobody reading would block a plain open; a missing folder cannot be created.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct Case { std::string path; std::string reason; };
    // An empty reason matches any message, so only the missing folder's error text is checked.
    const Case cases[] = {{dir.file("fifo"), ""}, {dir.file("no/such/log.txt"), "No such file or directory"},
                          {dir.path(), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        console.clear();
        OamMovementLog log;
        log.open(c.path);
        EXPECT_FALSE(log.is_open());
        EXPECT_EQ(console.err().rfind("OAM log: cannot create " + c.path + " (", 0), 0u) << console.err();
        EXPECT_NE(console.err().find(c.reason), std::string::npos);
        kqtest::FakeProbe probe;
        // A log that failed to open must take updates without failing.
        log.update(probe, 1, 0);
    }
    struct stat st {};
    // The FIFO is still there and still a FIFO, so the refused open left it alone.
    ASSERT_EQ(::stat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(OamMovementLog, FailedWriteStopsTheLogWithOneLine) {
    kqtest::TempDir dir;
    kqtest::FakeProbe probe;
    kq::ConsoleCapture console;
    OamMovementLog log;
    log.open(dir.file("log.txt"));

    // A file-size limit makes the writes fail part way, as a full disk would.
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int pass = 0; pass < 200; ++pass) {
        // x alternates between 10 and 20, so from the second pass on each of the 128 entries moves
        // and adds a line, soon passing the 2000-byte limit.
        for (int i = 0; i < 128; ++i) put_sprite(probe, i, {pass % 2 ? 10 : 20, i % 100});
        log.update(probe, static_cast<uint64_t>(pass), 0);
    }
    log.close();
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(log.is_open());
    const std::string err = console.err();
    EXPECT_EQ(err.rfind("OAM log: write to " + dir.file("log.txt") + " failed (", 0), 0u) << err;
    EXPECT_NE(err.find("; log stopped\n"), std::string::npos);
    // A single newline: the error is reported once although the later passes would fail too.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_LE(kqtest::read_file(dir.file("log.txt")).size(), 2000u);
}

}  // namespace
