// Booting a ROM with and without an IPS patch: where the patch comes from, every message, and the
// private temporary copy.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "backend/boot_core.h"
#include "backend/mgba_layer.h"
#include "backend/patch_files.h"
#include "core/sha1.h"
#include "test_rom.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
namespace rom = kqtest::rom;

using Bytes = std::vector<uint8_t>;

// Suffix that ends every message for a patch that is not used.
const std::string kUnpatched = " (booting unpatched)\n";

// Builds an IPS patch with one record: the PATCH header, a 3-byte big-endian offset, a 2-byte
// length of 1, the marker byte, then EOF. For example, offset 0x0102A3 would be encoded as 01 02
// A3.
Bytes marker_patch(uint8_t marker) {
    const size_t at = rom::build().marker_offset;
    Bytes p = {'P', 'A', 'T', 'C', 'H', static_cast<uint8_t>(at >> 16), static_cast<uint8_t>(at >> 8),
               static_cast<uint8_t>(at), 0, 1, marker, 'E', 'O', 'F'};
    return p;
}

// The image that marker_patch should produce, used to predict the copy's SHA-1-based name and the
// applied message.
Bytes patched_image(uint8_t marker) {
    Bytes image = rom::build().bytes;
    image[rom::build().marker_offset] = marker;
    return image;
}

// Sorted, so the folder's contents can be compared with a fixed list.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Booted {
    mCore* core = nullptr;
    std::string out, err;
    // Reading the marker after a frame shows whether the patched copy or the plain ROM file
    // actually ran.
    uint32_t marker = 0;  // the marker byte after one frame (0 without a core)
    std::string patched_with;
};

class BootCore : public testing::Test {
protected:
    // Points TMPDIR at a test folder so private copies land there, and saves the old value for
    // TearDown. config.ini is only named here; it does not exist until a test writes it.
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        had_tmpdir_ = old != nullptr;
        if (had_tmpdir_) old_tmpdir_ = old;
        ::setenv("TMPDIR", tmp_.path().c_str(), 1);
        rom_path_ = rom::write(work_.file("game.gba"));
        context_.video_buffer = &video_;
        context_.settings = SettingsStore(work_.file("config.ini"));
    }
    void TearDown() override {
        if (had_tmpdir_) ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

    // Captures both streams around boot_core. stdout is flushed first so buffered output reaches
    // the capture. Any core is run for one frame, read and destroyed here, so tests see only the
    // results.
    Booted boot(const std::string& path, const std::string& staged_patch = {}) {
        Booted b;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        b.core = boot_core(context_, path, staged_patch, &b.patched_with);
        std::fflush(stdout);
        b.err = testing::internal::GetCapturedStderr();
        b.out = testing::internal::GetCapturedStdout();
        if (b.core != nullptr) {
            kq_mgba_run_frame(b.core, 0);
            b.marker = kq_mgba_read8(b.core, rom::kMarkerAddr);
            kq_mgba_destroy(b.core);
        }
        return b;
    }
    Booted boot() { return boot(rom_path_); }

    std::string write_patch(const std::string& name, const Bytes& bytes) {
        kqtest::write_file(work_.file(name), bytes);
        return work_.file(name);
    }
    // An empty ips_path writes an ips_path= line with nothing after it, which the tests treat as
    // no config patch.
    void write_config(const std::string& ips_path) {
        kqtest::write_file(context_.settings.path(), "[Patches]\nips_path=" + ips_path + "\n");
    }
    // The private copy folder inside TMPDIR, named per effective user ID.
    std::string private_folder() const { return tmp_.path() + "/kestrune-" + std::to_string(::geteuid()); }
    // Expected copy name: "kq_", then the first 8 hex digits of the patched image's SHA-1, then
    // ".gba".
    std::string copy_name(uint8_t marker) const {
        const Bytes image = patched_image(marker);
        return "kq_" + sha1_hex(image.data(), image.size()).substr(0, 8) + ".gba";
    }
    // The applied message quotes the first 12 hex digits of the patched image's SHA-1.
    std::string applied_line(const std::string& patch, uint8_t marker) const {
        const Bytes image = patched_image(marker);
        return "IPS patch applied: " + patch + " (patched sha1 " + sha1_hex(image.data(), image.size()).substr(0, 12) +
               "...)\n";
    }

    kqtest::TempDir work_;
    kqtest::TempDir tmp_;
    bool had_tmpdir_ = false;
    std::string old_tmpdir_;
    std::string rom_path_;
    std::vector<uint32_t> video_ = std::vector<uint32_t>(240 * 160, 0);
    BootContext context_;
};

