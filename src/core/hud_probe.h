#pragma once
#include <cstdint>
#include <string>

// The unit record the tactical HUD draws; empty unless `valid`.
struct UnitInfo {
    bool valid = false;
    std::string name;
    std::string kind;
    int32_t hp = 0;
    int32_t ammo = 0;
    int32_t ammo_max = 0;  // the ammunition field is shown only when above 0
    int32_t fuel = 0;
    int32_t move = 0;
    std::string move_text;
    std::string terrain;

    UnitInfo() = default;
    UnitInfo(const UnitInfo&) = default;
    UnitInfo(UnitInfo&&) = default;
    UnitInfo& operator=(const UnitInfo&) = default;
    // Moves the strings (the source's are left empty) and copies the rest; self-assignment keeps it whole.
    UnitInfo& operator=(UnitInfo&& other) noexcept;
};

// A damage forecast; empty unless `valid`. Percentages.
struct Forecast {
    bool valid = false;
    std::string attacker;
    std::string defender;
    int32_t attacker_hp = 0;    // 1..10
    int32_t damage_min = 0;
    int32_t damage_max = 0;     // at most 100
    int32_t counter = 0;
    int32_t terrain_stars = 0;  // 0..4

    Forecast() = default;
    Forecast(const Forecast&) = default;
    Forecast(Forecast&&) = default;
    Forecast& operator=(const Forecast&) = default;
    // Moves the strings (the source's are left empty) and copies the rest; self-assignment keeps it whole.
    Forecast& operator=(Forecast&& other) noexcept;
};

// What the tactical displays know about the game, refreshed in every normal frame.
struct ProbeState {
    bool available = false;  // the probe's OAM and EWRAM were there at the last refresh
    UnitInfo unit;
    Forecast forecast;
    bool cursor_found = false;
    int32_t cursor_x = 0;
    int32_t cursor_y = 0;
};

inline constexpr int32_t kUnitTypeCount = 20;

// Name of unit type 0..19; "UNIT" for any other index.
std::string unit_type_name(uint32_t index);

// Forecast of attacker type `attacker` on defender type `defender` from the base damage table.
// Types are clamped to 0..19, hp to 1..10 and terrain stars to 0..4; each terrain star takes
// a tenth off the damage. The hp is recorded but does not change the numbers.
Forecast build_forecast(int32_t attacker, int32_t defender, int32_t attacker_hp, int32_t terrain_stars);
