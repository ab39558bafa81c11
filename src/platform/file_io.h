#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The one door for user files: bounded reads that never block and atomic replacement.
namespace kqp {

// The reason a read gives for a file over its size cap.
inline constexpr const char* kFileTooLarge = "file too large";

// Reads the whole of a regular file of at most `max_bytes` bytes. The file is opened without
// blocking, so a FIFO or device named by the user is refused instead of waited on. On failure
// `error` says why ("not a regular file", kFileTooLarge, or the system's reason) and `out`
// is left empty.
bool read_regular_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, std::string& error);
bool read_regular_file(const std::string& path, size_t max_bytes, std::string& out, std::string& error);

// Opens a regular file for reading without blocking; -1 with `error` set otherwise. The
// descriptor is back in blocking mode and belongs to the caller.
int open_regular_file(const std::string& path, std::string& error);

// Replaces the file at `path` with `size` bytes: written to a temporary file beside the
// target, flushed to disk, then renamed over it. A symbolic link at `path` stays a link and
// its target is replaced. A target that exists and is not a regular file (a FIFO, a device, a
// folder) is refused ("<target> is not a regular file"), and so is a target the running user may
// not write (the system's reason, e.g. "Permission denied") or whose mode lets nobody write it, even
// for root ("Permission denied"). Where the system itself refuses the write check (EPERM, ENOSYS),
// opening the file for writing decides. The new file keeps the old one's owner and group where the
// system allows it, and its mode, less a set-user-id or set-group-id bit whose owner or group it
// could not keep or that the system does not let it set again. On failure the old file is untouched and `error` says why.
bool replace_file(const std::string& path, const void* data, size_t size, std::string& error);
inline bool replace_file(const std::string& path, const std::string& bytes, std::string& error) {
    return replace_file(path, bytes.data(), bytes.size(), error);
}

// The file a write to `path` ends up in: `path` itself, or the target of the symbolic link(s)
// it names (a relative target is taken from the link's own folder).
std::string resolve_write_target(const std::string& path);

}  // namespace kqp
