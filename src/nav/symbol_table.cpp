/*
 * Loads a per-ROM INI description of the game's screen contexts and cursor addresses, then uses it
 * at run time to tell which context is showing. load reads the file with a size cap, requires a
 * [Rom] sha1, and builds a NavContext for each known section that names a predicate address.
 * detect_context checks each context's predicate bytes against the EWRAM buffer from the probe
 * backend. find_context maps an id back to its settings, or to a static default. symbol_table_path
 * and matches_rom tie a table to a ROM through its SHA-1, compared without letter case.
 */
#include "nav/symbol_table.h"

#include <utility>

#include "backend/probe_backend.h"
#include "core/ini_file.h"
#include "platform/file_io.h"

namespace {

// Predicate addresses are absolute; subtracting this base gives the offset into the buffer
// returned by wram().
constexpr uint32_t kEwramBase = 0x02000000;

struct SectionId {
    const char* name;
    NavContextId id;
};

// This order is the order contexts are stored and searched in, so when two contexts' predicates
// hold at once, the earlier section wins.
constexpr SectionId kContextSections[] = {
    {"MapView", NavContextId::MapView},   {"ListMenu", NavContextId::ListMenu},
    {"NameEntry", NavContextId::NameEntry}, {"FrontEnd", NavContextId::FrontEnd},
    {"Cutscene", NavContextId::Cutscene},
};

// ASCII-only case mapping that does not depend on the locale.
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const char* nav_context_name(NavContextId id) {
    switch (id) {
        case NavContextId::MapView: return "MapView";
        case NavContextId::ListMenu: return "ListMenu";
        case NavContextId::NameEntry: return "NameEntry";
        case NavContextId::FrontEnd: return "FrontEnd";
        case NavContextId::Cutscene: return "Cutscene";
        default: return "Unknown";
    }
}

// A function-local static: built on first use, shared by every caller, and holding the NavContext
// defaults.
const NavContext& SymbolTable::fallback() {
    static const NavContext context;
    return context;
}

bool SymbolTable::load(const std::string& path, SymbolTable& table, std::string& error) {
    std::string text, read_error;
    if (!kqp::read_regular_file(path, kMaxFileBytes, text, read_error)) {
        // Only the kFileTooLarge marker is reported as too large; every other read failure reads
        // as cannot open.
        error = (read_error == kqp::kFileTooLarge ? "symbol table too large: " : "cannot open symbol table: ") + path;
        return false;
    }
    IniFile ini;
    ini.parse(text);

    const std::string sha1 = ini.get("Rom", "sha1", "");
    // A table without a hash could never match a ROM, so it is refused.
    if (sha1.empty()) {
        error = "symbol table has no [Rom] sha1: " + path;
        return false;
    }

    std::vector<NavContext> contexts;
    for (const SectionId& s : kContextSections) {
        // A missing or zero predicate_addr means the section is absent. A missing value reads as
        // 0, and the cast keeps only the low byte of larger values.
        const uint32_t addr = static_cast<uint32_t>(ini.get_int(s.name, "predicate_addr", 0));
        if (addr == 0) continue;
        NavContext ctx;
        ctx.id = s.id;
        ctx.predicates.push_back({addr, static_cast<uint8_t>(ini.get_int(s.name, "predicate_value", 0))});
        const uint32_t addr2 = static_cast<uint32_t>(ini.get_int(s.name, "predicate2_addr", 0));
        // The second predicate is optional; when present, both must hold.
        if (addr2 != 0)
            ctx.predicates.push_back({addr2, static_cast<uint8_t>(ini.get_int(s.name, "predicate2_value", 0))});
        ctx.indicator_tile = ini.get_int(s.name, "indicator_tile", -1);
        ctx.indicator_palette = ini.get_int(s.name, "indicator_palette", -1);
        ctx.scroll_bg = ini.get_int(s.name, "scroll_bg", -1);
        // Steering is on unless the section sets steerable to 0.
        ctx.steerable = ini.get_int(s.name, "steerable", 1) != 0;
        contexts.push_back(std::move(ctx));
    }

    CursorAddresses cursor;
    cursor.x_addr = static_cast<uint32_t>(ini.get_int("Cursor", "x_addr", 0));
    cursor.y_addr = static_cast<uint32_t>(ini.get_int("Cursor", "y_addr", 0));

    // A table is usable with at least one context, or with both cursor addresses. A lone cursor
    // address with no contexts is refused.
    if (contexts.empty() && (cursor.x_addr == 0 || cursor.y_addr == 0)) {
        error = "symbol table declares no contexts or cursor addresses: " + path;
        return false;
    }
    // table is written only after every check has passed, so a failed load leaves it as it was.
    table.sha1 = sha1;
    table.contexts = std::move(contexts);
    table.cursor = cursor;
    return true;
}

bool SymbolTable::matches_rom(const std::string& rom_sha1) const {
    // The lengths must match first, so a prefix of the hash never matches.
    if (sha1.empty() || sha1.size() != rom_sha1.size()) return false;
    for (size_t i = 0; i < sha1.size(); ++i)
        if (upper_ascii(sha1[i]) != upper_ascii(rom_sha1[i])) return false;
    return true;
}

NavContextId SymbolTable::detect_context(kq::ProbeBackend& backend) const {
    if (contexts.empty()) return NavContextId::None;
    size_t size = 0;
    const uint8_t* ewram = backend.wram(size);
    if (ewram == nullptr || size == 0) return NavContextId::None;
    for (const NavContext& ctx : contexts) {
        // A context without predicates never matches; load always gives at least one.
        if (ctx.predicates.empty()) continue;
        bool all = true;
        for (const NavPredicate& p : ctx.predicates) {
            // An address below the base or past the buffer counts as a failed predicate rather
            // than reading out of range. With a size of 0x40000, address 0x02040000 fails.
            if (p.address < kEwramBase || p.address - kEwramBase >= size || ewram[p.address - kEwramBase] != p.value) {
                all = false;
                break;
            }
        }
        if (all) return ctx.id;
    }
    return NavContextId::None;
}

const NavContext& SymbolTable::find_context(NavContextId id) const {
    for (const NavContext& ctx : contexts)
        if (ctx.id == id) return ctx;
    return fallback();
}

// Without the self check, moving from itself and then clearing other would wipe this table.
void SymbolTable::move_assign(SymbolTable& other) {
    if (&other == this) return;
    sha1 = std::move(other.sha1);
    contexts = std::move(other.contexts);
    cursor = other.cursor;
    other.sha1.clear();
    other.contexts.clear();
    other.cursor = {};
}

std::string symbol_table_path(const std::string& rom_sha1) {
    // Lower-casing maps any case of the same hash to one file name.
    std::string lower = rom_sha1;
    for (char& c : lower) c = lower_ascii(c);
    return "data/symbols/" + lower + ".ini";
}
