/*
 * Tests the search for a working folder. A folder qualifies when it holds both a config.ini, which
 * may be a file or a folder, and a data folder. The search starts in the executable's own folder
 * and climbs through its ancestors. Each test builds a temporary tree, places a config/data pair
 * at a chosen depth and checks which folder find_working_folder_from returns.
 */
#include "app/working_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Creates the two entries that make a folder qualify; config.ini is written empty because only its
// existence is checked.
void make_pair_in(const fs::path& folder) {
    fs::create_directories(folder / "data");
    kqtest::write_file((folder / "config.ini").string(), "");
}

TEST(WorkingFolder, HasConfigAndData) {
    kqtest::TempDir dir;
    const fs::path base = dir.path();
    EXPECT_FALSE(has_config_and_data(base.string()));
    kqtest::write_file((base / "config.ini").string(), "");
    EXPECT_FALSE(has_config_and_data(base.string()));  // data/ missing
    // A plain file at the data path, while config.ini exists, must still fail: data has to be a
    // directory.
    kqtest::write_file((base / "data").string(), "");  // a file named data is not enough
    EXPECT_FALSE(has_config_and_data(base.string()));
    fs::remove(base / "data");
    fs::create_directory(base / "data");
    EXPECT_TRUE(has_config_and_data(base.string()));
    fs::remove(base / "config.ini");
    fs::create_directory(base / "config.ini");  // a folder named config.ini counts
    EXPECT_TRUE(has_config_and_data(base.string()));
}

// The cases show the search reaches ancestor 7 but not ancestor 8, so it covers the executable's
// folder plus seven ancestors, eight folders in all.
TEST(WorkingFolder, WalksAtMostEightFolders) {
    kqtest::TempDir dir;
    // root/a1/.../a8/exe: a8 is the executable's folder, a(8-k) its k-th ancestor.
    fs::path deepest = dir.path();
    std::vector<fs::path> folders{deepest};
    for (int i = 1; i <= 8; ++i) {
        deepest /= "a" + std::to_string(i);
        folders.push_back(deepest);
    }
    fs::create_directories(deepest);
    const std::string exe = (deepest / "tarnvale-native").string();
    // Maps an ancestor depth to its folder. For example, k = 0 gives folders[8] (a8, the
    // executable's folder), and k = 8 gives folders[0] (the temporary root).
    auto ancestor = [&](int k) { return folders[8 - k]; };

    struct Case { int ancestor; bool found; };
    for (const Case c : {Case{0, true}, Case{3, true}, Case{7, true}, Case{8, false}}) {
        make_pair_in(ancestor(c.ancestor));
        const auto result = find_working_folder_from(exe);
        EXPECT_EQ(result.has_value(), c.found) << "ancestor " << c.ancestor;
        if (result) {
            EXPECT_EQ(fs::path(*result), ancestor(c.ancestor));
        }
        // Each case removes its pair again, so the next case cannot be satisfied by a leftover
        // nearer folder.
        fs::remove_all(ancestor(c.ancestor) / "data");
        fs::remove(ancestor(c.ancestor) / "config.ini");
    }
    // An empty executable path yields no folder rather than searching the current directory's
    // ancestors.
    EXPECT_FALSE(find_working_folder_from("").has_value());
}

TEST(WorkingFolder, NearestQualifyingFolderWins) {
    kqtest::TempDir dir;
    const fs::path near = fs::path(dir.path()) / "x" / "y";
    make_pair_in(dir.path());
    make_pair_in(near);
    // The executable's folder is x/y, which qualifies at depth 0 and so beats the temporary root
    // two levels higher.
    EXPECT_EQ(fs::path(*find_working_folder_from((near / "bin").string())), near);
}

}  // namespace
