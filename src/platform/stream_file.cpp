/*
 * Opens the path for writing, refuses anything but a regular file, then restores blocking mode and
 * empties the file before wrapping the descriptor in a stdio stream. Each failure closes the
 * descriptor and reports the errno text.
 */
#include "platform/stream_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kqp {

std::FILE* create_stream_file(const std::string& path, std::string& error) {
    // O_NONBLOCK keeps the open of a FIFO with no reader from hanging; there is no O_TRUNC, so a
    // refused file keeps its content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns fd, and closing the stream closes it.
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace kqp