TEST_F(BootCore, NoPatchBootsTheRomFileSilently) {
    const Booted b = boot();
    EXPECT_EQ(b.out, "");
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(b.marker, rom::kMarker);
    // A boot without a patch never creates the private folder.
    EXPECT_FALSE(fs::exists(private_folder()));

    // A directory at the config path cannot be read as a file, and it yields no patch and no
    // message.
    fs::create_directory(context_.settings.path());  // a config.ini that cannot be read gives no patch
    const Booted unreadable = boot();
    EXPECT_EQ(unreadable.err, "");
    EXPECT_EQ(unreadable.marker, rom::kMarker);
}

TEST_F(BootCore, ExplicitPatchBootsAPrivateCopy) {
    const std::string patch = write_patch("fix.ips", marker_patch(0x22));
    context_.explicit_ips_path = patch;
    const Booted b = boot();
    EXPECT_EQ(b.out, applied_line(patch, 0x22));
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(b.marker, 0x22u) << "the patched copy runs";

    const std::string copy = private_folder() + "/" + copy_name(0x22);
    ASSERT_TRUE(fs::is_regular_file(copy));
    const std::string bytes = kqtest::read_file(copy);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), patched_image(0x22));
    struct stat st {};
    ASSERT_EQ(::lstat(private_folder().c_str(), &st), 0);
    // The private folder is created with mode 0700, readable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const Bytes original = rom::build().bytes;
    EXPECT_EQ(kqtest::read_file(rom_path_), std::string(original.begin(), original.end()))
        << "the ROM file itself is never changed";
}

// The config is read again at each boot, so rewriting it changes the next boot's patch, while an
// explicit patch overrides it.
TEST_F(BootCore, ConfigPatchIsReadAtEveryBootAndTheExplicitOneWins) {
    const std::string a = write_patch("a.ips", marker_patch(0x33));
    const std::string b = write_patch("b.ips", marker_patch(0x44));
    write_config(a);
    Booted first = boot();
    EXPECT_EQ(first.out, applied_line(a, 0x33));
    EXPECT_EQ(first.marker, 0x33u);

    write_config(b);  // what the window's patch item does before it asks for a reboot
    Booted second = boot();
    EXPECT_EQ(second.out, applied_line(b, 0x44));
    EXPECT_EQ(second.marker, 0x44u);

    const std::string explicit_patch = write_patch("c.ips", marker_patch(0x55));
    context_.explicit_ips_path = explicit_patch;
    Booted third = boot();
    EXPECT_EQ(third.out, applied_line(explicit_patch, 0x55));
    EXPECT_EQ(third.marker, 0x55u);

    // The same patch applies to another ROM (a ROM switch keeps the explicit patch).
    const std::string other = rom::write(work_.file("other.gba"));
    Booted switched = boot(other);
    EXPECT_EQ(switched.out, applied_line(explicit_patch, 0x55));
    EXPECT_EQ(switched.marker, 0x55u);
}

// Priority is explicit, then staged, then config; patched_with reports the path that was applied.
TEST_F(BootCore, StagedPatchComesBetweenTheExplicitAndTheConfigOne) {
    const std::string config = write_patch("a.ips", marker_patch(0x33));
    const std::string staged = write_patch("b.ips", marker_patch(0x44));
    write_config(config);
    Booted b = boot(rom_path_, staged);
    EXPECT_EQ(b.out, applied_line(staged, 0x44));
    EXPECT_EQ(b.marker, 0x44u);
    EXPECT_EQ(b.patched_with, staged);

    // Without a staged patch, the config patch applies again.
    EXPECT_EQ(boot().patched_with, config);
    context_.explicit_ips_path = write_patch("c.ips", marker_patch(0x55));
    b = boot(rom_path_, staged);
    EXPECT_EQ(b.marker, 0x55u);
    EXPECT_EQ(b.patched_with, context_.explicit_ips_path);
}

