#pragma once
#include <cstddef>
#include <cstdint>

#include "core/gba_memory.h"

namespace kq { class ProbeBackend; }

// Whether the game shows its map: cursor addresses known and in IWRAM, mode 0 with BG2 on,
// BG2CNT set, the flag byte 8 past x equal to 1, and both cursor values below 50.
bool compute_map_view(kq::ProbeBackend& probe, uint32_t cursor_x_addr, uint32_t cursor_y_addr);

// Copies the core's pixels (red in bits 0-7, blue in 16-23) into 0x00RRGGBB words.
void copy_core_pixels(const uint32_t* in, uint32_t* out, size_t count);
