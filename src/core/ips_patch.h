#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Applies an IPS patch to the ROM bytes in place; records apply in file order and the ROM never
// grows. False with `error` set when the patch is malformed or writes past the ROM's end; records
// before the failing one stay applied.
bool apply_ips_patch(std::vector<uint8_t>& rom, const std::vector<uint8_t>& patch, std::string& error);

// The checks of apply_ips_patch against a ROM of `rom_size` bytes, writing nothing.
bool check_ips_patch(size_t rom_size, const std::vector<uint8_t>& patch, std::string& error);
