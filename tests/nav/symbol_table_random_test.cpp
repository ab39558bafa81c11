// Bounded random input for the symbol-table loader: any bytes give a table or one of its
// three errors, never a crash or a sanitizer report, and a loaded table is well formed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fake_probe.h"
#include "nav/symbol_table.h"
#include "test_support.h"

namespace {

// A table that loads as written, so the mutations start close to valid input; every address in it
// is decimal.
const std::string kSeed =
    "[Rom]\nsha1=0123456789abcdef0123456789abcdef01234567\n"
    "[MapView]\npredicate_addr=33554688\npredicate_value=1\npredicate2_addr=33554689\n"
    "indicator_tile=4\nindicator_palette=1\nscroll_bg=2\n"
    "[ListMenu]\npredicate_addr=33554688\npredicate_value=2\nsteerable=0\n"
    "[Cursor]\nx_addr=50332160\ny_addr=50332162\n";

// rfind starting at position 0 can only match at the start.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Makes 1 to 8 edits: overwrite a byte, insert one alphabet character, erase up to 12 bytes, or
// insert a run of 1 to 10 copies of one random byte.
std::string mutate(std::mt19937& rng, std::string text) {
    // Section names, keys, separators and a high byte, so that edits can form or break the tokens
    // the parser reads.
    const std::string alphabet = "[]=;#\n\r -0123456789xabcdefMapViewCursorRomsha1_addr\xff";
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        const size_t pos = text.empty() ? 0 : rng() % text.size();
        switch (rng() % 4) {
            case 0: if (!text.empty()) text[pos] = alphabet[rng() % alphabet.size()]; break;
            case 1: text.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
            case 2: if (!text.empty()) text.erase(pos, 1 + rng() % 12); break;
            default: text.insert(pos, std::string(1 + rng() % 10, static_cast<char>(rng() & 0xFF))); break;
        }
    }
    return text;
}

TEST(SymbolTableRandomInput, AnyBytesLoadOrGiveAKnownError) {
    kqtest::TempDir dir;
    kqtest::FakeProbe probe;
    const std::string path = dir.file("t.ini");
    // A fixed seed feeds the same 600 inputs on every run.
    std::mt19937 rng(4101);
    int loaded = 0;
    for (int i = 0; i < 600; ++i) {
        std::string text;
        // Every third input is raw random bytes, up to 699 of them.
        if (i % 3 == 0) {
            text.resize(rng() % 700);
            for (char& c : text) c = static_cast<char>(rng() & 0xFF);
        } else {
            text = mutate(rng, kSeed);
        }
        kqtest::write_file(path, text);
        SymbolTable table;
        std::string error;
        if (SymbolTable::load(path, table, error)) {
            ++loaded;
            ASSERT_FALSE(table.sha1.empty());
            // A loaded table has a sha1 and at least one context or both cursor addresses.
            ASSERT_TRUE(!table.contexts.empty() || (table.cursor.x_addr != 0 && table.cursor.y_addr != 0));
            int last_id = 0;
            for (const NavContext& c : table.contexts) {
                ASSERT_GT(static_cast<int>(c.id), last_id);  // fixed order, each at most once
                last_id = static_cast<int>(c.id);
                // Each kept context has one or two predicates, and the first has a nonzero
                // address.
                ASSERT_GE(c.predicates.size(), 1u);
                ASSERT_LE(c.predicates.size(), 2u);
                ASSERT_NE(c.predicates[0].address, 0u);
            }
            (void)table.detect_context(probe);
            (void)table.matches_rom("0123456789ABCDEF0123456789ABCDEF01234567");
        } else {
            // A failure gives one of these message prefixes and leaves the table's sha1 empty.
            ASSERT_TRUE(starts_with(error, "cannot open symbol table: ") || starts_with(error, "symbol table too large: ") ||
                        starts_with(error, "symbol table has no [Rom] sha1: ") ||
                        starts_with(error, "symbol table declares no contexts or cursor addresses: "))
                << error;
            ASSERT_TRUE(table.sha1.empty());
        }
    }
    EXPECT_GT(loaded, 0);  // the mutations keep some tables readable
}

}  // namespace
