// The loop in-process on the demo cartridge, run from a working folder that holds the demo's
// symbol table, with scripted keys and pointer (needs a display: the suite runs under Xvfb).
#pragma once
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "../../demo/demo_layout.h"
#include "app/game_loop.h"
#include "backend/mgba_layer.h"
#include "demo_folder.h"
#include "fake_input_devices.h"
#include "platform/vk.h"
#include "shell/win32_window.h"
#include "test_support.h"

namespace looptest {

namespace fs = std::filesystem;

constexpr int kKeyA = 'Z';  // the default binding of A

// The loop on `options` with the demo.gba and config.ini of `dir`, set up; a failure when no window opened.
inline std::unique_ptr<GameLoop> open_demo_loop(const kqtest::TempDir& dir, LoopOptions options) {
    options.rom_path = dir.file("demo.gba");
    options.rom = load_rom_image(options.rom_path);
    auto loop = std::make_unique<GameLoop>(std::move(options), SettingsStore(dir.file("config.ini")));
    loop->set_up();
    if (!loop->window().running) ADD_FAILURE() << "no window";
    return loop;
}

class DemoLoop : public ::testing::Test {
protected:
    void SetUp() override {
        fill_demo_folder(dir_, config_text(), true);
        cwd_ = std::make_unique<kqtest::ScopedCwd>(dir_.path());
        ASSERT_TRUE(cwd_->ok());
    }
    void TearDown() override { cwd_.reset(); }
    virtual std::string config_text() { return "[Input]\nmouse_enabled = 1\n"; }

    // Sets the loop up with scripted devices and runs `boot_passes` passes with nothing held.
    std::unique_ptr<GameLoop> start(LoopOptions options = {}, int boot_passes = 60) {
        auto loop = open_demo_loop(dir_, std::move(options));
        loop->window().input_source() = kq::Win32InputSource(std::make_unique<FakeInputDevices>(input_));
        passes(*loop, boot_passes);
        return loop;
    }
    void passes(GameLoop& loop, int n) {
        for (int i = 0; i < n && !loop.stopped(); ++i) {
            input_.now += 17;
            loop.pass();
        }
    }
    // Holds `vk` for `down` passes, then lets go for `up` passes.
    void tap(GameLoop& loop, int vk, int down = 2, int up = 6) {
        input_.keys_down.insert(vk);
        passes(loop, down);
        input_.keys_down.erase(vk);
        passes(loop, up);
    }
    // Puts the pointer over console pixel (x, y) of the picture.
    void point_at_pixel(GameLoop& loop, int x, int y) {
        const ViewRect& r = loop.window().presenter().game_rect();
        input_.cursor = {{r.x + (2 * x + 1) * r.width / 480, r.y + (2 * y + 1) * r.height / 320}};
    }
    // Puts the pointer over the middle of map tile (tx, ty) at the current scroll.
    void point_at_tile(GameLoop& loop, int tx, int ty) {
        point_at_pixel(loop, 16 * tx + 8 - static_cast<int>(read16(loop, kqdemo::kScrollX)),
                       16 * ty + 8 - static_cast<int>(read16(loop, kqdemo::kScrollY)));
    }
    static uint32_t read16(GameLoop& loop, uint32_t address) { return kq_mgba_read16(loop.core(), address); }
    static uint32_t read8(GameLoop& loop, uint32_t address) { return kq_mgba_read8(loop.core(), address); }
    static int col(GameLoop& loop) { return static_cast<int>(read16(loop, kqdemo::kCursorCol)); }
    static int row(GameLoop& loop) { return static_cast<int>(read16(loop, kqdemo::kCursorRow)); }
    static uint32_t orders(GameLoop& loop) { return read16(loop, kqdemo::kOrderCount); }

    kqtest::TempDir dir_;
    const std::string demo_ = dir_.file("demo.gba");
    std::unique_ptr<kqtest::ScopedCwd> cwd_;
    FakeInputState input_;
};

}  // namespace looptest