// A patch that applies but leaves an image the emulator cannot boot is named, and the ROM file
// boots instead, wherever the patch came from.
TEST_F(BootCore, PatchedRomThatDoesNotBootIsBlamedAndTheRomBootsUnpatched) {
    // An RLE record: offset 0, size 0, run length 0x00C0 and value 0. It zero-fills the first 0xC0
    // bytes, and the core then cannot be created from the copy.
    const std::string patch = write_patch("zero.ips", {'P', 'A', 'T', 'C', 'H', 0, 0, 0, 0, 0, 0, 0xC0, 0, 'E', 'O', 'F'});
    Bytes image = rom::build().bytes;
    std::fill(image.begin(), image.begin() + 0xC0, 0);
    const std::string digest = sha1_hex(image.data(), image.size());
    const std::string copy = private_folder() + "/kq_" + digest.substr(0, 8) + ".gba";
    const std::string out = "IPS patch applied: " + patch + " (patched sha1 " + digest.substr(0, 12) + "...)\n";
    // The emulator's failure message names the private copy, and the rejection then blames the
    // patch path.
    const std::string err = "[mgba] mCoreFind returned NULL for " + copy +
                            "\nIPS patch rejected: the patched ROM did not boot: " + patch + kUnpatched;
    enum Source { kExplicit, kStaged, kConfig };
    for (Source source : {kExplicit, kStaged, kConfig}) {
        SCOPED_TRACE(source);
        // Each pass sets exactly one source to the bad patch and clears the other two.
        context_.explicit_ips_path = source == kExplicit ? patch : "";
        write_config(source == kConfig ? patch : "");
        const Booted b = boot(rom_path_, source == kStaged ? patch : "");
        EXPECT_EQ(b.out, out);
        EXPECT_EQ(b.err, err);
        EXPECT_EQ(b.marker, rom::kMarker);
        EXPECT_EQ(b.patched_with, "");
    }
}

TEST_F(BootCore, SameRomAndPatchTwiceRewriteOneCopy) {
    context_.explicit_ips_path = write_patch("fix.ips", marker_patch(0x22));
    EXPECT_EQ(boot().marker, 0x22u);
    EXPECT_EQ(boot().marker, 0x22u);
    // Booting the same ROM and patch again rewrites the same name, so one file remains.
    EXPECT_EQ(entries(private_folder()), std::vector<std::string>{copy_name(0x22)});
}

TEST_F(BootCore, PatchProblemsBootTheRomUnpatched) {
    const size_t rom_size = rom::kRomSize;
    const std::string missing = work_.file("missing.ips");
    const std::string folder = work_.file("folder.ips");
    fs::create_directory(folder);
    const std::string fifo = work_.file("fifo.ips");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = work_.file("huge.ips");
    kqtest::write_file(huge, marker_patch(0x22));
    // One byte over the limit, so the size check fires before the contents are read.
    fs::resize_file(huge, kMaxIpsPatchSize + 1);

    struct Case {
        std::string what;
        std::string path;
        std::string err;
    };
    // The last two records show kRomSize is 0x400: a record at 0x400 is past the end, and an RLE
    // run of 2 at 0x3FF covers 0x3FF and 0x400.
    const std::vector<Case> cases = {
        {"missing file", missing, "IPS patch not found: " + missing + kUnpatched},
        {"a folder", folder, "IPS patch rejected: not a regular file" + kUnpatched},
        {"a FIFO", fifo, "IPS patch rejected: not a regular file" + kUnpatched},
        {"over 16 MiB", huge, "IPS patch rejected: file is larger than 16 MiB" + kUnpatched},
        {"no header", write_patch("h.ips", {'I', 'P', 'S'}),
         "IPS patch rejected: not an IPS patch (missing PATCH header)" + kUnpatched},
        {"no records", write_patch("n.ips", {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}),
         "IPS patch rejected: patch contains no records" + kUnpatched},
        {"truncated", write_patch("t.ips", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0}),
         "IPS patch rejected: patch truncated mid-record" + kUnpatched},
        {"record past the end",
         write_patch("r.ips", {'P', 'A', 'T', 'C', 'H', 0, static_cast<uint8_t>(rom_size >> 8), 0, 0, 1, 7}),
         "IPS patch rejected: record at 0x000400 length 1 runs past the end of the ROM (wrong ROM revision?)" +
             kUnpatched},
        {"run past the end", write_patch("l.ips", {'P', 'A', 'T', 'C', 'H', 0, 3, 0xFF, 0, 0, 0, 2, 7}),
         "IPS patch rejected: RLE record at 0x0003FF runs past the end of the ROM (wrong ROM revision?)" + kUnpatched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context_.explicit_ips_path = c.path;
        const Booted b = boot();
        EXPECT_EQ(b.err, c.err);
        EXPECT_EQ(b.out, "");
        EXPECT_EQ(b.marker, rom::kMarker);
    }
    // A rejected patch never creates the private folder, so every check runs before anything is
    // written.
    EXPECT_FALSE(fs::exists(private_folder())) << "nothing written for a rejected patch";
}

