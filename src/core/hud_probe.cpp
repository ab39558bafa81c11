/*
 * Names unit types and turns a pair of types into a damage forecast from a fixed base damage
 * table. Every input is clamped so that the table lookups stay in range. Both move-assignment
 * operators share one template that moves only the named string members and copies the other
 * fields, leaving the source's strings empty. build_forecast fills in the names through
 * unit_type_name and reads the table twice, once in each direction, for the hit and for the
 * counter.
 */
#include "core/hud_probe.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<const char*, kUnitTypeCount> kUnitTypeNames = {
    "PIKEMAN", "RANGER", "SCOUT",  "LANCER", "HUSSAR", "WARDEN", "MORTAR", "BALLISTA", "SAPPER",     "MEDIC",
    "SKIFF",   "GALLEY", "FRIGATE", "GLIDER", "DRAKE", "WYVERN", "GOLEM",  "SIEGE TOWER", "SUPPLY CART", "COMMANDER",
};

// Base damage in percent: row = attacking type, column = defending type. 0 = cannot attack.
constexpr std::array<std::array<int32_t, kUnitTypeCount>, kUnitTypeCount> kBaseDamage = {{
    {20, 50, 85, 90, 80, 10, 10, 85, 90, 35, 90, 0, 60, 35, 20, 20, 90, 105, 90, 30},
    {20, 90, 30, 85, 50, 70, 35, 110, 10, 80, 50, 45, 10, 65, 50, 75, 105, 85, 50, 55},
    {90, 10, 40, 0, 115, 100, 105, 45, 105, 70, 95, 5, 45, 35, 75, 70, 40, 65, 40, 55},
    {60, 0, 25, 105, 75, 25, 0, 85, 90, 20, 80, 0, 115, 120, 0, 85, 60, 75, 5, 30},
    {15, 5, 90, 15, 0, 10, 95, 100, 55, 75, 75, 0, 75, 20, 50, 75, 25, 30, 0, 20},
    {120, 45, 0, 110, 80, 25, 35, 120, 100, 120, 35, 115, 30, 55, 0, 75, 110, 55, 115, 0},
    {0, 35, 75, 30, 95, 75, 0, 100, 105, 60, 120, 25, 100, 115, 60, 10, 25, 0, 90, 0},
    {20, 95, 0, 55, 85, 0, 115, 80, 20, 30, 30, 30, 35, 50, 65, 5, 0, 70, 80, 80},
    {20, 0, 120, 0, 20, 75, 15, 50, 80, 120, 85, 30, 120, 70, 120, 10, 95, 0, 30, 70},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {75, 35, 40, 0, 30, 20, 60, 10, 65, 105, 15, 20, 0, 55, 20, 0, 15, 75, 105, 25},
    {80, 65, 50, 55, 85, 110, 50, 45, 10, 35, 0, 40, 120, 120, 65, 105, 40, 85, 0, 110},
    {40, 110, 10, 0, 40, 35, 15, 50, 0, 40, 5, 35, 0, 0, 25, 45, 80, 45, 105, 55},
    {40, 0, 85, 0, 35, 0, 100, 75, 60, 0, 30, 0, 110, 20, 55, 0, 0, 115, 65, 10},
    {60, 105, 0, 110, 70, 40, 40, 50, 0, 35, 45, 25, 60, 40, 30, 120, 40, 20, 5, 45},
    {35, 80, 20, 110, 95, 50, 75, 115, 20, 110, 100, 110, 20, 0, 90, 0, 90, 110, 110, 10},
    {20, 15, 70, 100, 85, 75, 70, 115, 0, 10, 10, 75, 10, 35, 30, 100, 0, 60, 105, 5},
    {100, 95, 40, 110, 90, 75, 40, 0, 30, 45, 45, 70, 85, 10, 0, 70, 80, 0, 40, 30},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {10, 80, 55, 100, 15, 35, 75, 25, 75, 60, 20, 60, 50, 120, 60, 30, 115, 55, 60, 0},
}};

// Copies `from` into `to` but moves the named strings, so they are left empty in `from` whatever the
// library does with moved-from strings; self-assignment keeps it whole.
template <typename T, typename... Strings>
T& assign_taking_strings(T& to, T& from, Strings T::*... strings) noexcept {
    if (&to == &from) return to;
    // The strings are moved into a temporary array and cleared in the source before the
    // whole-object copy. That copy therefore carries only empty strings, and the source ends up
    // empty whatever a moved-from string would hold.
    std::array<std::string, sizeof...(strings)> taken{std::move(from.*strings)...};
    ((from.*strings).clear(), ...);
    // The remaining fields are copied through the type's copy assignment.
    to = std::as_const(from);
    size_t i = 0;
    ((to.*strings = std::move(taken[i++])), ...);
    return to;
}

}  // namespace

UnitInfo& UnitInfo::operator=(UnitInfo&& other) noexcept {
    return assign_taking_strings(*this, other, &UnitInfo::name, &UnitInfo::kind, &UnitInfo::move_text,
                                 &UnitInfo::terrain);
}

Forecast& Forecast::operator=(Forecast&& other) noexcept {
    return assign_taking_strings(*this, other, &Forecast::attacker, &Forecast::defender);
}

std::string unit_type_name(uint32_t index) {
    // Any index past the twenty names gives "UNIT", including a negative int converted to
    // uint32_t.
    if (index >= kUnitTypeNames.size()) return "UNIT";
    return kUnitTypeNames[index];
}

Forecast build_forecast(int32_t attacker, int32_t defender, int32_t attacker_hp, int32_t terrain_stars) {
    const int32_t a = std::clamp(attacker, 0, kUnitTypeCount - 1);
    const int32_t d = std::clamp(defender, 0, kUnitTypeCount - 1);
    const int32_t t = std::clamp(terrain_stars, 0, 4);
    Forecast f;
    f.valid = true;
    f.attacker = unit_type_name(uint32_t(a));
    f.defender = unit_type_name(uint32_t(d));
    f.attacker_hp = std::clamp(attacker_hp, 1, 10);
    f.terrain_stars = t;

    const int32_t base = kBaseDamage[size_t(a)][size_t(d)];
    // A zero entry means the attacker cannot hit this defender. The forecast is still valid but
    // keeps zero damage and a zero counter.
    if (base <= 0) return f;
    // Worked example: a base of 80 with 2 stars gives scaled = 80 x 800 = 64000, so hit = 64 and
    // the range is 60..70.
    const int32_t scaled = base * (1000 - 100 * t);  // base x 1000, less a tenth per star
    const int32_t hit = scaled / 1000;
    f.damage_min = std::max(hit - 4, 0);
    f.damage_max = std::min(hit + 6, 100);
    // k is a tenth of the hit, capped at 10; in the example, 64000/10000 = 6. The counter is the
    // reverse table entry taken at (90 - 9k) percent, here 36 percent, so a stronger hit weakens
    // the reply. Integer division truncates at each step.
    const int32_t k = std::min(scaled / 10000, 10);
    f.counter = (90 - 9 * k) * kBaseDamage[size_t(d)][size_t(a)] / 100;
    return f;
}
