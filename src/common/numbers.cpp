#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal_words.h"

using namespace decimal_words;

namespace {

// Splits off an optional sign; the rest must start with a digit (or, when
// fraction_ok, a '.'), which rules out a second sign, "inf" and "nan".
bool split_sign(const char*& first, const char* last, bool& negative, bool fraction_ok) {
  negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  return first != last && (is_digit(*first) || (fraction_ok && *first == '.'));
}

char* write_digits(std::uint64_t n, char* out) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The 8 decimal digits of n < 10^8 as text, the first in the lowest byte
// (little-endian): each step splits every lane of the word into two lanes of
// half the width, by multiplications that cannot carry from lane to lane.
std::uint64_t eight_digits_text(std::uint64_t n) {
  std::uint64_t x = n / 10000 | (n % 10000) << 32;                       // 2 lanes of 4 digits
  const std::uint64_t hundreds = (x * 5243 >> 19) & 0x0000007f0000007fu; // x / 100, for x < 43699
  x = hundreds | (x - hundreds * 100) << 16;                               // 4 lanes of 2 digits
  const std::uint64_t tens = (x * 103 >> 10) & 0x000f000f000f000fu;      // x / 10, for x < 179
  x = tens | (x - tens * 10) << 8;                                         // 8 lanes of 1 digit
  return x | zero_digits;
}

// The usual LD value, a short plain decimal such as "0.8716215" or "2.5e-3",
// as a mantissa below 2^53 and a power of ten up to 22.
bool read_short_decimal(const char* first, const char* last, bool negative, float& value) {
  std::uint64_t mantissa = 0;
  const char* p = first;
  for (; p != last && is_digit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  long digits = p - first;
  int exponent = 0;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    for (; p != last && is_digit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    exponent = -static_cast<int>(p - fraction);
    digits += p - fraction;
  }
  if (digits == 0 || digits > 19) return false;
  if (p != last) {
    if ((*p != 'e' && *p != 'E') || last - p > 5) return false;
    ++p;
    const bool negative_exponent = p != last && *p == '-';
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (p == last) return false;
    int written = 0;
    for (; p != last; ++p) {
      if (!is_digit(*p)) return false;
      written = written * 10 + (*p - '0');
    }
    exponent += negative_exponent ? -written : written;
  }
  return round_short_decimal(mantissa, exponent, negative, value);
}


// Rounds a * 1e6 to the nearest integer, ties to even, for 0 <= a < 4e9.
// p = a * 1e6 is rounded once; err, its exact rounding error, comes from
// Dekker's product (1e6 has 20 significant bits, so only a needs splitting).
// p < 2^52, so p's fraction and 0.5 are multiples of p's ulp and |err| is at
// most half an ulp: err decides only an exact half. That half needs p >= 0.5,
// so a >= 5e-7: Dekker's product is only computed far from subnormals.
std::uint64_t round_micro_units(double a) {
  const double p = a * 1e6;
  const auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(p)); // floor, as p >= 0
  const double fraction = p - static_cast<double>(n);
  if (fraction > 0.5) return n + 1;
  if (fraction < 0.5) return n;
  const double split = 134217729.0 * a; // 2^27 + 1
  const double a_high = split - (split - a);
  const double a_low = a - a_high;
  const double err = (a_high * 1e6 - p) + a_low * 1e6;
  if (err != 0) return err > 0 ? n + 1 : n;
  return n % 2 == 0 ? n : n + 1;
}

} // namespace

number_status parse_position(const char* text, std::size_t length, std::int32_t& value) {
  const char* first = text;
  const char* last = text + length;
  bool negative;
  if (!split_sign(first, last, negative, false)) return number_status::not_a_number;
  // The magnitude stops growing once it is far out of range, so that any
  // number of digits is read without overflow.
  std::int64_t magnitude = 0;
  for (; first != last; ++first) {
    if (!is_digit(*first)) return number_status::not_a_number;
    if (magnitude < (std::int64_t{1} << 40)) magnitude = magnitude * 10 + (*first - '0');
  }
  if (magnitude > (negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX)) {
    return number_status::out_of_range;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return number_status::ok;
}

number_status parse_ld_value(const char* text, std::size_t length, float& value) {
  const char* first = text;
  const char* last = text + length;
  bool negative;
  if (!split_sign(first, last, negative, true)) return number_status::not_a_number;
  if (read_short_decimal(first, last, negative, value)) return number_status::ok;
  float magnitude;
  const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
  if (result.ptr != last) return number_status::not_a_number;
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports underflow too, where strtof gives the zero or
    // subnormal that "%f" stores; only an overflow is out of range.
    const std::string terminated(text, length);
    const float read = std::strtof(terminated.c_str(), nullptr);
    if (std::isinf(read)) return number_status::out_of_range;
    value = read;
    return number_status::ok;
  }
  if (result.ec != std::errc()) return number_status::not_a_number;
  value = negative ? -magnitude : magnitude;
  return number_status::ok;
}

namespace {

// Values of 4e9 or more, infinities and NaN, by the C library: rare, and
// kept out of format_fixed6 so that its buffer costs the usual call nothing.
[[gnu::noinline]] char* format_large_fixed6(double value, char* out) {
  char text[max_fixed6_length + 1];
  const int n = std::snprintf(text, sizeof text, "%f", value);
  std::memcpy(out, text, static_cast<std::size_t>(n));
  return out + n;
}

} // namespace

char* format_fixed6(double value, char* out) {
  const double a = std::fabs(value);
  if (!(a < 4e9)) return format_large_fixed6(value, out);
  if (std::signbit(value)) *out++ = '-';
  const std::uint64_t micro = round_micro_units(a);
  if (micro < 10000000) {
    // Nearly every value written is below 10: micro's 8 digits are '0', the
    // one whole digit and the six decimals, so the whole digit moved into
    // the '0's place and the point into its own gives the text at once.
    const std::uint64_t digits = eight_digits_text(micro);
    const std::uint64_t text = (digits >> 8 & 0xff) | std::uint64_t{'.'} << 8 | (digits & ~std::uint64_t{0xffff});
    std::memcpy(out, &text, sizeof text);
    return out + sizeof text;
  }
  out = write_digits(micro / 1000000, out);
  *out++ = '.';
  const std::uint64_t decimals = eight_digits_text(micro % 1000000) >> 16; // its last 6 digits
  std::memcpy(out, &decimals, 6);
  return out + 6;
}
