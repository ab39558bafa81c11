#pragma once
// The main window at 960 x 640 with its input read from scripted devices, pumped a pass at a time.
#include <memory>
#include <set>
#include <utility>

#include "fake_input_devices.h"
#include "window_fixture.h"

namespace kqwin {

class PumpedWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = std::make_unique<Win32Window>(960, 640, "Tarnvale (Native Recomp)", store());
        ASSERT_TRUE(w->running);
        w->input_source() = kq::Win32InputSource(std::make_unique<FakeInputDevices>(dev));
    }
    void TearDown() override {
        w.reset();
        WindowTest::TearDown();
    }

    // One pump with exactly these keys held; returns the console keys it adds.
    GbaKeys pump(std::set<int> held = {}) {
        dev.keys_down = std::move(held);
        dev.now += 16;
        GbaKeys keys = 0;
        EXPECT_TRUE(w->pump_events(keys));
        return keys;
    }

    FakeInputState dev;
    std::unique_ptr<Win32Window> w;
};

}  // namespace kqwin
