#include "backend/patch_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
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

std::string random_suffix() {
    static const char digits[] = "0123456789abcdef";
    std::random_device device;
    std::string s;
    for (int i = 0; i < 12; ++i) s.push_back(digits[device() & 15]);
    return s;
}

bool write_all(int fd, const uint8_t* data, size_t size, int& error) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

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

std::string private_temp_folder_path() {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    return (temp / ("kestrune-" + std::to_string(::geteuid()))).string();
}

bool write_private_temp_file(const std::string& name, const std::vector<uint8_t>& bytes, std::string& path,
                             std::string& reason) {
    const std::string folder = private_temp_folder_path();
    Fd dir;
    if (!open_private_folder(folder, dir, reason)) return false;

    std::string temp_name;
    Fd file;
    for (int attempt = 0; attempt < 16 && file.fd < 0; ++attempt) {
        temp_name = "." + name + "." + random_suffix();
        file.fd = ::openat(dir.fd, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) {
        reason = "cannot create a file in " + folder + ": " + error_text(errno);
        return false;
    }
    int error = 0;
    bool ok = write_all(file.fd, bytes.data(), bytes.size(), error);
    if (ok && ::fsync(file.fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(file.release()) != 0 && ok) {
        error = errno;
        ok = false;
    }
    // rename replaces a file or symlink of that name itself; it never writes through one.
    if (ok && ::renameat(dir.fd, temp_name.c_str(), dir.fd, name.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlinkat(dir.fd, temp_name.c_str(), 0);
        reason = "cannot write " + folder + "/" + name + ": " + error_text(error);
        return false;
    }
    path = folder + "/" + name;
    return true;
}
