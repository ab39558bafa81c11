/*
 * Exercises read_regular_file and replace_file on the file system, in a temporary folder per test.
 * Reads refuse FIFOs, folders, devices and missing paths at once and honour a byte cap. Replaces
 * write through symbolic links to the final target and keep its mode, refuse targets that are not
 * regular files, and leave no temporary file when they fail. Each failure is checked by its error
 * text and by what is left on disk.
 */
#include "platform/file_io.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "test_support.h"

namespace {

TEST(FileIo, ReadRefusesWhatIsNotARegularFileWithoutBlocking) {
    kqtest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.file("fifo"), "not a regular file"},
        {dir.file("folder"), "is a folder, not a file"},
        {"/dev/zero", "not a regular file"},
        {dir.file("missing"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Starts nonempty so the test can see that a failed read clears the output.
        std::vector<uint8_t> bytes{1};
        std::string error;
        // The cap of 1024 never comes into play; each path is refused by its type or because it is
        // missing.
        EXPECT_FALSE(kqp::read_regular_file(c.path, 1024, bytes, error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(FileIo, ReadHonoursTheSizeCap) {
    kqtest::TempDir dir;
    kqtest::write_file(dir.file("f"), std::string(100, 'x'));
    std::string text, error;
    // A file exactly at the cap reads; the same file with a cap one byte smaller fails.
    EXPECT_TRUE(kqp::read_regular_file(dir.file("f"), 100, text, error));
    EXPECT_EQ(text, std::string(100, 'x'));
    EXPECT_FALSE(kqp::read_regular_file(dir.file("f"), 99, text, error));
    EXPECT_EQ(error, "file too large");
    EXPECT_TRUE(text.empty());
    kqtest::write_file(dir.file("empty"), std::string());
    // An empty file passes even a cap of 0.
    EXPECT_TRUE(kqp::read_regular_file(dir.file("empty"), 0, text, error));
}

TEST(FileIo, ReplaceKeepsASymbolicLinkAndReplacesItsTarget) {
    kqtest::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0700), 0);
    kqtest::write_file(dir.file("real/config.ini"), "old");
    ::chmod(dir.file("real/config.ini").c_str(), 0600);
    // config.ini is a relative link into real/, so the replace has to follow the link.
    ASSERT_EQ(::symlink("real/config.ini", dir.file("config.ini").c_str()), 0);
    std::string error;
    ASSERT_TRUE(kqp::replace_file(dir.file("config.ini"), std::string("new"), error)) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("config.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(kqtest::read_file(dir.file("real/config.ini")), "new");
    ASSERT_EQ(::stat(dir.file("real/config.ini").c_str(), &st), 0);
    // The target still has the 0600 mode it was given.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileIo, FailedReplaceLeavesTheOldFileAndNoTemporary) {
    kqtest::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("target").c_str(), 0700), 0);
    std::string error;
    // A folder in the way: the rename fails after the temporary file was written.
    EXPECT_FALSE(kqp::replace_file(dir.file("target"), std::string("new"), error));
    EXPECT_FALSE(error.empty());
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("target").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A missing parent folder also fails; the rmdir calls below show that neither attempt left a
    // file behind, and the folder is made again afterwards.
    EXPECT_FALSE(kqp::replace_file(dir.file("missing/state.ss"), std::string("new"), error));
    EXPECT_EQ(::rmdir(dir.file("target").c_str()), 0);  // still empty
    EXPECT_EQ(::rmdir(dir.path().c_str()), 0);           // no temporary left beside it
    ::mkdir(dir.path().c_str(), 0700);
}

// A link or name that leads to a FIFO, a device or a folder: nothing is written and nothing
// replaced, and the message names what is in the way.
TEST(FileIo, ReplaceRefusesATargetThatIsNotARegularFile) {
    kqtest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("fifo", dir.file("state_0.ss").c_str()), 0);
    // A device node of its own (the null device's numbers), never one in /dev.
    const bool device = ::mknod(dir.file("zero").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    ASSERT_EQ(::symlink("zero", dir.file("state_1.ss").c_str()), 0);
    // A chain of two links: config.ini leads to state_1.ss, which leads to the device.
    ASSERT_EQ(::symlink("state_1.ss", dir.file("config.ini").c_str()), 0);
    struct Case {
        std::string path;
        std::string target;
        mode_t type;
        std::string error;
    };
    const Case cases[] = {
        {dir.file("fifo"), dir.file("fifo"), S_IFIFO, " is not a regular file"},
        {dir.file("state_0.ss"), dir.file("fifo"), S_IFIFO, " is not a regular file"},
        {dir.file("state_1.ss"), dir.file("zero"), S_IFCHR, " is not a regular file"},
        {dir.file("config.ini"), dir.file("zero"), S_IFCHR, " is not a regular file"},
        {dir.file("folder"), dir.file("folder"), S_IFDIR, " is a folder, not a file"},
    };
    for (const Case& c : cases) {
        if (c.type == S_IFCHR && !device) continue;  // no right to make device nodes
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(kqp::replace_file(c.path, std::string("new"), error));
        // The message names the final target the links lead to, not the path that was passed.
        EXPECT_EQ(error, c.target + c.error);
        struct stat st {};
        ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
        // The target keeps its type, so nothing was replaced.
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
    // The links are still links and no temporary file was left.
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("state_0.ss").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::vector<std::string> names;
    // Lists the folder to show that no extra entry, such as a temporary file, was created.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"config.ini", "fifo", "folder", "state_0.ss", "state_1.ss"};
    if (device) expected.push_back("zero");
    EXPECT_EQ(names, expected);
}

}  // namespace
