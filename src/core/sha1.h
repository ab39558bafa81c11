#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// SHA-1 of a byte span as 40 upper-case hex digits.
std::string sha1_hex(const uint8_t* data, size_t size);
