// The window's action table read through the keys: every chord belongs to one action, and a
// key held with other modifiers than its action's never acts.
#include <gtest/gtest.h>

#include <set>

#include "fake_input_devices.h"
#include "shell/function_keys.h"
#include "shell/main_menu.h"
#include "shell/window_actions.h"

namespace {

constexpr int kShift = 16, kCtrl = 17, kAlt = 18, kF1 = 112;

std::set<int> mod_keys(unsigned mods) {
    std::set<int> keys;
    if (mods & chord_mod::kCtrl) keys.insert(kCtrl);
    if (mods & chord_mod::kShift) keys.insert(kShift);
    if (mods & chord_mod::kAlt) keys.insert(kAlt);
    return keys;
}

// One poll of fresh keys (nothing held before) with exactly `held` down.
std::vector<FunctionKeys::Press> press(std::set<int> held) {
    FakeInputState dev;
    FakeInputDevices devices(dev);
    FunctionKeys keys;
    keys.poll(devices);
    dev.keys_down = std::move(held);
    return keys.poll(devices);
}

TEST(WindowActionsTest, EveryPolledChordActsForExactlyOneAction) {
    std::set<int> polled;
    for (const WindowAction& action : window_actions())
        if (action.key.vk != 0 && action.hotkey == 0) polled.insert(action.key.vk);
    ASSERT_FALSE(polled.empty());
    for (int vk : polled) {
        for (unsigned mods = 0; mods < 8; ++mods) {
            int owners = 0;
            for (const WindowAction& action : window_actions()) owners += action.key == KeyChord{vk, mods};
            EXPECT_LE(owners, 1) << chord_text({vk, mods}) << " belongs to several actions";
            std::set<int> held = mod_keys(mods);
            held.insert(vk);
            const auto presses = press(held);
            ASSERT_EQ(presses.size(), size_t(owners)) << chord_text({vk, mods});
            if (owners == 1) {
                EXPECT_EQ(presses[0].action->key, (KeyChord{vk, mods}));
            }
        }
    }
}

TEST(WindowActionsTest, ModifiersChooseTheActionOfAFunctionKey) {
    struct Case {
        std::set<int> held;
        int id;  // 0: nothing acts
        int slot;
    };
    const Case cases[] = {
        {{kF1 + 4}, menu_id::kQuickSave, 0},
        {{kF1 + 4, '3'}, menu_id::kQuickSave, 3},
        {{kF1 + 8, '0', '7'}, menu_id::kQuickLoad, 0},
        {{kShift, kF1 + 4}, menu_id::kLoadSlot1 + 4, 5},  // Shift (also Select) + F5 never quick-saves
        {{kShift, kF1 + 4, '3'}, menu_id::kLoadSlot1 + 4, 5},
        {{kCtrl, kF1 + 1}, menu_id::kSaveSlot1 + 1, 2},   // Ctrl+F2 never switches the HUD
        {{kCtrl, kF1}, menu_id::kSaveSlot1, 1},
        {{kShift, kF1}, menu_id::kLoadSlot1, 1},
        {{kCtrl, 'O'}, menu_id::kOpenRom, 0},
        {{'O'}, 0, 0},
        {{kAlt, kF1 + 4}, 0, 0},
        {{kCtrl, kShift, kF1 + 1}, 0, 0},
        {{kCtrl, kF1 + 3}, menu_id::kSaveSlot1 + 3, 4},  // not the side panel
        {{kShift, kF1 + 7}, 0, 0},                       // not the input display
    };
    for (const Case& c : cases) {
        const auto presses = press(c.held);
        std::string held;
        for (int vk : c.held) held += std::to_string(vk) + " ";
        if (c.id == 0) {
            EXPECT_TRUE(presses.empty()) << held;
            continue;
        }
        ASSERT_EQ(presses.size(), 1u) << held;
        EXPECT_EQ(presses[0].action->id, c.id) << held;
        EXPECT_EQ(presses[0].slot, c.slot) << held;
    }
}

TEST(WindowActionsTest, AKeyActsOnlyAtItsPressWithTheModifiersThenHeld) {
    FakeInputState dev;
    FakeInputDevices devices(dev);
    FunctionKeys keys;
    const int f2 = kF1 + 1;
    dev.keys_down = {kCtrl, f2};
    auto presses = keys.poll(devices);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].action->id, menu_id::kSaveSlot1 + 1);
    // Ctrl let go while F2 stays down: the plain F2 action does not follow.
    dev.keys_down = {f2};
    EXPECT_TRUE(keys.poll(devices).empty());
    // Ctrl pressed while F2 is down: F2 did not go down, so nothing acts either.
    dev.keys_down = {kCtrl, f2};
    EXPECT_TRUE(keys.poll(devices).empty());
    // Released and pressed alone: the HUD.
    dev.keys_down = {};
    keys.poll(devices);
    dev.keys_down = {f2};
    presses = keys.poll(devices);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].action->id, menu_id::kShowHud);
}

}  // namespace
