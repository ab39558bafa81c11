/*
 * Reads a cartridge file whole into memory and decodes the text and byte fields of its header. It
 * decides whether the image is the one supported revision by comparing header fields first and
 * then the SHA-1 digest against a build-time expected value. Failures while loading or parsing are
 * thrown as std::runtime_error, with the path or the reason in the message.
 */
#include "core/rom_image.h"

#include "core/sha1.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KQ_SUPPORTED_ROM_SHA1
#define KQ_SUPPORTED_ROM_SHA1 ""
#endif

namespace {

// Closes the descriptor when the scope ends, including when a throw leaves load_rom_image.
struct Fd {
    int fd;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

// Drops every zero and space byte wherever it sits, not only trailing padding: the bytes "AB C"
// give "ABC".
std::string header_string(const uint8_t* p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0x00 && p[i] != 0x20) s.push_back(static_cast<char>(p[i]));
    return s;
}

}  // namespace

RomImage load_rom_image(const std::string& path) {
    // Non-blocking open so a FIFO cannot stall start-up; only regular files are read.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error("failed to open ROM: " + path);
    if (st.st_size < 0) throw std::runtime_error("failed to determine ROM size: " + path);
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxRomSize)
        throw std::runtime_error("ROM is larger than 32 MiB: " + path);

    RomImage image;
    image.path = path;
    image.bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < image.bytes.size()) {
        const ssize_t n = ::read(f.fd, image.bytes.data() + done, image.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A read that returns 0 before the size reported by fstat is reached means the file
        // shrank, and it is treated as a read failure.
        if (n <= 0) throw std::runtime_error("failed to read ROM: " + path);
        done += static_cast<size_t>(n);
    }
    return image;
}

RomHeaderInfo parse_rom_header(const uint8_t* data, size_t size) {
    // 0xC0 is past the last field read here (0xBD), so every offset below is in range.
    if (data == nullptr || size < 0xC0) throw std::runtime_error("ROM is too small to contain a GBA header");
    RomHeaderInfo h;
    h.title = header_string(data + 0xA0, 12);
    h.game_code = header_string(data + 0xAC, 4);
    h.maker_code = header_string(data + 0xB0, 2);
    h.fixed_value = data[0xB2];
    h.unit_code = data[0xB3];
    h.device_type = data[0xB4];
    h.version = data[0xBC];
    h.complement = data[0xBD];
    return h;
}

namespace {

// Header text as it may go to a terminal: any byte outside printable ASCII shows as '?'.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return out;
}

}  // namespace

// The title, a space, then the game and maker codes joined together. Title X, code ABCD, maker 01
// and version 1 give "ROM: X ABCD01 Rev 1".
std::string format_rom_header_line(const RomHeaderInfo& h) {
    return "ROM: " + printable(h.title) + " " + printable(h.game_code) + printable(h.maker_code) + " Rev " +
           std::to_string(h.version);
}

bool is_supported_rom_revision(const RomImage& image, const std::string& expected_sha1) {
    const RomHeaderInfo h = parse_rom_header(image.bytes.data(), image.bytes.size());
    // The cheap header checks come first, so a wrong image is rejected without hashing the whole
    // file. The title is compared after header_string removed its spaces.
    if (h.title != "TARNVALEHQS" || h.game_code != "KQRE" || h.maker_code != "01" || h.version != 1 ||
        h.fixed_value != 0x96)
        return false;
    const std::string digest = sha1_hex(image.bytes.data(), image.bytes.size());
    // sha1_hex yields upper-case hex and the comparison is exact, so the expected digest must be
    // 40 upper-case hex characters to match.
    return digest.size() == 40 && expected_sha1.size() == 40 && digest == expected_sha1;
}

bool is_supported_rom_revision(const RomImage& image) {
    return is_supported_rom_revision(image, KQ_SUPPORTED_ROM_SHA1);
}
