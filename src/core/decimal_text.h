#pragma once
#include <cstdint>
#include <string_view>

// A leading decimal number as the C library's string-to-number conversions read it: white
// space, one optional sign, then digits; whatever follows the digits is ignored. The one
// reader behind config.ini numbers, the command line and [Randomize] entries.
struct LeadingDecimal {
    enum Status { ok, no_number, too_large };
    Status status = no_number;
    bool negative = false;
    uint64_t magnitude = 0;  // the digits' value when ok
};

// Digit runs worth more than `max_magnitude` give too_large.
LeadingDecimal read_leading_decimal(std::string_view text, uint64_t max_magnitude);
