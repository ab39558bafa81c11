#include "core/cartridge_save.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <sys/stat.h>

#include "core/console.h"
#include "test_support.h"

using kqtest::TempDir;

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(SaveFilePath, BesideTheRomWithTheExtensionSav) {
    const struct {
        const char* rom;
        const char* sav;
    } cases[] = {
        {"tarnvale.gba", "tarnvale.sav"},
        {"/roms/Tarnvale (E).GBA", "/roms/Tarnvale (E).sav"},
        {"games/tarnvale", "games/tarnvale.sav"},
        {"v1.2/tarnvale", "v1.2/tarnvale.sav"},
        {"tarnvale.patched.gba", "tarnvale.patched.sav"},
        {"tarnvale.sav", "tarnvale.sav.sav"},  // never the ROM itself
    };
    for (const auto& c : cases) EXPECT_EQ(save_file_path(c.rom), c.sav) << c.rom;
}

// The file follows the memory: written when it changed, left alone when it did not, and a
// game that never used its save memory leaves no file behind.
TEST(CartridgeSave, FileFollowsTheMemory) {
    TempDir dir;
    const std::string path = dir.file("game.sav");
    {
        CartridgeSave save(path);
        EXPECT_TRUE(save.load().empty());
        save.store({});
        EXPECT_FALSE(fs::exists(path));
        save.store(bytes_of("KQSV\x01"));
        EXPECT_EQ(kqtest::read_file(path), "KQSV\x01");
        // Unchanged memory is not written again: a file changed behind its back stays so.
        kqtest::write_file(path, "other");
        save.store(bytes_of("KQSV\x01"));
        EXPECT_EQ(kqtest::read_file(path), "other");
        save.store(bytes_of("KQSV\x02"));
        EXPECT_EQ(kqtest::read_file(path), "KQSV\x02");
    }
    CartridgeSave next(path);
    EXPECT_EQ(next.load(), bytes_of("KQSV\x02"));
    next.store(bytes_of("KQSV\x02"));
    EXPECT_EQ(kqtest::read_file(path), "KQSV\x02");
}

// Bytes a file holds beyond the memory (a clock block some tools append, or memory the game has
// not touched yet) are kept.
TEST(CartridgeSave, BytesBeyondTheMemoryAreKept) {
    TempDir dir;
    const std::string path = dir.file("game.sav");
    kqtest::write_file(path, "SAVEDATA+clock");
    CartridgeSave save(path);
    ASSERT_EQ(save.load(), bytes_of("SAVEDATA+clock"));
    save.store({});
    save.store(bytes_of("SAVE"));
    EXPECT_EQ(kqtest::read_file(path), "SAVEDATA+clock");
    save.store(bytes_of("GAME2NEW"));
    EXPECT_EQ(kqtest::read_file(path), "GAME2NEW+clock");
}

// A file that exists but cannot be read is reported once with the reason and never written.
TEST(CartridgeSave, UnreadableFileIsReportedAndLeftAlone) {
    TempDir dir;
    const std::string big = dir.file("big.sav");
    kqtest::write_file(big, std::string(kMaxSaveFileSize + 1, 'x'));
    const std::string folder = dir.file("folder.sav");
    fs::create_directory(folder);
    const std::string fifo = dir.file("fifo.sav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{big, "file too large"}, {folder, "is a folder, not a file"}, {fifo, "not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        kq::ConsoleCapture console;
        CartridgeSave save(c.path);
        EXPECT_TRUE(save.load().empty());
        save.store(bytes_of("KQSV"));
        save.store(bytes_of("KQSV2"));
        EXPECT_EQ(console.err(), "Save file " + c.path + ": cannot be read (" + c.reason +
                                     "); the game's saves are not written to it\n");
        EXPECT_EQ(console.out(), "");
    }
    EXPECT_EQ(fs::file_size(big), kMaxSaveFileSize + 1);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A write that fails is reported once and tried again with the next memory handed over.
TEST(CartridgeSave, FailedWriteIsReportedOnceAndRetried) {
    TempDir dir;
    const std::string path = dir.file("later/game.sav");
    kq::ConsoleCapture console;
    CartridgeSave save(path);
    EXPECT_TRUE(save.load().empty());
    save.store(bytes_of("KQSV1"));
    save.store(bytes_of("KQSV2"));
    EXPECT_EQ(console.err(), "Save file " + path + ": cannot be written (No such file or directory)\n");
    fs::create_directory(dir.file("later"));
    save.store(bytes_of("KQSV2"));
    EXPECT_EQ(kqtest::read_file(path), "KQSV2");
    EXPECT_EQ(console.err(), "Save file " + path + ": cannot be written (No such file or directory)\n");
}

// During a replay the memory is the replay's: the file keeps the player's save, which is what
// goes back into the cartridge afterwards.
TEST(CartridgeSave, ReplayMemoryNeverReachesTheFile) {
    TempDir dir;
    const std::string path = dir.file("game.sav");
    kqtest::write_file(path, "OLD");
    CartridgeSave save(path);
    save.load();
    save.store(bytes_of("PLAYER"));
    save.begin_replay();
    EXPECT_TRUE(save.in_replay());
    save.store(bytes_of("REPLAY"));
    save.store({});
    EXPECT_EQ(kqtest::read_file(path), "PLAYER");
    EXPECT_EQ(save.end_replay(), bytes_of("PLAYER"));
    EXPECT_FALSE(save.in_replay());
    save.store(bytes_of("PLAYER2"));
    EXPECT_EQ(kqtest::read_file(path), "PLAYER2");
}

TEST(CartridgeSave, ChecksAreDueEveryHalfSecond) {
    CartridgeSave save("unused.sav");
    const uint64_t t0 = 5'000'000'000;
    EXPECT_TRUE(save.check_due(t0));
    EXPECT_FALSE(save.check_due(t0));
    EXPECT_FALSE(save.check_due(t0 + CartridgeSave::kCheckIntervalNs - 1));
    EXPECT_TRUE(save.check_due(t0 + CartridgeSave::kCheckIntervalNs));
    EXPECT_FALSE(save.check_due(t0 + CartridgeSave::kCheckIntervalNs + 1));
}

}  // namespace
