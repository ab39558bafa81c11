#pragma once
#include <cstdint>
#include <string>

#include "backend/state_extdata.h"

// A PNG state, as the library writes it with a screenshot, is the picture followed by private
// chunks before IEND: `gbAs`, the zlib stream of the core state, and one `gbAx` per extra-data
// item (tag u32, size u32, little-endian, then the zlib stream of the item's bytes). Another
// writer may add chunks of its own, such as text.

// Largest extra-data item a PNG state may declare. The library puts there the cartridge's save
// memory (128 KiB of flash at most), the clock and the time written (a few bytes), and a front
// end's cheat sets as text, which this program never loads: it takes a state's save memory only.
// 1 MiB of cheats is tens of thousands of codes, so a larger size is taken for damage; the
// library would allocate it before inflating anything.
inline constexpr uint32_t kMaxPngStateItemSize = 1u << 20;

// What is wrong with the PNG state file of `file_size` bytes whose core state takes `state_size`:
// empty when every chunk up to IEND and IEND itself lies within the file and has its CRC right,
// whatever its type, each gbAs and gbAx the library takes holds a zlib stream that ends inside it
// with its checksum right and inflates to exactly the core state's size (gbAs) or the size it
// declares (gbAx), and there is a gbAs. Nothing is allocated for what the file declares.
std::string state_png_fault(uint64_t file_size, uint64_t state_size, const StateFileRead& read);
