#pragma once
#include <utility>
#include <vector>

struct WindowAction;
namespace kq { class InputDevices; }

// The keys of the window's action table that are read here (the input source holds the
// others), with edge detection: an action acts when its key goes down while exactly its
// modifiers (Ctrl, Shift, Alt) are held, so a key held with another modifier never triggers
// its plain action.
class FunctionKeys {
public:
    struct Press {
        const WindowAction* action = nullptr;
        // The state slot: the action's own, or for a key that takes the digit held at the
        // press, 0 when '0' is down, else the first digit key down among '1' to '9', else 0.
        int slot = 0;
    };

    FunctionKeys();

    // The actions whose keys went down since the previous poll, in table order.
    std::vector<Press> poll(kq::InputDevices& devices);

private:
    std::vector<std::pair<int, bool>> down_;  // every key read here, held at the last poll
};
