#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nav/cursor_tile.h"

namespace kq { class ProbeBackend; }

// Screen contexts of the game, in the order the table is searched.
enum class NavContextId : uint8_t { None = 0, MapView = 1, ListMenu = 2, NameEntry = 3, FrontEnd = 4, Cutscene = 5 };

// "MapView" ... "Cutscene", "Unknown" for anything else.
const char* nav_context_name(NavContextId id);

// An EWRAM byte that must hold `value` while the context is shown.
struct NavPredicate {
    uint32_t address = 0;
    uint8_t value = 0;
};

struct NavContext {
    NavContextId id = NavContextId::None;
    std::vector<NavPredicate> predicates;  // one or two
    int32_t indicator_tile = -1;           // OAM tile of the cursor sprite; -1 = any
    int32_t indicator_palette = -1;        // OAM palette of the cursor sprite; -1 = any
    int32_t scroll_bg = -1;                // layer whose scroll registers give the map scroll; -1 = not given
    bool steerable = true;
};

// The per-ROM table: data/symbols/<sha1>.ini.
struct SymbolTable {
    std::string sha1;
    std::vector<NavContext> contexts;  // present contexts only, in id order
    CursorAddresses cursor;

    // Context of id 0: no predicates, no indicator, no scroll layer, steerable.
    static const NavContext& fallback();

    // Larger files are refused as unreadable.
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // Fills `table` and returns true; on failure `error` holds the reason and `table` is untouched.
    static bool load(const std::string& path, SymbolTable& table, std::string& error);

    // The table's sha1 equals `rom_sha1`, ignoring the case of letters; false for an empty table.
    bool matches_rom(const std::string& rom_sha1) const;
    // The first context whose predicates all hold in EWRAM; None without EWRAM or contexts.
    NavContextId detect_context(kq::ProbeBackend& backend) const;
    // The first context with that id, else the fallback.
    const NavContext& find_context(NavContextId id) const;
    // Takes over sha1, contexts and cursor of `other`, leaving it empty.
    void move_assign(SymbolTable& other);
};

// "data/symbols/" + the sha1 in lower case + ".ini", relative to the working folder.
std::string symbol_table_path(const std::string& rom_sha1);
