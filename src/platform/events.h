#pragma once

// The program's own event queue. Toolkit callbacks only append events here; program code
// meets them when it drains the queue with next_event, so no program code runs inside a
// toolkit callback.
namespace kqp {

struct Event {
    enum class Type { Command, Close, KeyDown, Quit };
    Type type = Type::Quit;
    const void* source = nullptr;  // the window or dialog the event is addressed to (null for Quit)
    int id = 0;                    // Command: menu item or control id
    int vk = 0;                    // KeyDown: Windows virtual-key code
};

// Runs pending toolkit work without blocking, then takes the oldest queued event.
// False when none is queued. Quit comes only once every other queued event has been taken.
bool next_event(Event& out);

// Asks for one Quit event (several requests before it is taken give one Quit).
void post_quit();

}  // namespace kqp
