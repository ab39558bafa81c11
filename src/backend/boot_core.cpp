/*
 * Creates the emulator core for a ROM, patched with an IPS file when one applies. The patch is
 * chosen by precedence, applied to the loaded image and written to a temporary copy the core boots
 * from. Each failure on the way is reported, and the unpatched ROM file boots instead.
 */
#include "backend/boot_core.h"

#include "backend/mgba_layer.h"
#include "backend/patch_files.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "core/ips_patch.h"
#include "core/rom_image.h"
#include "core/sha1.h"

namespace {

constexpr size_t kVideoStride = 240;

std::string patch_path_for_boot(const BootContext& context, const std::string& staged_patch) {
    // Precedence: the explicit path first, then the staged patch, then config.ini.
    if (!context.explicit_ips_path.empty()) return context.explicit_ips_path;
    if (!staged_patch.empty()) return staged_patch;
    IniFile config;
    // Any read result other than loaded means no patch.
    if (context.settings.read(config) != SettingsStore::Read::loaded) return {};
    return config.get("Patches", "ips_path", "");
}

// The path of the patched copy, or empty when the ROM file boots as it is.
std::string patched_copy(const std::string& patch_path, std::vector<uint8_t>& image) {
    std::vector<uint8_t> patch;
    std::string reason;
    // The two read failures differ only in their message; both boot unpatched.
    switch (read_patch_file(patch_path, patch, reason)) {
    case PatchReadResult::not_found:
        kq::err_linef("IPS patch not found: %s (booting unpatched)", patch_path.c_str());
        return {};
    case PatchReadResult::rejected:
        kq::err_linef("IPS patch rejected: %s (booting unpatched)", reason.c_str());
        return {};
    case PatchReadResult::ok:
        break;
    }
    if (!apply_ips_patch(image, patch, reason)) {
        kq::err_linef("IPS patch rejected: %s (booting unpatched)", reason.c_str());
        return {};
    }
    const std::string digest = sha1_hex(image.data(), image.size());
    std::string copy_path;
    // The file name comes from the first 8 hex digits of the patched image's SHA-1, so an
    // identical image gets the same name.
    if (!write_private_temp_file("kq_" + digest.substr(0, 8) + ".gba", image, copy_path, reason)) {
        kq::err_linef("IPS patch could not be written: %s (booting unpatched)", reason.c_str());
        return {};
    }
    kq::out_linef("IPS patch applied: %s (patched sha1 %s...)", patch_path.c_str(), digest.substr(0, 12).c_str());
    return copy_path;
}

}  // namespace

mCore* boot_core(const BootContext& context, const std::string& rom_path, const std::string& staged_patch,
                 std::string* patched_with) {
    if (patched_with != nullptr) patched_with->clear();
    RomImage rom = load_rom_image(rom_path);
    uint32_t* buffer = nullptr;
    // A null or empty buffer passes null, and the core is then created without a video buffer.
    if (context.video_buffer != nullptr && !context.video_buffer->empty()) buffer = context.video_buffer->data();
    const std::string patch_path = patch_path_for_boot(context, staged_patch);
    // The ROM is loaded even when there is no patch, so an unreadable ROM throws here.
    const std::string copy = patch_path.empty() ? std::string() : patched_copy(patch_path, rom.bytes);
    if (!copy.empty()) {
        if (mCore* core = kq_mgba_create(copy.c_str(), buffer, kVideoStride)) {
            if (patched_with != nullptr) *patched_with = patch_path;
            return core;
        }
        // patched_with stays empty, because the fallback core runs unpatched.
        kq::err_linef("IPS patch rejected: the patched ROM did not boot: %s (booting unpatched)", patch_path.c_str());
    }
    // The core is created from the file path, not from the loaded bytes.
    mCore* core = kq_mgba_create(rom_path.c_str(), buffer, kVideoStride);
    if (core == nullptr) kq::err_line("Boot failed: the emulator could not load " + rom_path);
    return core;
}