TEST_F(BootCore, PatchOfExactly16MiBIsRead) {
    // Padding after EOF is accepted, and a file of exactly kMaxIpsPatchSize bytes passes the size
    // check.
    const std::string big = write_patch("big.ips", marker_patch(0x22));  // "EOF", then padding
    fs::resize_file(big, kMaxIpsPatchSize);
    context_.explicit_ips_path = big;
    const Booted b = boot();
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(b.marker, 0x22u);
}

TEST_F(BootCore, UnsafeOrFailedCopyIsReportedAndTheRomBootsUnpatched) {
    context_.explicit_ips_path = write_patch("fix.ips", marker_patch(0x22));
    const std::string target = work_.file("elsewhere");
    fs::create_directory(target);
    const std::string prefix = "IPS patch could not be written: ";

    struct Case {
        std::string what;
        std::function<void()> setup;
        std::string reason_part;
    };
    // A symlink or a plain file at the folder's path cannot be opened as the folder, while a 0755
    // folder is refused as not private.
    const std::vector<Case> cases = {
        {"private folder is a symlink", [&] { fs::create_directory_symlink(target, private_folder()); },
         "cannot open folder"},
        {"private folder open to others",
         [&] {
             fs::create_directory(private_folder());
             fs::permissions(private_folder(), fs::perms(0755));
         },
         "is not private to this user"},
        {"private folder is a file", [&] { kqtest::write_file(private_folder(), std::string("x")); },
         "cannot open folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no private folder, so only its own setup is in place.
        fs::remove_all(private_folder());
        c.setup();
        const Booted b = boot();
        EXPECT_EQ(b.out, "");
        EXPECT_EQ(b.err.rfind(prefix, 0), 0u) << b.err;
        EXPECT_NE(b.err.find(c.reason_part), std::string::npos) << b.err;
        EXPECT_TRUE(b.err.size() > kUnpatched.size() &&
                    b.err.compare(b.err.size() - kUnpatched.size(), kUnpatched.size(), kUnpatched) == 0)
            << b.err;
        EXPECT_EQ(b.marker, rom::kMarker);
        // The symlink's target must stay empty, showing no copy was written through it.
        EXPECT_TRUE(fs::is_empty(target)) << "nothing written through the symlink";
    }
}

TEST_F(BootCore, FailedWriteIsDetectedAndLeavesNoFile) {
    context_.explicit_ips_path = write_patch("fix.ips", marker_patch(0x22));
    fs::create_directory(private_folder());
    fs::permissions(private_folder(), fs::perms(0700));

    // A file-size limit below the ROM's size makes the copy's write fail.
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that exceeding the limit makes write fail with "File too large"
    // instead of ending the process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 512;  // room for the captured messages, not for the 1 KiB copy
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    mCore* core = boot_core(context_, rom_path_);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    std::fflush(stdout);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    ASSERT_NE(core, nullptr);
    kq_mgba_run_frame(core, 0);
    EXPECT_EQ(kq_mgba_read8(core, rom::kMarkerAddr), rom::kMarker);
    kq_mgba_destroy(core);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "IPS patch could not be written: cannot write " + private_folder() + "/" + copy_name(0x22) +
                       ": File too large" + kUnpatched);
    // The failed write is reported, and the partly written file is removed from the folder.
    EXPECT_TRUE(fs::is_empty(private_folder())) << "the partial temporary file is removed";
}

