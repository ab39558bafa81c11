// The one reader of leading decimal numbers, and the three conversions built on it.
#include "core/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "app/launch_options.h"
#include "app/loop_settings.h"
#include "core/ini_file.h"

namespace {

// Leading whitespace and one sign are accepted, digits are read until the first non-digit, and the
// result is checked against a caller-given limit.
TEST(LeadingDecimal, ReadsLikeTheCLibrary) {
    struct Case {
        const char* text;
        LeadingDecimal::Status status;
        bool negative;
        uint64_t magnitude;
    };
    // Each case gives the expected status, sign and magnitude. Sign and magnitude are compared
    // only when the status is ok.
    const Case cases[] = {
        {"42", LeadingDecimal::ok, false, 42},
        {"  \t+7x", LeadingDecimal::ok, false, 7},
        {"-0", LeadingDecimal::ok, true, 0},
        {"0x10", LeadingDecimal::ok, false, 0},  // the prefix is text after a 0
        {"0004294967295", LeadingDecimal::ok, false, 4294967295u},
        {"4294967296", LeadingDecimal::too_large, false, 0},
        {"99999999999999999999999", LeadingDecimal::too_large, false, 0},
        {"", LeadingDecimal::no_number, false, 0},
        {"-", LeadingDecimal::no_number, true, 0},
        {"+-1", LeadingDecimal::no_number, false, 0},
        {"x1", LeadingDecimal::no_number, false, 0},
        {" ", LeadingDecimal::no_number, false, 0},
    };
    for (const Case& c : cases) {
        // A limit of 0xFFFFFFFF makes 4294967295 the largest accepted value, so "4294967296" is
        // too_large. Leading zeros do not count toward the limit.
        const LeadingDecimal d = read_leading_decimal(c.text, 0xFFFFFFFFull);
        EXPECT_EQ(d.status, c.status) << c.text;
        if (c.status == LeadingDecimal::ok) {
            EXPECT_EQ(d.negative, c.negative) << c.text;
            EXPECT_EQ(d.magnitude, c.magnitude) << c.text;
        }
    }
    // At a limit of UINT64_MAX, one past the 64-bit maximum must report too_large, not wrap.
    EXPECT_EQ(read_leading_decimal("18446744073709551615", UINT64_MAX).magnitude, UINT64_MAX);
    EXPECT_EQ(read_leading_decimal("18446744073709551616", UINT64_MAX).status, LeadingDecimal::too_large);
}

// config.ini, the command line and [Randomize] agree at the edges of their ranges.
TEST(LeadingDecimal, ConversionsShareTheEdges) {
    int32_t v = 0;
    EXPECT_TRUE(parse_leading_int32("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_TRUE(parse_leading_int32("2147483647", v));
    EXPECT_EQ(v, INT32_MAX);
    // One past either end of int32_t fails, while both ends themselves parse.
    EXPECT_FALSE(parse_leading_int32("2147483648", v));
    EXPECT_FALSE(parse_leading_int32("-2147483649", v));

    // Stops at the first non-digit, so " -12abc" reads -12. Text with no digits throws
    // invalid_argument, and text out of range throws out_of_range.
    EXPECT_EQ(parse_decimal_int(" -12abc"), -12);
    EXPECT_THROW(parse_decimal_int("2147483648"), std::out_of_range);
    EXPECT_THROW(parse_decimal_int("abc"), std::invalid_argument);
    EXPECT_THROW(parse_decimal_int("99999999999999999999999"), std::out_of_range);

    EXPECT_EQ(parse_decimal_u32("4294967295"), 4294967295u);
    EXPECT_EQ(parse_decimal_u32("-1"), 4294967295u);  // negated in unsigned arithmetic
    EXPECT_THROW(parse_decimal_u32("4294967296"), std::out_of_range);
    EXPECT_THROW(parse_decimal_u32(""), std::invalid_argument);
}

}  // namespace
