#include "recomp/boot_copy_tables.h"

// The cartridge contents are not part of this source tree; the tables hold zeros in their place.
// The trace does not depend on their values.
const std::array<uint32_t, 530> kCpuSetBootWords{};
const std::array<uint8_t, 1024> kBootTableBytes{};
