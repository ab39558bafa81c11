/*
 * Keeps a process-wide FIFO of program events plus a separate quit flag. next_event first runs the
 * toolkit so its callbacks can append events, then hands out queued events ahead of a single Quit.
 */
#include "platform/events.h"

#include "platform/gtk_internal.h"
#include "platform/gui.h"

#include <algorithm>
#include <deque>

namespace kqp {

namespace {
std::deque<Event> g_queue;
bool g_quit_posted = false;
}  // namespace

void push_event(const Event& event) { g_queue.push_back(event); }

// Removes every event addressed to source and keeps the rest in order.
void drop_events_from(const void* source) {
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(),
                                 [source](const Event& e) { return e.source == source; }),
                  g_queue.end());
}

bool next_event(Event& out) {
    if (gui_available() && !display_lost()) drain_toolkit();
    if (!g_queue.empty()) {
        out = g_queue.front();
        g_queue.pop_front();
        return true;
    }
    // Quit is given only when the queue is empty, and the flag is cleared so it comes once; a
    // default Event is Quit with a null source.
    if (g_quit_posted) {
        g_quit_posted = false;
        out = Event{};
        return true;
    }
    return false;
}

void post_quit() { g_quit_posted = true; }

}  // namespace kqp
