// The session's video buffer across ROM switches, on the demo cartridge.
#include "app/emulator_session.h"

#include <gtest/gtest.h>
#include <random>

#include "backend/mgba_layer.h"
#include "demo_folder.h"
#include "test_support.h"

namespace {

// Pixels outside the top-left 160 x 144 of the 240 x 160 buffer that are not black.
int lit_outside_game_boy_picture(const std::vector<uint32_t>& video) {
    int n = 0;
    for (size_t y = 0; y < 160; ++y)
        for (size_t x = 0; x < 240; ++x) n += (x >= 160 || y >= 144) && (video[y * 240 + x] & 0xFFFFFF) != 0;
    return n;
}

// A switch that fails leaves the running game's picture as it was; one to a Game Boy ROM leaves
// black around the new, smaller picture.
TEST(EmulatorSessionSwitch, PictureAfterFailedAndSmallerSwitches) {
    kqtest::TempDir dir;
    looptest::fill_demo_folder(dir, "");
    std::string noise(4096, '\0');
    std::mt19937 rng(5);
    for (char& c : noise) c = static_cast<char>(rng());
    kqtest::write_file(dir.file("noise.gba"), noise);
    kqtest::write_file(dir.file("small.gb"), kqtest::make_sgb_rom());

    EmulatorSession session(SettingsStore(dir.file("config.ini")), "", dir.file("demo.gba"));
    for (int i = 0; i < 30; ++i) kq_mgba_run_frame(session.core(), 0);
    const std::vector<uint32_t> demo_picture = session.video();
    ASSERT_GT(lit_outside_game_boy_picture(demo_picture), 0) << "the demo draws there";

    for (const char* name : {"noise.gba", "missing.gb"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(session.switch_rom(dir.file(name)), std::exception);
        EXPECT_EQ(session.rom_path(), dir.file("demo.gba"));
        EXPECT_EQ(session.video(), demo_picture);
    }

    session.switch_rom(dir.file("small.gb"));
    EXPECT_EQ(lit_outside_game_boy_picture(session.video()), 0);
    for (int i = 0; i < 3; ++i) kq_mgba_run_frame(session.core(), 0);
    EXPECT_EQ(lit_outside_game_boy_picture(session.video()), 0);
    EXPECT_NE(session.video()[0] & 0xFFFFFF, 0u) << "the Game Boy picture at the top left";
    EXPECT_NE(session.video()[143 * 240 + 159] & 0xFFFFFF, 0u) << "the Game Boy picture at the top left";
}

}  // namespace
