#include "backend/patch_files.h"

#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

std::string error_text(int error) { return std::strerror(error); }

// Opens the private folder without following a symlink and checks that only we can use it.
bool open_private_folder(const std::string& folder, Fd& dir, std::string& reason) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = "cannot create folder " + folder + ": " + error_text(errno);
        return false;
    }
    dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir.fd < 0) {
        reason = "cannot open folder " + folder + ": " + error_text(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(dir.fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = "cannot open folder " + folder;
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        reason = "folder " + folder + " is not private to this user";
        return false;
    }
    return true;
}

}  // namespace

PatchReadResult read_patch_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    bytes.clear();
    // Non-blocking so a FIFO cannot stall the boot; only regular files are read.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) return PatchReadResult::not_found;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        reason = "cannot read file: " + error_text(errno);
        return PatchReadResult::rejected;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return PatchReadResult::rejected;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxIpsPatchSize) {
        reason = "file is larger than 16 MiB";
        return PatchReadResult::rejected;
    }
    // Read to the end, one byte past the cap at most, in case the file grows meanwhile.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > kMaxIpsPatchSize) {
                bytes.clear();
                reason = "file is larger than 16 MiB";
                return PatchReadResult::rejected;
            }
            bytes.resize(std::min<size_t>(bytes.size() * 2, kMaxIpsPatchSize + 1));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            bytes.clear();
            reason = "cannot read file: " + error_text(error);
            return PatchReadResult::rejected;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return PatchReadResult::ok;
}

std::string private_temp_folder_path(std::string& reason) {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        // TMPDIR, when set, names the folder that was looked at.
        const char* tmpdir = std::getenv("TMPDIR");
        std::string named;
        if (tmpdir != nullptr) named = *tmpdir ? " (TMPDIR=" + std::string(tmpdir) + ")" : " (TMPDIR is empty)";
        reason = "no usable temporary folder" + named + ": " + ec.message();
        return {};
    }
    return (temp / ("kestrune-" + std::to_string(::geteuid()))).string();
}

bool write_private_temp_file(const std::string& name, const std::vector<uint8_t>& bytes, std::string& path,
                             std::string& reason) {
    const std::string folder = private_temp_folder_path(reason);
    if (folder.empty()) return false;
    Fd dir;
    if (!open_private_folder(folder, dir, reason)) return false;
    // Only this user can place entries in the folder; a symlink left at the name is removed
    // so that the copy replaces it instead of writing through it.
    struct stat st {};
    if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        ::unlinkat(dir.fd, name.c_str(), 0);
    const std::string target = folder + "/" + name;
    std::string error;
    if (!kqp::replace_file(target, bytes.data(), bytes.size(), error)) {
        reason = "cannot write " + target + ": " + error;
        return false;
    }
    path = target;
    return true;
}
