// The check of a state file's extra-data table against the file, on small made-up files.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/state_extdata.h"

namespace {

constexpr uint64_t kState = 64;  // bytes of core state before the table

// One table entry as the file stores it: 16 bytes, with tag and size as 32-bit values and place as
// a 64-bit value, all little-endian.
struct Entry {
    uint32_t tag;
    uint32_t size;
    uint64_t place;
};

// Builds kState bytes of 'S', then the entries in order, then data_after_table bytes of 'D'. At 16
// bytes per entry, a single entry plus its end marker ends at 64 + 32 = 96.
std::string file_of(const std::vector<Entry>& entries, size_t data_after_table) {
    std::string bytes(kState, 'S');
    for (const Entry& e : entries) {
        char raw[16];
        for (int i = 0; i < 4; ++i) raw[i] = static_cast<char>(e.tag >> 8 * i);
        for (int i = 0; i < 4; ++i) raw[4 + i] = static_cast<char>(e.size >> 8 * i);
        for (int i = 0; i < 8; ++i) raw[8 + i] = static_cast<char>(e.place >> 8 * i);
        bytes.append(raw, sizeof raw);
    }
    return bytes.append(data_after_table, 'D');
}

// The reader refuses any range that runs past the end of bytes. It tests size > length - offset
// after checking offset, so the sum can never wrap.
std::string fault_of(const std::string& bytes) {
    return state_extdata_fault(bytes.size(), kState, [&](uint64_t offset, void* out, size_t size) {
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, size);
        return true;
    });
}

TEST(StateExtdata, TheTableMustEndAndEveryEntryLieWithinTheFile) {
    const uint64_t data = kState + 32;  // where the bytes of a one-entry table start
    // 255 entries plus the end marker make 256 table entries, the most the check accepts. In
    // too_many, the marker would be the 257th entry.
    std::vector<Entry> many(255, Entry{0x200, 0, 0});
    std::vector<Entry> too_many(256, Entry{0x200, 0, 0});
    many.push_back({0, 0, 0});
    too_many.push_back({0, 0, 0});
    // Worked case: "an entry one byte past it" places 101 bytes at 96 in a file of 64 + 32 + 100 =
    // 196 bytes, so it would end at 197. "Cut inside the end marker" keeps 95 of the 96 table
    // bytes, so entry 1 at byte 80 cannot be read whole. A size of 0xFFFFFFF0 is reported as -16.
    struct Case {
        const char* what;
        std::string file;
        const char* fault;  // start of the message, "" for none
    } cases[] = {
        {"the core state alone", std::string(kState, 'S'), ""},
        {"shorter than the core state", std::string(kState - 1, 'S'), ""},
        {"an end marker only", file_of({{0, 0, 0}}, 0), ""},
        {"an entry ending at the end of the file", file_of({{2, 100, data}, {0, 0, 0}}, 100), ""},
        {"an entry one byte past it", file_of({{2, 101, data}, {0, 0, 0}}, 100),
         "its extra data entry 0 (tag 2) claims 101 bytes at byte 96, outside the file's 196"},
        {"an empty entry at the very end", file_of({{2, 0, data}, {0, 0, 0}}, 0), ""},
        {"an empty entry past the end", file_of({{2, 0, data + 1}, {0, 0, 0}}, 0),
         "its extra data entry 0 (tag 2) claims 0 bytes at byte 97"},
        {"a kind the library skips, placed outside", file_of({{0x7777, 4, 1u << 20}, {0, 0, 0}}, 8),
         "its extra data entry 0 (tag 30583) claims 4 bytes at byte 1048576"},
        {"a negative size", file_of({{2, 0xFFFFFFF0u, data}, {0, 0, 0}}, 100),
         "its extra data entry 0 (tag 2) claims -16 bytes"},
        {"a negative place", file_of({{2, 4, ~uint64_t(0) - 15}, {0, 0, 0}}, 100),
         "its extra data entry 0 (tag 2) claims 4 bytes at byte -16"},
        {"a place and size whose sum wraps", file_of({{2, 0x7FFFFFFF, 0x7FFFFFFFFFFFFFFFull}, {0, 0, 0}}, 100),
         "its extra data entry 0 (tag 2) claims 2147483647 bytes at byte 9223372036854775807"},
        {"the second entry is the bad one", file_of({{2, 4, data + 16}, {3, 8, 124}, {0, 0, 0}}, 16),
         "its extra data entry 1 (tag 3) claims 8 bytes at byte 124, outside the file's 128"},
        {"cut inside the end marker", file_of({{2, 4, kState}, {0, 0, 0}}, 0).substr(0, kState + 31),
         "its extra data is cut short inside its table (entry 1 at byte 80 of 95)"},
        {"cut inside the first entry", std::string(kState, 'S') + std::string(8, '\2'),
         "its extra data is cut short inside its table (entry 0 at byte 64 of 72)"},
        {"no end before the file does", file_of({{0x200, 0, 0}, {0x200, 0, 0}}, 0),
         "its extra data is cut short inside its table (entry 2 at byte 96 of 96)"},
        {"an end after 255 entries", file_of(many, 0), ""},
        {"no end within 256 entries", file_of(too_many, 0), "its extra data table has no end within 256 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fault = fault_of(c.file);
        // An empty expected fault demands no message at all. Otherwise only the message's start is
        // compared, so its trailing detail may vary.
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_EQ(fault.substr(0, std::strlen(c.fault)), c.fault);
        }
    }
}

// A file whose bytes cannot be read where its size says they are is as good as cut short.
TEST(StateExtdata, AReadThatFailsIsAFileCutShort) {
    // The table and data are well formed: one 4-byte entry at 96, followed by its 4 bytes, 100
    // bytes in all. Only the failing reader makes the check fail, and it does so at the first
    // table read.
    const std::string file = file_of({{2, 4, kState + 32}, {0, 0, 0}}, 4);
    const std::string fault =
        state_extdata_fault(file.size(), kState, [](uint64_t, void*, size_t) { return false; });
    EXPECT_EQ(fault, "its extra data is cut short inside its table (entry 0 at byte 64 of 100)");
}

}  // namespace
