/*
 * Maps up to four SDL game controllers onto fixed slots and reads one slot's buttons, triggers and
 * sticks into a PadState. The first pad_state call starts the controller subsystem once and
 * remembers whether that worked. Every later call refreshes the slots before reading: detached
 * controllers are closed and new ones are opened into the lowest free slot. All of this goes
 * through one file-level Pads record.
 */
#include "platform/gamepad.h"

#include <SDL.h>

namespace kqp {

namespace {

constexpr int kSlots = 4;

struct Pads {
    bool started = false;
    bool available = false;
    SDL_GameController* slot[kSlots] = {};
};

Pads g_pads;

bool start() {
    if (!g_pads.started) {
        g_pads.started = true;
        // SDL installs no signal handlers of its own, so stop signals stay with the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Buttons are read by position in the XInput layout, not by their printed labels.
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
        // Runs only on the first call; a failed start is remembered and never retried.
        g_pads.available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (g_pads.available) {
            // Nobody reads the event queue: keep controller and joystick events out of it.
            SDL_GameControllerEventState(SDL_IGNORE);
            SDL_JoystickEventState(SDL_IGNORE);
        }
    }
    return g_pads.available;
}

bool held(SDL_JoystickID id) {
    for (SDL_GameController* c : g_pads.slot)
        if (c != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return true;
    return false;
}

void refresh_slots() {
    // With controller events ignored, SDL's controller state is only brought up to date by this
    // explicit update.
    SDL_GameControllerUpdate();
    for (SDL_GameController*& c : g_pads.slot) {
        if (c != nullptr && !SDL_GameControllerGetAttached(c)) {
            SDL_GameControllerClose(c);
            c = nullptr;
        }
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Skips joysticks without a controller mapping and controllers that already hold a slot.
        if (!SDL_IsGameController(i) || held(SDL_JoystickGetDeviceInstanceID(i))) continue;
        int free_slot = -1;
        for (int s = 0; s < kSlots && free_slot < 0; ++s)
            if (g_pads.slot[s] == nullptr) free_slot = s;
        // Every slot is taken, so no later joystick can get one on this pass.
        if (free_slot < 0) return;
        // A failed open leaves the slot empty; the next call tries again.
        g_pads.slot[free_slot] = SDL_GameControllerOpen(i);
    }
}

struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};

constexpr ButtonBit kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, pad::kUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad::kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad::kLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad::kRight},
    {SDL_CONTROLLER_BUTTON_START, pad::kStart},
    {SDL_CONTROLLER_BUTTON_BACK, pad::kBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, pad::kLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, pad::kRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pad::kLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pad::kRightShoulder},
    {SDL_CONTROLLER_BUTTON_A, pad::kA},
    {SDL_CONTROLLER_BUTTON_B, pad::kB},
    {SDL_CONTROLLER_BUTTON_X, pad::kX},
    {SDL_CONTROLLER_BUTTON_Y, pad::kY},
};

}  // namespace

int16_t pad_stick_up(int16_t down_positive) {
    // Negating -32768 would overflow int16_t, so it maps to 32767. For example, 32767 (fully down)
    // gives -32767.
    return down_positive == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-down_positive);
}

uint8_t pad_trigger(int16_t value) {
    if (value <= 0) return 0;
    // The product stays within int. For example, 16384 gives 16384*255/32767 = 127, and 32767
    // gives 255.
    return static_cast<uint8_t>(value * 255 / 32767);
}

bool pad_state(int user_index, PadState& out) {
    // Cleared first, so every false return leaves `out` all zero.
    out = PadState{};
    if (user_index < 0 || user_index >= kSlots || !start()) return false;
    refresh_slots();
    SDL_GameController* c = g_pads.slot[user_index];
    if (c == nullptr) return false;

    for (const ButtonBit& b : kButtons)
        if (SDL_GameControllerGetButton(c, b.button)) out.buttons |= b.bit;
    out.left_trigger = pad_trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    out.right_trigger = pad_trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    out.thumb_lx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    out.thumb_ly = pad_stick_up(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    out.thumb_rx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    out.thumb_ry = pad_stick_up(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

}  // namespace kqp
