/*
 * Stands in for kq::InputDevices by answering every query from a FakeInputState that the test owns
 * and edits between polls, so key, pad, clock and cursor answers change when the test changes the
 * state.
 */
#pragma once
#include <optional>
#include <set>

#include "shell/input_source.h"

// Scripted devices for driving the input source's poll.
struct FakeInputState {
    std::set<int> keys_down;
    std::optional<kqp::PadState> pad;  // empty: no gamepad
    // Fixed clock value in milliseconds, returned by tick_ms until the test changes it.
    uint64_t now = 100000;
    std::optional<std::pair<int32_t, int32_t>> cursor;  // empty: no position
    // Incremented on every pad_state call, and records the index asked for, so tests can check
    // whether and how the pad was read.
    int pad_reads = 0;
    int last_pad_index = -1;
};

class FakeInputDevices : public kq::InputDevices {
public:
    explicit FakeInputDevices(FakeInputState& state) : s_(state) {}
    bool key_down(int vk) override { return s_.keys_down.count(vk) != 0; }
    bool pad_state(int user_index, kqp::PadState& out) override {
        ++s_.pad_reads;
        s_.last_pad_index = user_index;
        // With no pad the output is still set to a default PadState, and false is returned.
        out = s_.pad.value_or(kqp::PadState{});
        return s_.pad.has_value();
    }
    uint64_t tick_ms() override { return s_.now; }
    bool cursor_client_pos(int32_t& x, int32_t& y) override {
        if (!s_.cursor) return false;
        x = s_.cursor->first;
        y = s_.cursor->second;
        return true;
    }

private:
    FakeInputState& s_;
};
