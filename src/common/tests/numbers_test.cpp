// Number text in and out, checked against the C library's own "%f" and "%ld".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "numbers.h"

namespace {

// Checks the float readings, parse_position and format_fixed6 against the C library, first on
// fixed lists of edge cases, then on generated values. Float results are compared through bits_of,
// so that -0 differs from 0 and an error in the last bit shows. Reading tests pass each valid text
// to expect_reads_like_scanf, which tries both readings; writing tests compare fixed6 with
// printf_fixed6. The random engines have constant seeds, so a failing value comes back on the next
// run.
std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// What sscanf's "%f" stores for text, which must be a whole valid number.
float scanf_float(const std::string& text) {
  // EXPECT lets this non-void function go on after a failure: a text that sscanf refuses is
  // reported and counts as 0.
  float value = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%f", &value), 1) << text;
  return value;
}

// Both readings; the padded one with digits and a point in its window past
// the text, which it must not take for the text's.
void expect_reads_like_scanf(const std::string& text) {
  // A start value unlikely in a text, so that a reading that reports ok but stores nothing fails
  // the comparison. ASSERT leaves only this helper; the caller's loop goes on to its next text.
  float value = -12345;
  ASSERT_EQ(parse_ld_value(text.c_str(), text.size(), value), number_status::ok) << text;
  const std::uint32_t expected = bits_of(scanf_float(text));
  EXPECT_EQ(bits_of(value), expected) << text;
  // The length passed below stays text.size(): "0.25" lies in memory as "0.259.876..." and must
  // still read as 0.25.
  const std::string padded = text + "9.87654321987654321";
  float padded_value = -12345;
  ASSERT_EQ(parse_padded_ld_value(padded.data(), text.size(), padded_value), number_status::ok) << text;
  EXPECT_EQ(bits_of(padded_value), expected) << text;
}

std::string fixed6(double value) {
  // The buffer must hold the longest double: -1.7976931348623157e308 takes a sign, 309 whole
  // digits, the point and 6 decimals, 317 characters. The call's result marks the end of the text,
  // so no terminator is needed.
  char text[max_fixed6_length];
  return std::string(text, format_fixed6(value, text));
}

std::string printf_fixed6(double value) {
  // One byte more than in fixed6, for the terminator that snprintf adds.
  char text[max_fixed6_length + 1];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

} // namespace

// Several texts sit on a rounding edge. 16777217 is halfway between two floats and goes to the
// even 16777216. 0.5000000298023223876953125 is such a middle too and gives 0.5, while the same
// digits with a distant final 1 must give the next float up. Half the smallest subnormal is about
// 7.006e-46, so 7e-46 becomes 0 and 8e-46 the subnormal.
TEST(ParseLdValue, ReadsEveryDecimalFormLikeScanf) {
  for (const char* text :
       {"0.25", "+0.5", "-0.5", "0", "-0", "+0", ".5", "5.", "007", "1e-3", "1E+2", "1.5e+05", "3.76171e-05", "9.9999999E+22", "9.9999999e+21", "1.2345678901e-07",
        "5.e-05", "7.0e-45", "1.17549435e-38", "0.0e+00", "2.5e+09", "3.4028235e+38",
        "0.87162151", "0.1151025", "3.4028234e38", "-3.4028234e38", "1e-40", "1e-45", "1e-50",
        "-1e-50", "7e-46", "8e-46", "0.000000000000000000000000000000000000000000001",
        "1.00000000000000000000000000000000000000000000000000000000000001",
        "0.500000029802322387695312500000000000000000000000000000000000001",
        "0.5000000298023223876953125", "16777217", "16777219", "3.3554434e7", "1e22", "1e23",
        "9007199254740993", "0.000000000000000000001", "1.17549435e-38", "1.1754942e-38",
        "123456789012345678901234567890",
        // 15 digits as "d.ddd": mantissas above 2^53, and the two words' every length
        "9.99999999999999", "9.00719925474099", "9.00719925474100", "0.00000000000001", "5.0000000298023",
        "0.1", "0.12", "0.123", "0.1234", "0.12345", "0.123456", "0.1234567", "0.12345678",
        "0.123456789", "0.1234567891", "0.12345678912", "0.123456789123", "0.1234567891234",
        "0.12345678912345"}) {
    expect_reads_like_scanf(text);
  }
}

TEST(ParseLdValue, RejectsWhatIsNotAFiniteDecimalNumber) {
  // No comparison with sscanf here, since "%f" takes some of these, such as "inf" and "0x1p3", and
  // reads "1.2.3" as 1.2. '/' and ':' are the characters just before '0' and just after '9', which
  // a loose digit test would let in.
  struct { const char* text; number_status status; } cases[] = {
      {"", number_status::not_a_number},      {"+", number_status::not_a_number},
      {"-", number_status::not_a_number},     {".", number_status::not_a_number},
      {"-.", number_status::not_a_number},    {"inf", number_status::not_a_number},
      {"-infinity", number_status::not_a_number}, {"nan", number_status::not_a_number},
      {"NAN(1)", number_status::not_a_number}, {"0x1p3", number_status::not_a_number},
      {"1e", number_status::not_a_number},    {"1e+", number_status::not_a_number},
      {"1.2.3", number_status::not_a_number}, {"--1", number_status::not_a_number},
      {"+-1", number_status::not_a_number},   {"1,5", number_status::not_a_number},
      {"0.5x", number_status::not_a_number},  {"e5", number_status::not_a_number},
      {"1e39", number_status::out_of_range},  {"-1e39", number_status::out_of_range},
      {"3.5e38", number_status::out_of_range}, {"1e99999", number_status::out_of_range},
      {"0.1234567/", number_status::not_a_number}, {"0.12345678901:", number_status::not_a_number},
      {"0.123456789012 ", number_status::not_a_number}, {"0.0000000\x01", number_status::not_a_number},
      {"1.", number_status::ok}, {"1.5", number_status::ok},
  };
  for (const auto& c : cases) {
    float value = 0;
    EXPECT_EQ(parse_ld_value(c.text, std::strlen(c.text), value), c.status) << c.text;
    // The padding would turn some bad texts into good starts if it were read: "1e" becomes
    // "1e0123456789...". The status must depend on the given length alone.
    const std::string padded = c.text + std::string("0123456789.0123456789");
    EXPECT_EQ(parse_padded_ld_value(padded.data(), std::strlen(c.text), value), c.status) << c.text;
  }
}

// Generated texts of every shape, including exact midpoints between two
// floats and their neighbours, where a double-then-float read would differ.
TEST(ParseLdValue, AgreesWithScanfOnGeneratedValues) {
  std::mt19937_64 random(20261215);
  // The longest text comes from "%.150e": a digit, the point, 150 decimals and a four-character
  // exponent, 156 in all, plus one inserted digit.
  char text[240];
  for (int i = 0; i < 1000000; ++i) {
    // Each shape gets a quarter of the rounds. Case 2 takes its variant from i / 4 % 4, not from i
    // % 4, which is fixed there: i = 6 gives variant 1, i = 14 variant 3.
    switch (i % 4) {
    case 0: { // digits with a point somewhere
      const int digits = 1 + static_cast<int>(random() % 20);
      std::string s;
      for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + random() % 10);
      // The point may land at either end, giving ".123" or "123." from 123. With up to 20 digits,
      // the mantissa can pass 2^53 and even 2^64.
      s.insert(random() % (s.size() + 1), ".");
      if (s == ".") s = "0.";
      expect_reads_like_scanf((random() % 2 ? "-" : "") + s);
      break;
    }
    case 1: { // mantissa and exponent
      // The scale runs from 2^-150 to 2^49, so values reach down into the subnormal floats but
      // stay below 10^21, far from overflow.
      std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 12),
                    std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 200) - 150));
      expect_reads_like_scanf(text);
      break;
    }
    case 2: { // halfway between two floats, a double beside it, or a hair above
      // Bit patterns below 0x7f000000 are the non-negative floats under 2^127, subnormals
      // included, so that no text made from them is out of range.
      std::uint32_t bits = static_cast<std::uint32_t>(random() % 0x7f000000u);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      // The middle needs one bit more than a float, so a double holds it exactly. The neighbour is
      // the float above f or, once f is past 1e38, the one below.
      double middle = (static_cast<double>(f) + std::nextafterf(f, 1e38f)) / 2;
      if (i / 4 % 4 == 1) middle = std::nextafter(middle, 0.0);
      if (i / 4 % 4 == 2) middle = std::nextafter(middle, 1e300);
      std::snprintf(text, sizeof text, "%.150e", middle);
      std::string s = text;
      // The 151 digits are exact; one more digit lies closer to the middle
      // than any double, which a read through double would round away.
      if (i / 4 % 4 == 3) s.insert(s.find('e'), "1");
      expect_reads_like_scanf(s);
      // The short decimals nearest the middle.
      std::snprintf(text, sizeof text, "%.*e", 5 + static_cast<int>(random() % 13), middle);
      // These have 6 to 18 significant digits, so they fall on either side of the middle by
      // varying distances.
      expect_reads_like_scanf(text);
      break;
    }
    default: { // short decimals as LD files hold them
      // From 0 to 9 decimals of a value below 1; rounding can still reach 1, as 0.99999999 with
      // two decimals gives "1.00".
      std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 10),
                    static_cast<double>(random() % 100000000) / 1e8);
      expect_reads_like_scanf(text);
      break;
    }
    }
  }
}

