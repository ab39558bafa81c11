/*
 * Tests ReplayWriter and ReplayReader against the on-disk replay layout. The layout is a 64-byte
 * header (8-byte magic, a little-endian version at offset 8, a 44-byte ROM id field at 12, a
 * little-endian frame count at 56 and a zero word at 60) followed by two little-endian bytes per
 * frame. The writer tests record frames and then inspect the raw bytes or load them back. The
 * reader tests write hand-built ReplayImage bytes and check each refusal message and edge case.
 * Most tests work in their own TempDir, and drain turns a loaded reader into the list of frames it
 * plays.
 */
#include "core/replay_file.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "replay_fixture.h"
#include "test_support.h"

using kqtest::TempDir;

namespace {

// Exactly 40 characters, the widest id the writer stores before padding.
const std::string kRomId = "0123456789ABCDEF0123456789ABCDEF01234567";

// Gives n deterministic masks whose two bytes differ between neighbours, so swapped or shifted
// bytes show up.
std::vector<uint16_t> masks(size_t n) {
    std::vector<uint16_t> out(n);
    // Odd indices add 0x3FF: i=1 gives 0x0101+0x3FF=0x0500, i=2 gives 0x0202, i=3 gives 0x0702.
    // The cast keeps only the low 16 bits, so large n such as 1000 wraps around.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(i * 0x0101 + 0x3FF * (i & 1));
    return out;
}

// Pulls frames until next_frame returns false, keeping their order, so the result can be compared
// whole with what was written.
std::vector<uint16_t> drain(ReplayReader& reader) {
    std::vector<uint16_t> out;
    GbaKeys k = 0;
    while (reader.next_frame(k)) out.push_back(k);
    return out;
}

TEST(ReplayWriter, FileIsHeaderPlusTwoBytesPerFrame) {
    // Zero frames checks a header-only file; 1000 checks a longer run.
    for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{1000}}) {
        SCOPED_TRACE(n);
        TempDir dir;
        const std::string path = dir.file("r.kqr");
        const std::vector<uint16_t> frames = masks(n);
        {
            ReplayWriter w;
            ASSERT_TRUE(w.open(path, kRomId));
            EXPECT_TRUE(w.is_open());
            for (uint16_t f : frames) ASSERT_TRUE(w.write_frame(f));
            EXPECT_EQ(w.frame_count(), n);
            EXPECT_TRUE(w.finalize());
            EXPECT_FALSE(w.is_open());
            EXPECT_TRUE(w.finalize());  // nothing open: still true
        }
        const std::string bytes = kqtest::read_file(path);
        // Every frame adds exactly two bytes after the 64-byte header: n=3 gives 70 bytes.
        ASSERT_EQ(bytes.size(), 64 + 2 * n);
        EXPECT_EQ(bytes.substr(0, 8), "KQREPLAY");
        // Version 1 sits at offset 8, the frame count at 56, and the word at 60 stays zero.
        EXPECT_EQ(le32_at(bytes, 8), 1u);
        EXPECT_EQ(le32_at(bytes, 56), n);
        EXPECT_EQ(le32_at(bytes, 60), 0u);
        for (size_t i = 0; i < n; ++i) {
            // Low byte first: for frames[1]=0x0500, byte 66 is 0x00 and byte 67 is 0x05.
            EXPECT_EQ(static_cast<uint8_t>(bytes[64 + 2 * i]), frames[i] & 0xFF);
            EXPECT_EQ(static_cast<uint8_t>(bytes[65 + 2 * i]), frames[i] >> 8);
        }
        ReplayReader r;
        std::string error;
        // Round-trips through the reader; on failure the reader's message is printed.
        ASSERT_TRUE(r.load(path, error)) << error;
        EXPECT_EQ(drain(r), frames);
    }
}

