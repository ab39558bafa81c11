#pragma once
#include "core/hud_probe.h"

namespace kq { class ProbeBackend; }

// Per-frame refresh: the probe's availability, the cursor tile from the IWRAM bytes at
// 0x030036A4 (column) and 0x030036A6 (row), and an empty unit record and forecast. The
// cursor needs only IWRAM; without it, or with a block too small, it is not found (0, 0).
void update_probe_state(ProbeState& state, kq::ProbeBackend& probe);
