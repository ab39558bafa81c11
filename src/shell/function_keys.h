#pragma once

namespace kq { class InputDevices; }

// The window's function keys, read with edge detection in the order they are served: F5 quick
// save, F9 quick load, F2 HUD, F4 side panel, F6 record, F7 stop playback, F8 input display.
class FunctionKeys {
public:
    enum Key { kQuickSave, kQuickLoad, kHud, kSidebar, kRecord, kStopPlayback, kInputDisplay, kCount };

    struct Presses {
        bool pressed[kCount] = {};
        // The quick-save slot: 0 when '0' is down, else the first digit key down among '1' to
        // '9', else 0. Read during the poll, so at the moment of the F5 or F9 press.
        int slot = 0;
    };

    // The keys that went down since the previous poll.
    Presses poll(kq::InputDevices& devices);

private:
    bool down_[kCount] = {};
};
