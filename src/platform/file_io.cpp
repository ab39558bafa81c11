#include "platform/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kqp {

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

template <typename Buffer>
bool read_into(const std::string& path, size_t max_bytes, Buffer& out, std::string& error) {
    out.clear();
    const int raw = open_regular_file(path, error);
    if (raw < 0) return false;
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (static_cast<uintmax_t>(st.st_size) > max_bytes) {
        error = kFileTooLarge;
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            out.clear();
            return false;
        }
        if (n == 0) break;  // shrank while reading
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    // A file that grew past the cap while being read is refused as well.
    char extra;
    if (got == static_cast<size_t>(st.st_size) && got >= max_bytes && ::read(fd.get(), &extra, 1) > 0) {
        error = kFileTooLarge;
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

int open_regular_file(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    Fd guard(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a file";
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return guard.release();
}

bool read_regular_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, std::string& error) {
    return read_into(path, max_bytes, out, error);
}

bool read_regular_file(const std::string& path, size_t max_bytes, std::string& out, std::string& error) {
    return read_into(path, max_bytes, out, error);
}

std::string resolve_write_target(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
        target.resize(static_cast<size_t>(n));
        current = target[0] == '/' ? target : folder_of(current) + "/" + target;
    }
    return current;
}

bool replace_file(const std::string& path, const void* data, size_t size, std::string& error) {
    const std::string target = resolve_write_target(path);
    // Only a regular file is replaced: a FIFO, device or folder in its place stays as it is.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            error = target + (S_ISDIR(existing.st_mode) ? " is a folder, not a file" : " is not a regular file");
            return false;
        }
        // The rename would also replace a file we may not write: a read-only file stays as it is.
        // A mode that lets nobody write the file holds for root as well.
        if ((existing.st_mode & 0222) == 0) {
            error = std::strerror(EACCES);
            return false;
        }
        // access() rather than faccessat2, which sandboxes may refuse. Where the system refuses or
        // does not know the check, opening the file for writing (not truncating it) lets the
        // kernel decide instead.
        if (::access(target.c_str(), W_OK) != 0) {
            if (errno != EPERM && errno != ENOSYS) {
                error = std::strerror(errno);
                return false;
            }
            const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (probe < 0) {
                error = std::strerror(errno);
                return false;
            }
            ::close(probe);
        }
    }
    std::string temp = folder_of(target) + "/.kq-save-XXXXXX";
    const int raw = ::mkostemp(temp.data(), O_CLOEXEC);
    if (raw < 0) {
        error = std::strerror(errno);
        return false;
    }
    Fd fd(raw);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::write(fd.get(), bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Keep the owner, group and permissions of the file being replaced, as far as the system lets
    // us (the owner only for root; else the group where we are in it); a new file gets the usual
    // 0666 less umask. Set after the writes, as a write without CAP_FSETID clears the set-id bits:
    // the group, then the permission bits while the file is still ours (root without CAP_FOWNER
    // may not change them once it is not), then the owner. The set-id bits come last, as a change
    // of owner clears them, and only with the owner or group they were set for.
    if (ok && exists) {
        ::fchown(fd.get(), static_cast<uid_t>(-1), existing.st_gid);
        ::fchmod(fd.get(), existing.st_mode & 0777);
        ::fchown(fd.get(), existing.st_uid, static_cast<gid_t>(-1));
        mode_t mode = existing.st_mode & 07777;
        struct stat now {};
        const bool known = ::fstat(fd.get(), &now) == 0;
        if (!known || now.st_uid != existing.st_uid) mode &= ~S_ISUID;
        if (!known || now.st_gid != existing.st_gid) mode &= ~S_ISGID;
        if (!known || (now.st_mode & 07777) != mode) ::fchmod(fd.get(), mode);
    } else if (ok) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd.get(), 0666 & ~mask);
    }
    if (ok && ::fsync(fd.get()) != 0) ok = false;
    if (!ok) error = std::strerror(errno != 0 ? errno : EIO);
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace kqp