// A 40-character id gets 4 zero bytes, shorter ids are zero-filled to 44, and a 50-character id is
// cut to 40. The writer therefore never fills the last 4 bytes of the field.
TEST(ReplayWriter, RomIdIsCutToFortyAndZeroPadded) {
    struct Case {
        std::string id;
        std::string field;  // the 44 header bytes from offset 12
    } cases[] = {
        {kRomId, kRomId + std::string(4, '\0')},
        {"ABC", "ABC" + std::string(41, '\0')},
        {"", std::string(44, '\0')},
        {kRomId + "89ABCDEFGH", kRomId + std::string(4, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TempDir dir;
        ReplayWriter w;
        ASSERT_TRUE(w.open(dir.file("r.kqr"), c.id));
        ASSERT_TRUE(w.finalize());
        const std::string bytes = kqtest::read_file(dir.file("r.kqr"));
        EXPECT_EQ(bytes.substr(12, 44), c.field);
        ReplayReader r;
        std::string error;
        ASSERT_TRUE(r.load(dir.file("r.kqr"), error));
        // The reader returns the id up to its first zero byte, which after the writer's cut is at
        // most 40 characters.
        EXPECT_EQ(r.rom_id(), c.id.substr(0, 40));
    }
}

// Opening a second file closes the first one as finalize would. Five frames give 64+5×2=74 bytes
// with count 5, and the frame counter restarts at zero.
TEST(ReplayWriter, OpeningAgainFinalizesTheFirstRecording) {
    TempDir dir;
    ReplayWriter w;
    ASSERT_TRUE(w.open(dir.file("a.kqr"), kRomId));
    for (int i = 0; i < 5; ++i) w.write_frame(1);
    ASSERT_TRUE(w.open(dir.file("b.kqr"), kRomId));
    EXPECT_EQ(w.frame_count(), 0u);
    EXPECT_EQ(w.path(), dir.file("b.kqr"));
    const std::string first = kqtest::read_file(dir.file("a.kqr"));
    EXPECT_EQ(first.size(), 74u);
    EXPECT_EQ(le32_at(first, 56), 5u);
}

// The writer's destructor at the closing brace finalizes the file, so the header count reads 7
// without an explicit finalize.
TEST(ReplayWriter, DestroyingAnOpenWriterFinalizesIt) {
    TempDir dir;
    {
        ReplayWriter w;
        ASSERT_TRUE(w.open(dir.file("r.kqr"), kRomId));
        for (int i = 0; i < 7; ++i) w.write_frame(static_cast<GbaKeys>(i));
    }
    ReplayReader r;
    std::string error;
    ASSERT_TRUE(r.load(dir.file("r.kqr"), error)) << error;
    EXPECT_EQ(r.frame_count(), 7u);
}

// A recording that is never finalized (its process killed), read meanwhile as another process
// would: it plays all but at most its last 29 frames, exactly as written.
TEST(ReplayWriter, AnUnfinalizedRecordingPlaysAllButItsLastFrames) {
    // Sizes around 30 check the 29-frame bound both where a whole short recording may still be
    // unsaved and where some frames must already be on disk.
    for (size_t n : {size_t{0}, size_t{1}, size_t{29}, size_t{30}, size_t{31}, size_t{100}}) {
        SCOPED_TRACE(n);
        TempDir dir;
        const std::vector<uint16_t> frames = masks(n);
        ReplayWriter w;
        ASSERT_TRUE(w.open(dir.file("r.kqr"), kRomId));
        for (uint16_t f : frames) ASSERT_TRUE(w.write_frame(f));
        // The reader loads while w is still open and not finalized; w is destroyed only at the end
        // of the iteration.
        ReplayReader r;
        std::string error;
        ASSERT_TRUE(r.load(dir.file("r.kqr"), error)) << error;
        ASSERT_LE(r.frame_count(), n);
        EXPECT_GE(r.frame_count() + 29, n);
        // Whatever the reader sees is a prefix of the frames written, in order.
        EXPECT_EQ(drain(r), std::vector<uint16_t>(frames.begin(), frames.begin() + r.frame_count()));
    }
}

// open refuses an existing name. open_unique tries stem.kqr, then stem_2.kqr, stem_3.kqr and so
// on, skipping both regular files and the dangling link, so it settles on _4.
TEST(ReplayWriter, NeverReplacesAnExistingFile) {
    TempDir dir;
    kqtest::write_file(dir.file("replay_x.kqr"), "first");
    kqtest::write_file(dir.file("replay_x_2.kqr"), "second");
    ::symlink(dir.file("elsewhere").c_str(), dir.file("replay_x_3.kqr").c_str());  // dangling link

    ReplayWriter w;
    EXPECT_FALSE(w.open(dir.file("replay_x.kqr"), kRomId));
    EXPECT_FALSE(w.is_open());
    EXPECT_FALSE(w.error().empty());

    ASSERT_TRUE(w.open_unique(dir.file("replay_x"), kRomId));
    EXPECT_EQ(w.path(), dir.file("replay_x_4.kqr"));
    w.write_frame(9);
    ASSERT_TRUE(w.finalize());

    EXPECT_EQ(kqtest::read_file(dir.file("replay_x.kqr")), "first");
    EXPECT_EQ(kqtest::read_file(dir.file("replay_x_2.kqr")), "second");
    // The link's target was never created, so the writer did not write through the dangling link.
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
    // The header plus one frame: 64+2=66 bytes.
    EXPECT_EQ(kqtest::read_file(dir.file("replay_x_4.kqr")).size(), 66u);

    // With no clash, open_unique uses the stem plus .kqr with no number.
    ReplayWriter fresh;
    ASSERT_TRUE(fresh.open_unique(dir.file("replay_y"), kRomId));
    EXPECT_EQ(fresh.path(), dir.file("replay_y.kqr"));
}

// The parent folder does not exist, so creation fails without printing anything to stderr.
TEST(ReplayWriter, CreationFailureIsQuietAndLeavesNothingOpen) {
    TempDir dir;
    kq::ConsoleCapture console;
    ReplayWriter w;
    EXPECT_FALSE(w.open_unique(dir.file("missing/replay_z"), kRomId));
    EXPECT_FALSE(w.is_open());
    // With no file open, write_frame succeeds as a no-op and counts nothing.
    EXPECT_TRUE(w.write_frame(1));  // nothing open: nothing to do
    EXPECT_EQ(w.frame_count(), 0u);
    EXPECT_EQ(console.err(), "");
}

// The limit leaves 85 bytes: the header, ten frames and half of the eleventh. The eleventh write
// fails with EFBIG and the writer closes the file. The file ends at 84 bytes with count 10, so the
// half-written frame is not kept and the header holds the true count.
TEST(ReplayWriter, WriteFailureStopsAndKeepsTheWholeFrames) {
    TempDir dir;
    kq::ConsoleCapture console;
    ReplayWriter w;
    ASSERT_TRUE(w.open(dir.file("r.kqr"), kRomId));
    bool failed_at_11 = false;
    {
        // Room for the header, ten frames and one byte of the eleventh.
        FileSizeLimit limit(64 + 2 * 10 + 1);
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(w.write_frame(0x0101));
        failed_at_11 = !w.write_frame(0x0202);
    }
    EXPECT_TRUE(failed_at_11);
    EXPECT_FALSE(w.is_open());
    EXPECT_EQ(w.frame_count(), 10u);
    EXPECT_TRUE(w.write_frame(3));  // closed now: ignored
    EXPECT_EQ(console.err(), "Replay: write failed (" + std::string(std::strerror(EFBIG)) +
                                 "); recording stopped at 10 frames\n");

    const std::string bytes = kqtest::read_file(dir.file("r.kqr"));
    EXPECT_EQ(bytes.size(), 84u);
    EXPECT_EQ(le32_at(bytes, 56), 10u);
    ReplayReader r;
    std::string error;
    ASSERT_TRUE(r.load(dir.file("r.kqr"), error)) << error;
    EXPECT_EQ(drain(r), std::vector<uint16_t>(10, 0x0101));
}

// 1700000000 is converted with localtime_r on both sides, so the expectation holds in any time
// zone; the stem is replay_YYYYMMDD_HHMMSS.
TEST(ReplayWriter, StemIsTheLocalTime) {
    const std::time_t when = 1700000000;
    std::tm local{};
    ::localtime_r(&when, &local);
    char expected[64];
    std::snprintf(expected, sizeof expected, "replay_%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(replay_file_stem(when), expected);
}

// One refusal case: a label, the exact file contents and the error text load must report.
struct BadFile {
    const char* name;
    std::string bytes;
    std::string error;
};

// Makes gtest print only the case label instead of dumping the file bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class ReplayRefused : public ::testing::TestWithParam<BadFile> {};

// A refused load must leave the reader unloaded. next_frame must return false without touching
// keys, which keeps 0x1234. matches_rom must return false even for the 40 'A' id that ReplayImage
// writes by default.
TEST_P(ReplayRefused, WithItsReason) {
    TempDir dir;
    kqtest::write_file(dir.file("r.kqr"), GetParam().bytes);
    ReplayReader r;
    GbaKeys keys = 0x1234;
    std::string error;
    EXPECT_FALSE(r.load(dir.file("r.kqr"), error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_FALSE(r.loaded());
    EXPECT_FALSE(r.next_frame(keys));
    EXPECT_EQ(keys, 0x1234);
    EXPECT_FALSE(r.matches_rom(std::string(40, 'A')));
}

// Builds an image whose header count is set apart from the number of frame bodies, so a header can
// promise more or fewer frames than follow.
ReplayImage image(uint32_t count, size_t frames, uint32_t version = 1, std::string magic = "KQREPLAY") {
    ReplayImage img;
    img.count = count;
    img.frames = masks(frames);
    img.version = version;
    img.magic = std::move(magic);
    return img;
}

const std::string kTruncated = "replay truncated: header promises more frames than the file holds";

// 63 bytes is one short of the header, the magic is compared case-sensitively, and only version 1
// is accepted. image(4,3) lacks two bytes, and one stray byte still leaves the fourth frame
// incomplete. Doubling the count in 32 bits wraps: 0x80000000 gives 0, 0x80000001 gives 2 and
// 0xFFFFFFFF gives 0xFFFFFFFE. Each of these must still be refused as truncated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayRefused,
    ::testing::Values(BadFile{"empty", "", "file too small to be a replay"},
                      BadFile{"63_bytes", image(0, 0).bytes().substr(0, 63), "file too small to be a replay"},
                      BadFile{"magic", image(0, 0, 1, "KQREPLAX").bytes(), "bad magic (not an KQ replay)"},
                      BadFile{"lower_magic", image(0, 0, 1, "kqreplay").bytes(), "bad magic (not an KQ replay)"},
                      BadFile{"version_0", image(0, 0, 0).bytes(), "unsupported replay version"},
                      BadFile{"version_2", image(0, 0, 2).bytes(), "unsupported replay version"},
                      BadFile{"one_frame_short", image(4, 3).bytes(), kTruncated},
                      BadFile{"odd_byte_short", image(4, 3).bytes() + "x", kTruncated},
                      // 2 x count wraps to a small number in 32 bits
                      BadFile{"count_2_pow_31", image(0x80000000u, 2).bytes(), kTruncated},
                      BadFile{"count_2_pow_31_plus_1", image(0x80000001u, 2).bytes(), kTruncated},
                      BadFile{"count_max", image(0xFFFFFFFFu, 8).bytes(), kTruncated}));

// A missing path, a FIFO and a directory all get the same message.
TEST(ReplayReader, RefusesWhatIsNotAReadableFile) {
    TempDir dir;
    ::mkfifo(dir.file("fifo").c_str(), 0600);
    std::filesystem::create_directory(dir.file("folder.kqr"));
    for (const char* name : {"missing.kqr", "fifo", "folder.kqr"}) {
        SCOPED_TRACE(name);
        ReplayReader r;
        std::string error;
        EXPECT_FALSE(r.load(dir.file(name), error));
        EXPECT_EQ(error, "cannot open replay file");
    }
}

// After a truncated load the header's id and count are still reported, but matches_rom stays false
// because no frames were loaded.
TEST(ReplayReader, TruncatedKeepsTheHeaderFieldsButLoadsNothing) {
    TempDir dir;
    kqtest::write_file(dir.file("r.kqr"), image(4, 3).bytes());
    ReplayReader r;
    std::string error;
    ASSERT_FALSE(r.load(dir.file("r.kqr"), error));
    EXPECT_EQ(r.rom_id(), std::string(40, 'A'));
    EXPECT_EQ(r.frame_count(), 4u);
    EXPECT_FALSE(r.matches_rom(std::string(40, 'A')));
}

// The first file is made sparse at twice the cap, yet three frames load. The reader judges by the
// header's needs, not the file's size.
TEST(ReplayReader, ReadsOnlyWhatTheHeaderNeedsUpToTheCap) {
    TempDir dir;
    const std::string path = dir.file("big.kqr");
    // Sparse files: a huge file with a short replay loads; a count beyond the cap is refused.
    kqtest::write_file(path, image(3, 3).bytes());
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(2 * kReplayMaxFileSize)), 0);
    ReplayReader r;
    std::string error;
    ASSERT_TRUE(r.load(path, error)) << error;
    EXPECT_EQ(drain(r), masks(3));

    // One frame more than fits in kReplayMaxFileSize after the 64-byte header. The file is
    // extended to cap+64 bytes, which holds every promised frame, so the size cap is the only
    // reason left to refuse.
    const uint32_t over_cap = static_cast<uint32_t>((kReplayMaxFileSize - 64) / 2 + 1);
    kqtest::write_file(path, image(over_cap, 0).bytes());
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kReplayMaxFileSize + 64)), 0);
    EXPECT_FALSE(r.load(path, error));
    EXPECT_EQ(error, "replay too large");
    // A refused load drops the replay loaded by the earlier successful call.
    EXPECT_FALSE(r.loaded());
}

