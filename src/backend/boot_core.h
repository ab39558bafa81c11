#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings_store.h"

struct mCore;

// What every boot of a run shares: the explicit patch (the --ips value, empty for none), the
// run's 240 x 160 video buffer and the settings, read afresh for [Patches] ips_path at every boot.
struct BootContext {
    std::string explicit_ips_path;
    std::vector<uint32_t>* video_buffer = nullptr;
    SettingsStore settings{""};
};

// Loads the ROM, applies the patch when one is set (writing the patched image to a private
// temporary copy) and creates the core on the copy. The patch is the explicit one, else
// `staged_patch` (a patch chosen for this boot), else config.ini's. When there is none, or it
// cannot be applied, or the patched copy does not boot (said on standard error, naming the
// patch), the core is created on the ROM file. `patched_with` (may be null) receives the patch the
// core runs with, empty when it runs unpatched. Null when no core can be created (after saying on
// standard error that the emulator could not load the ROM); throws when the ROM cannot be loaded
// or the system gives no temporary folder.
mCore* boot_core(const BootContext& context, const std::string& rom_path, const std::string& staged_patch = {},
                 std::string* patched_with = nullptr);