TEST(ParsePosition, ReadsSigned32BitDecimalIntegers) {
  // The lower limit is written as -2147483647 - 1 because 2147483648 does not fit an int.
  // -21474836480 is -5 * 2^32, which 32-bit arithmetic would wrap to 0 instead of reporting a
  // range error.
  struct { const char* text; number_status status; std::int32_t value; } cases[] = {
      {"0", number_status::ok, 0},
      {"138394717", number_status::ok, 138394717},
      {"+5", number_status::ok, 5},
      {"-5", number_status::ok, -5},
      {"-0", number_status::ok, 0},
      {"000123", number_status::ok, 123},
      {"2147483647", number_status::ok, 2147483647},
      {"-2147483648", number_status::ok, -2147483647 - 1},
      {"2147483648", number_status::out_of_range, 0},
      {"-2147483649", number_status::out_of_range, 0},
      {"-21474836480", number_status::out_of_range, 0},
      {"99999999999999999999999999", number_status::out_of_range, 0},
      {"", number_status::not_a_number, 0},
      {"-", number_status::not_a_number, 0},
      {"+-5", number_status::not_a_number, 0},
      {"1.5", number_status::not_a_number, 0},
      {"1e3", number_status::not_a_number, 0},
      {"12a", number_status::not_a_number, 0},
      {"0x10", number_status::not_a_number, 0},
  };
  for (const auto& c : cases) {
    std::int32_t value = 0;
    EXPECT_EQ(parse_position(c.text, std::strlen(c.text), value), c.status) << c.text;
    // The value is compared for accepted texts only; the 0 beside a rejected one is a filler.
    // sscanf could not judge those anyway: "%ld" reads "12a" as 12.
    if (c.status == number_status::ok) {
      EXPECT_EQ(value, c.value) << c.text;
      long scanned = 0;
      EXPECT_EQ(std::sscanf(c.text, "%ld", &scanned), 1);
      EXPECT_EQ(scanned, value) << c.text;
    }
  }
}