TEST_F(BootCore, SymlinkAtTheCopysNameIsReplacedNotFollowed) {
    context_.explicit_ips_path = write_patch("fix.ips", marker_patch(0x22));
    fs::create_directory(private_folder());
    fs::permissions(private_folder(), fs::perms(0700));
    const std::string victim = work_.file("victim.txt");
    kqtest::write_file(victim, std::string("keep me"));
    const std::string copy = private_folder() + "/" + copy_name(0x22);
    // A symlink at the copy's exact name points at a file that must survive the boot.
    fs::create_symlink(victim, copy);

    const Booted b = boot();
    EXPECT_EQ(b.marker, 0x22u);
    EXPECT_EQ(kqtest::read_file(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(copy));
    // The link is replaced by a regular file of the ROM's size, and the victim file keeps its
    // contents.
    EXPECT_EQ(fs::file_size(copy), rom::kRomSize);
}

// Without a usable temporary folder a patch that applies cannot be written: the reason names
// TMPDIR and the ROM boots unpatched. A boot without a patch never needs the folder.
TEST_F(BootCore, NoUsableTemporaryFolderBootsTheRomUnpatched) {
    const std::string patch = write_patch("fix.ips", marker_patch(0x22));
    const std::string missing = work_.file("no-such-folder");
    const std::string file = work_.file("a-file");
    kqtest::write_file(file, std::string("x"));
    const std::string prefix = "IPS patch could not be written: no usable temporary folder ";

    struct Case {
        std::string what;
        std::string tmpdir;
        std::string err;
        uint32_t marker;
    };
    // The reason names TMPDIR's value, or says it is empty, and carries the system error text.
    // Only the usable folder lets the patch apply.
    const std::vector<Case> cases = {
        {"missing folder", missing,
         prefix + "(TMPDIR=" + missing + "): No such file or directory" + kUnpatched, rom::kMarker},
        {"a file", file, prefix + "(TMPDIR=" + file + "): Not a directory" + kUnpatched, rom::kMarker},
        {"empty", "", prefix + "(TMPDIR is empty): No such file or directory" + kUnpatched, rom::kMarker},
        {"usable folder", tmp_.path(), "", 0x22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        context_.explicit_ips_path.clear();
        // A plain boot with the same TMPDIR always succeeds silently, because no folder is needed
        // without a patch.
        const Booted plain = boot();
        EXPECT_EQ(plain.err, "");
        EXPECT_EQ(plain.marker, rom::kMarker);

        context_.explicit_ips_path = patch;
        const Booted b = boot();
        EXPECT_EQ(b.err, c.err);
        EXPECT_EQ(b.out, c.err.empty() ? applied_line(patch, 0x22) : "");
        EXPECT_EQ(b.marker, c.marker);
        EXPECT_EQ(b.patched_with, c.err.empty() ? patch : "");
    }
}

// A ROM file that cannot be opened ends the boot with a runtime_error instead of a null core.
TEST_F(BootCore, ErrorsThatEndTheBoot) {
    const std::string missing = work_.file("missing.gba");
    try {
        boot_core(context_, missing);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "failed to open ROM: " + missing);
    }
}

TEST_F(BootCore, CoreCreationFailureGivesNull) {
    const std::string zeros = work_.file("zeros.gba");
    // 1,024 zero bytes open as a file, but the emulator finds no core for them, so boot_core
    // returns null after printing two lines.
    kqtest::write_file(zeros, std::string(1024, '\0'));
    const Booted b = boot(zeros);
    EXPECT_EQ(b.core, nullptr);
    EXPECT_EQ(b.err, "[mgba] mCoreFind returned NULL for " + zeros + "\nBoot failed: the emulator could not load " +
                         zeros + "\n");
}

}  // namespace
