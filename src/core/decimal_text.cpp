#include "core/decimal_text.h"

#include <cctype>

// Skips white space, takes at most one sign, then accumulates digits up to the first non-digit. A
// sign with no digit after it leaves the status no_number.
LeadingDecimal read_leading_decimal(std::string_view text, uint64_t max_magnitude) {
    LeadingDecimal result;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) result.negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return result;
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Overflow is tested before multiplying. With a maximum of 2^31, value 214748364 and digit
        // 8 give (2147483648-8)/10 = 214748364, which is not greater, so 2147483648 passes; digit
        // 9 gives too_large.
        if (value > (max_magnitude - digit) / 10) {
            result.status = LeadingDecimal::too_large;
            return result;
        }
        value = value * 10 + digit;
    }
    result.status = LeadingDecimal::ok;
    result.magnitude = value;
    return result;
}