TEST(FormatFixed6, WritesLikePrintf) {
  for (double value :
       {0.0, -0.0, 0.25, 0.65, 1.4, 0.8716214895248413, -1e-9, -4e-7, -5e-7, 5e-7, 4.9999999e-7,
        0.0078125, 0.0234375, 0.9921875, 1.5, 2.5, 0.5e-6, 1.5e-6, 0.0000015, 999999.9999995,
        3999999999.9999995, 4e9, 4.5e15, 1e20, -1e20, 3.4028234663852886e38, 1.7976931348623157e308,
        -1.7976931348623157e308, 4.9406564584124654e-324, 0.1, 0.2, 0.3, 0.7, 0.8, 0.9}) {
    EXPECT_EQ(fixed6(value), printf_fixed6(value)) << value;
  }
}

// Exact ties (odd multiples of 1/128 sit halfway between two six-decimal
// numbers), the doubles beside them and beside each rounding boundary, the
// values the conversion computes, and doubles of any magnitude.
TEST(FormatFixed6, AgreesWithPrintfOnGeneratedValues) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Both signs are tried for every value. A failed ASSERT ends just this call of the lambda, not
  // the test.
  auto check = [](double value) {
    ASSERT_EQ(fixed6(value), printf_fixed6(value)) << value;
    ASSERT_EQ(fixed6(-value), printf_fixed6(-value)) << -value;
  };
  for (int i = 0; i < 300000; ++i) {
    const double tie = static_cast<double>(2 * (random() % 100000000) + 1) / 128;
    check(tie);
    check(std::nextafter(tie, 0.0));
    check(std::nextafter(tie, 1e300));
    // k + 0.5 is exact, but the division rounds, so the result mostly lies a little off the true
    // boundary; the doubles on both sides are checked too.
    const double boundary = (static_cast<double>(random() % 4000000000000ull) + 0.5) / 1e6;
    check(boundary);
    check(std::nextafter(boundary, 0.0));
    check(std::nextafter(boundary, 1e300));
    const float ld = static_cast<float>(unit(random) * (i % 2 ? 1.0 : 1e-3));
    // With ld = 0.25 these come to about 0.65 and 0.25. The subtractions must stay as written,
    // since their rounding errors are part of the values tested.
    check(0.8 - (0.4 - static_cast<double>(ld)));
    check(0.8 - (0.8 - static_cast<double>(ld)));
    std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    // Random bits can also form infinities and NaNs, which have no decimal digits to compare.
    if (std::isfinite(any)) check(any);
    check(std::ldexp(unit(random), static_cast<int>(random() % 80) - 40));
  }
}