// A zero-frame replay loads, and next_frame leaves keys as it was. Count 2 with five frame bodies
// and junk after them plays only the two frames the header promises.
TEST(ReplayReader, EmptyReplayAndTrailingBytes) {
    TempDir dir;
    kqtest::write_file(dir.file("empty.kqr"), image(0, 0).bytes());
    ReplayReader r;
    std::string error;
    ASSERT_TRUE(r.load(dir.file("empty.kqr"), error)) << error;
    GbaKeys keys = 0x55;
    EXPECT_FALSE(r.next_frame(keys));
    EXPECT_EQ(keys, 0x55);

    ReplayImage extra = image(2, 5);
    extra.tail = "junk";
    kqtest::write_file(dir.file("extra.kqr"), extra.bytes());
    ASSERT_TRUE(r.load(dir.file("extra.kqr"), error)) << error;
    EXPECT_EQ(drain(r), masks(2));
}

// matches_rom compares the stored id byte for byte, with no case folding and no prefix match, and
// is false before any load.
TEST(ReplayReader, RomIdComparesExactly) {
    TempDir dir;
    ReplayImage img = image(0, 0);
    img.rom_id = kRomId;
    kqtest::write_file(dir.file("r.kqr"), img.bytes());
    ReplayReader r;
    std::string error;
    EXPECT_FALSE(r.matches_rom(kRomId));  // nothing loaded yet
    ASSERT_TRUE(r.load(dir.file("r.kqr"), error));
    std::string lower = kRomId;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(r.matches_rom(kRomId));
    EXPECT_FALSE(r.matches_rom(lower));
    EXPECT_FALSE(r.matches_rom(kRomId.substr(0, 39)));
    EXPECT_FALSE(r.matches_rom(kRomId + "0"));
    EXPECT_FALSE(r.matches_rom(""));

    // The id field is read up to its first zero byte, at most 44 characters.
    img.rom_id = std::string(44, 'F');
    kqtest::write_file(dir.file("long.kqr"), img.bytes());
    ASSERT_TRUE(r.load(dir.file("long.kqr"), error));
    // On read the id is not limited to 40: a full 44-byte field with no zero comes back whole.
    EXPECT_EQ(r.rom_id(), std::string(44, 'F'));
}

// Reloading puts the cursor back at 0, and so does rewind_cursor. A failed load leaves no frames
// and a cursor of 0.
TEST(ReplayReader, ASecondLoadStartsFromTheFirstFrame) {
    TempDir dir;
    kqtest::write_file(dir.file("a.kqr"), image(3, 3).bytes());
    kqtest::write_file(dir.file("bad.kqr"), "short");
    ReplayReader r;
    std::string error;
    ASSERT_TRUE(r.load(dir.file("a.kqr"), error));
    GbaKeys k = 0;
    ASSERT_TRUE(r.next_frame(k));
    ASSERT_TRUE(r.next_frame(k));
    EXPECT_EQ(r.cursor(), 2u);
    ASSERT_TRUE(r.load(dir.file("a.kqr"), error));
    EXPECT_EQ(r.cursor(), 0u);
    EXPECT_EQ(drain(r), masks(3));
    r.rewind_cursor();
    EXPECT_EQ(drain(r), masks(3));

    EXPECT_FALSE(r.load(dir.file("bad.kqr"), error));
    EXPECT_FALSE(r.next_frame(k));
    EXPECT_EQ(r.cursor(), 0u);
}

}  // namespace
