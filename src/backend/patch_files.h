#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uintmax_t kMaxIpsPatchSize = 16u * 1024 * 1024;

enum class PatchReadResult { ok, not_found, rejected };

// Reads a patch file: only a regular file of at most kMaxIpsPatchSize bytes. `reason` explains
// a rejection; a file that cannot be opened is not_found.
PatchReadResult read_patch_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);

// The program's per-user folder inside the system's temporary folder ("kestrune-" + user id);
// empty with `reason` when the system gives no usable temporary folder.
std::string private_temp_folder_path(std::string& reason);

// Writes `bytes` as `name` in the private folder (created 0700; refused when it is a symlink, not
// a folder, not ours or open to other users) by an atomic replace; a symlink at the name is
// replaced, never followed. False with `reason` when any step fails, a missing temporary folder
// included (no temporary file is left behind).
bool write_private_temp_file(const std::string& name, const std::vector<uint8_t>& bytes, std::string& path,
                             std::string& reason);
