// HD text over the demo cartridge's own menu text: a pack keyed by the signatures of its letter
// tiles, loaded by the window from the working folder and drawn by the presenter at 2x.
#include "window_fixture.h"

#include "backend/mgba_layer.h"
#include "core/console.h"
#include "core/frame_image.h"
#include "core/frame_status.h"
#include "core/ini_file.h"
#include "shell/hd_text.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../demo/demo_layout.h"

namespace {

using kqwin::Screenshot;
using kqwin::WindowTest;

constexpr GbaKeys kStart = 0x008;

// The demo's menu lists its items from cell column 21, rows 2 and 4 (8x8 cells, no scroll).
constexpr int kTextColumn = 21;
constexpr int kEndTurnRow = 2;
constexpr int kCloseRow = 4;
const char* const kEndTurn = "END TURN";
// The pack leaves out the blank and N: N has more ink than paper, so its glyph would be drawn
// in the paper's colour (the colour farthest from the tile's most common one).
bool in_pack(char letter) { return letter != ' ' && letter != 'N'; }

// The demo with its menu open, as one frame.
FrameImage demo_menu_frame() {
    FrameImage frame;
    mCore* core = kq_mgba_create(KQ_BUILD_DIR "/demo/demo.gba", frame.pixels.data(), 240);
    if (core == nullptr) return frame;
    for (int i = 0; i < 60; ++i) kq_mgba_run_frame(core, 0);
    kq_mgba_run_frame(core, kStart);
    for (int i = 0; i < 10; ++i) kq_mgba_run_frame(core, 0);
    const bool menu = kq_mgba_read8(core, kqdemo::kContext) == kqdemo::kContextMenu;
    kq_mgba_destroy(core);
    if (!menu) frame.pixels.assign(frame.pixels.size(), 0);
    return frame;
}

std::vector<uint32_t> tile_at(const FrameImage& f, int cx, int cy) {
    std::vector<uint32_t> t;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) t.push_back(f.pixels[size_t(cy * 8 + r) * size_t(f.width) + size_t(cx * 8 + c)]);
    return t;
}

// The colour a text tile draws in: the one that is not its most common colour.
uint32_t ink_of_tile(const std::vector<uint32_t>& t) {
    std::map<uint32_t, int> counts;
    for (uint32_t p : t) ++counts[p];
    uint32_t ground = t[0];
    for (const auto& [colour, n] : counts)
        if (n > counts[ground]) ground = colour;
    for (uint32_t p : t)
        if (p != ground) return p;
    return ground;
}

// A 16x16 24-bit glyph file: the tile's own ink doubled, plus an underline on the last row,
// which the doubled 8x8 letter never has (its last row is blank).
std::vector<uint8_t> glyph_bmp(const std::vector<uint32_t>& tile) {
    std::vector<uint8_t> b(54 + 768, 0);
    auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v); put16(at + 2, v >> 16); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 16);
    put32(22, 16);
    put16(26, 1);
    put16(28, 24);
    put32(34, 768);
    const uint32_t ink = ink_of_tile(tile);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const bool dark = r == 15 || tile[size_t((r / 2) * 8 + c / 2)] == ink;
            const size_t at = 54 + size_t(15 - r) * 48 + size_t(c) * 3;  // bottom row first
            b[at] = b[at + 1] = b[at + 2] = dark ? 0 : 255;
        }
    }
    return b;
}

// Writes tiles.ini and one glyph per distinct packed letter of "END TURN" into `folder`, and one entry
// whose glyph file is cut short. Returns the signatures the pack holds.
std::vector<uint64_t> write_pack(const std::string& folder, const FrameImage& frame) {
    std::filesystem::create_directories(folder);
    std::string ini = "[Pack]\n";
    std::vector<uint64_t> signatures;
    std::map<char, bool> written;
    int entry = 1;
    for (int i = 0; kEndTurn[i] != 0; ++i) {
        const char letter = kEndTurn[i];
        if (!in_pack(letter) || written[letter]) continue;
        written[letter] = true;
        const std::vector<uint32_t> tile = tile_at(frame, kTextColumn + i, kEndTurnRow);
        const uint64_t signature = hd_tile_signature(tile.data());
        const std::string name = std::string("glyph_") + letter + ".bmp";
        kqtest::write_file(folder + "/" + name, glyph_bmp(tile));
        ini += "entry" + std::to_string(entry++) + " = " + std::to_string(signature) + "," + name + "\n";
        signatures.push_back(signature);
    }
    // A broken glyph for the first letter of "CLOSE": skipped, the rest still load.
    const std::vector<uint32_t> c_tile = tile_at(frame, kTextColumn, kCloseRow);
    std::vector<uint8_t> cut = glyph_bmp(c_tile);
    cut.resize(300);
    kqtest::write_file(folder + "/broken.bmp", cut);
    ini += "entry" + std::to_string(entry) + " = " + std::to_string(hd_tile_signature(c_tile.data())) + ",broken.bmp\n";
    kqtest::write_file(folder + "/tiles.ini", ini);
    return signatures;
}

