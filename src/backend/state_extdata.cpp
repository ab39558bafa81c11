/*
 * Checks the extra-data table that follows a state's core bytes. It walks 16-byte entries from
 * state_size, stopping at a tag 0 entry. It returns readable fault text for a table cut short, an
 * entry lying outside the file, or a table with no end within the entry limit.
 */
#include "backend/state_extdata.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

// Decodes `count` little-endian bytes, folding from the highest byte down; for example, {0x10,
// 0x02, 0, 0} gives 0x0210.
uint64_t le(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

std::string state_fault_text(const char* format, ...) {
    char line[200];
    va_list args;
    va_start(args, format);
    // Output longer than 199 characters is truncated; the buffer is always terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

std::string state_extdata_fault(uint64_t file_size, uint64_t state_size, const StateFileRead& read) {
    if (file_size <= state_size) return {};
    uint64_t at = state_size;
    // Each entry that passes the length check leaves at + 16 within file_size, so file_size - at
    // never wraps on the next pass.
    for (int entry = 0; entry < kMaxStateExtdataEntries; ++entry, at += 16) {
        uint8_t header[16];
        if (file_size - at < sizeof header || !read(at, header, sizeof header))
            return state_fault_text(
                "its extra data is cut short inside its table (entry %d at byte %" PRIu64 " of %" PRIu64 ")", entry,
                at, file_size);
        const auto tag = static_cast<uint32_t>(le(header, 4));
        if (tag == 0) return {};
        // A stored size of 0x80000000 or more becomes negative here and is rejected below.
        const auto size = static_cast<int32_t>(static_cast<uint32_t>(le(header + 4, 4)));
        const auto place = static_cast<int64_t>(le(header + 8, 8));
        // Comparing size with file_size - place avoids overflowing place + size.
        if (size < 0 || place < 0 || static_cast<uint64_t>(place) > file_size ||
            static_cast<uint64_t>(size) > file_size - static_cast<uint64_t>(place))
            return state_fault_text("its extra data entry %d (tag %" PRIu32 ") claims %" PRId32
                                    " bytes at byte %" PRId64 ", outside the file's %" PRIu64,
                                    entry, tag, size, place, file_size);
    }
    return state_fault_text("its extra data table has no end within %d entries", kMaxStateExtdataEntries);
}
