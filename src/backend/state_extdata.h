#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A state file is the core's state followed, when it carries extra data (the save memory, with
// our flags), by a table of 16-byte entries (tag u32, size i32, place i64, little-endian) that
// ends with a tag 0 entry, and the entries' bytes.

// Reads `size` bytes at `offset` of the file into `out`; false when they are not all there.
using StateFileRead = std::function<bool(uint64_t offset, void* out, size_t size)>;

// The text of what is wrong with a state file, printf-style.
std::string state_fault_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Most entries a table may hold before its end: the library writes one per kind of data.
inline constexpr int kMaxStateExtdataEntries = 256;

// What is wrong with the extra data of a state file of `file_size` bytes whose core state takes
// `state_size`: empty when its table reaches its end and every entry lies within the file, or when
// the file is the core state alone (or shorter: that is the state's own fault).
std::string state_extdata_fault(uint64_t file_size, uint64_t state_size, const StateFileRead& read);
