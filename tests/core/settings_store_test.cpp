// config.ini through its one owner: what counts as readable, updates that keep foreign keys,
// and files that must be left alone.
#include "core/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "core/ini_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A trailing slash on the folder does not double the separator.
TEST(SettingsStore, LivesInTheFolderItIsGiven) {
    EXPECT_EQ(SettingsStore::in_folder("/games/kq").path(), "/games/kq/config.ini");
    EXPECT_EQ(SettingsStore::in_folder("/games/kq/").path(), "/games/kq/config.ini");
}

// read has three outcomes: a dangling link counts as missing, while a folder, an oversized file
// and a FIFO count as unreadable.
TEST(SettingsStore, ReadTellsMissingFromUnreadable) {
    kqtest::TempDir dir;
    const SettingsStore store(dir.file("config.ini"));
    struct Case {
        const char* what;
        std::function<void()> make;
        SettingsStore::Read expected;
    };
    const Case cases[] = {
        {"missing", [] {}, SettingsStore::Read::missing},
        {"regular", [&] { kqtest::write_file(store.path(), "[A]\nk = v\n"); }, SettingsStore::Read::loaded},
        {"folder", [&] { fs::create_directory(store.path()); }, SettingsStore::Read::unreadable},
        {"too large", [&] { kqtest::write_file(store.path(), std::string(IniFile::kMaxFileSize + 1, '#')); },
         SettingsStore::Read::unreadable},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(store.path().c_str(), 0600), 0); }, SettingsStore::Read::unreadable},
        {"dangling link", [&] { fs::create_symlink(dir.file("nowhere.ini"), store.path()); },
         SettingsStore::Read::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left at the path: a file, folder, FIFO or link.
        fs::remove_all(store.path());
        c.make();
        IniFile ini;
        ini.set("Keep", "k", "v");
        EXPECT_EQ(store.read(ini), c.expected);
        if (c.expected != SettingsStore::Read::loaded) {
            // On a failed read the given IniFile keeps what it held.
            EXPECT_EQ(ini.get("Keep", "k", ""), "v");  // untouched
        }
    }
}

// update reads, applies the edit, then writes, so keys it did not touch survive.
TEST(SettingsStore, UpdateKeepsForeignKeysAndSparesWhatItCannotRead) {
    kqtest::TempDir dir;
    const SettingsStore store(dir.file("config.ini"));
    kqtest::write_file(store.path(), "[Rewind]\nenabled = 0\n");
    ASSERT_TRUE(store.update([](IniFile& ini) { ini.set("Display", "sidebar", "1"); }));
    IniFile ini;
    ASSERT_EQ(store.read(ini), SettingsStore::Read::loaded);
    EXPECT_EQ(ini.get("Rewind", "enabled", ""), "0");
    EXPECT_EQ(ini.get("Display", "sidebar", ""), "1");

    // A config.ini that is there but cannot be read is never replaced by a few keys.
    const std::string big = "[Big]\n" + std::string(IniFile::kMaxFileSize, ';') + "\n";
    kqtest::write_file(store.path(), big);
    kq::ConsoleCapture console;
    bool edited = false;
    // An unreadable file is neither edited nor overwritten: the edit callback never runs and the
    // file keeps its bytes.
    EXPECT_FALSE(store.update([&](IniFile&) { edited = true; }));
    EXPECT_FALSE(edited);
    EXPECT_EQ(console.err(), "Settings not saved: cannot read config.ini (file too large)\n");
    EXPECT_EQ(kqtest::read_file(store.path()), big);

    // A missing one is created.
    fs::remove(store.path());
    EXPECT_TRUE(store.update([](IniFile& ini) { ini.set("Paths", "rom_path", "/r.gba"); }));
    // The written form is the section line, "key = value", then a blank line.
    EXPECT_EQ(kqtest::read_file(store.path()), "[Paths]\nrom_path = /r.gba\n\n");
}

// Writing through a symlink updates the target file and leaves the link in place.
TEST(SettingsStore, WritingThroughALinkKeepsTheLink) {
    kqtest::TempDir dir;
    fs::create_directory(dir.file("real"));
    kqtest::write_file(dir.file("real/config.ini"), "[A]\nk = 1\n");
    fs::create_symlink("real/config.ini", dir.file("config.ini"));
    const SettingsStore store(dir.file("config.ini"));
    ASSERT_TRUE(store.update([](IniFile& ini) { ini.set("A", "k", "2"); }));
    EXPECT_TRUE(fs::is_symlink(dir.file("config.ini")));
    EXPECT_EQ(kqtest::read_file(dir.file("real/config.ini")), "[A]\nk = 2\n\n");
}

// A config.ini that is a link to a FIFO: the write is refused with the reason and the FIFO stays.
TEST(SettingsStore, WritingOntoAFifoIsRefusedWithAMessage) {
    kqtest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", dir.file("config.ini"));
    const SettingsStore store(dir.file("config.ini"));
    IniFile ini;
    ini.set("A", "k", "1");
    kq::ConsoleCapture console;
    EXPECT_FALSE(store.write(ini));
    EXPECT_EQ(console.err(), "Settings not saved: cannot write " + dir.file("config.ini") + " (" + dir.file("fifo") +
                                 " is not a regular file)\n");
    EXPECT_EQ(fs::status(dir.file("fifo")).type(), fs::file_type::fifo);
}

}  // namespace