class HdTextPresent : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame_ = demo_menu_frame();
        ASSERT_NE(frame_.pixels[0] | frame_.pixels[size_t(frame_.width) * 20 + 170], 0u) << "the demo menu did not open";
    }
    std::string pack_folder() const { return dir_.path() + "/data/hd/tiles"; }

    // A window at 2x without the side panel, its HD text switched on (the pack is looked for
    // then), showing the frame. Returns what the switch printed.
    struct Shown {
        std::string out, err;
    };
    Shown show(Win32Window& w, bool hd_text, int32_t filter) {
        EXPECT_TRUE(w.running);
        w.set_sidebar(false);
        w.set_internal_resolution(0);
        w.set_video_filter(filter);
        EXPECT_TRUE(kqwin::wait_client_size(w, 480, 320));
        Shown shown;
        {
            kq::ConsoleCapture console;
            w.set_hd_text(hd_text);
            shown = {console.out(), console.err()};
        }
        FrameStatus status;
        w.present_frame(&frame_, &status);
        kqwin::settle(w);
        EXPECT_EQ(w.presenter().game_rect(), (ViewRect{0, 0, 480, 320}));
        return shown;
    }

    FrameImage frame_;
};

std::vector<uint32_t> pixels_of(Win32Window& w) {
    Screenshot shot(w);
    std::vector<uint32_t> out;
    if (!shot.valid()) return out;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x) out.push_back(shot.at(x, y));
    return out;
}

TEST_F(HdTextPresent, PackGlyphsReplaceTheDemoLettersInTheirOwnColour) {
    const std::vector<uint64_t> signatures = write_pack(pack_folder(), frame_);
    ASSERT_EQ(signatures.size(), 5u);  // E D T U R
    if (const char* keep = std::getenv("KQ_HD_PACK_OUT")) write_pack(keep, frame_);

    std::vector<uint32_t> plain, hd;
    {
        Win32Window w(480, 320, "Tarnvale (Native Recomp)", store());
        show(w, false, 0);
        plain = pixels_of(w);
    }
    {
        Win32Window w(480, 320, "Tarnvale (Native Recomp)", store());
        const Shown shown = show(w, true, 0);
        EXPECT_EQ(shown.out, "HD text pack: 5 tile(s) loaded\n");
        EXPECT_EQ(shown.err, "HD text: skipping unreadable tile broken.bmp\n");
        hd = pixels_of(w);
    }
    ASSERT_EQ(plain.size(), size_t(480 * 320));
    ASSERT_EQ(hd.size(), plain.size());

    // Each packed letter gains its underline in the letter's colour, also the E of "CLOSE",
    // which has the same shape. Every other pixel, N and C (its glyph file is broken)
    // included, is the plain doubled picture.
    std::vector<bool> underline(plain.size(), false);
    int letters = 0;
    const struct {
        int row;
        const char* text;
    } items[] = {{kEndTurnRow, kEndTurn}, {kCloseRow, "CLOSE"}};
    for (const auto& item : items) {
        for (int i = 0; item.text[i] != 0; ++i) {
            const char letter = item.text[i];
            if (!in_pack(letter) || std::string(kEndTurn).find(letter) == std::string::npos) continue;
            ++letters;
            const int cx = kTextColumn + i;
            const uint32_t ink = ink_of_tile(tile_at(frame_, cx, item.row)) & 0xFFFFFF;
            const int y = item.row * 16 + 15;
            for (int x = cx * 16; x < cx * 16 + 16; ++x) {
                const size_t at = size_t(y) * 480 + size_t(x);
                underline[at] = true;
                EXPECT_EQ(hd[at], ink) << letter << " at " << x << "," << y;
                EXPECT_NE(plain[at], ink) << "the plain picture has no underline at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(letters, 6);
    size_t same = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        if (!underline[i]) same += hd[i] == plain[i];
    EXPECT_EQ(same, plain.size() - size_t(letters) * 16);
}

// What the window shows with HD text on, by pack state and video filter: a pack that loaded
// no glyph still takes the picture off the filter; no pack at all leaves the filter in charge.
TEST_F(HdTextPresent, FilterOrPlainDoublingByPackState) {
    std::vector<uint32_t> nearest, bilinear;
    {
        Win32Window w(480, 320, "Tarnvale (Native Recomp)", store());
        show(w, false, 0);
        nearest = pixels_of(w);
        w.set_video_filter(1);
        FrameStatus status;
        w.present_frame(&frame_, &status);
        kqwin::settle(w);
        bilinear = pixels_of(w);
    }
    ASSERT_NE(nearest, bilinear);

    struct Case {
        const char* name;
        const char* tiles_ini;  // null: no pack
        const char* out;
        const std::vector<uint32_t>* expected;
        const char* err = "";
    };
    const std::string too_large = "[Pack]\n" + std::string(IniFile::kMaxFileSize, ';') + "\n";
    const Case cases[] = {
        {"no pack", nullptr, "HD text: no pack at data/hd/tiles/tiles.ini (run kq-hd-capture to build one)\n",
         &bilinear},
        {"empty pack", "[Pack]\n", "HD text pack: 0 tile(s) loaded\n", &nearest},
        {"tiles.ini is a folder", "", "HD text: no pack at data/hd/tiles/tiles.ini (run kq-hd-capture to build one)\n",
         &bilinear},
        {"tiles.ini too large", too_large.c_str(), "", &bilinear,
         "HD text: data/hd/tiles/tiles.ini is too large (over 1 MiB); no pack loaded\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.path() + "/data");
        if (c.tiles_ini != nullptr) {
            std::filesystem::create_directories(pack_folder());
            if (*c.tiles_ini == 0) std::filesystem::create_directories(pack_folder() + "/tiles.ini");
            else kqtest::write_file(pack_folder() + "/tiles.ini", c.tiles_ini);
        }
        Win32Window w(480, 320, "Tarnvale (Native Recomp)", store());
        const Shown shown = show(w, true, 1);
        EXPECT_EQ(shown.out, c.out);
        EXPECT_EQ(shown.err, c.err);
        EXPECT_TRUE(pixels_of(w) == *c.expected);
    }
}

}  // namespace
