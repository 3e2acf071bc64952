#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

// Rounds a * 1e6 to the nearest integer, ties to even, for 0 <= a < 4e9.
// p = a * 1e6 is rounded once; err, its exact rounding error, comes from
// Dekker's product (1e6 has 20 significant bits, so only a needs splitting).
// p < 2^52, so p's fraction and 0.5 are multiples of p's ulp and |err| is at
// most half an ulp: err decides only an exact half.
std::uint64_t round_micro_units(double a) {
  const double p = a * 1e6;
  const double split = 134217729.0 * a; // 2^27 + 1
  const double a_high = split - (split - a);
  const double a_low = a - a_high;
  const double err = (a_high * 1e6 - p) + a_low * 1e6;
  const double whole = std::floor(p);
  const double fraction = p - whole;
  const auto n = static_cast<std::uint64_t>(whole);
  if (fraction > 0.5) return n + 1;
  if (fraction < 0.5) return n;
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
  float magnitude;
  const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
  if (result.ptr != last) return number_status::not_a_number;
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports underflow too, where strtof gives the zero or
    // subnormal that "%f" stores; only an overflow is out of range.
    const float read = std::strtof(text, nullptr);
    if (std::isinf(read)) return number_status::out_of_range;
    value = read;
    return number_status::ok;
  }
  if (result.ec != std::errc()) return number_status::not_a_number;
  value = negative ? -magnitude : magnitude;
  return number_status::ok;
}

char* format_fixed6(double value, char* out) {
  const double a = std::fabs(value);
  if (!(a < 4e9)) {
    char text[max_fixed6_length + 1];
    const int n = std::snprintf(text, sizeof text, "%f", value);
    std::memcpy(out, text, static_cast<std::size_t>(n));
    return out + n;
  }
  if (std::signbit(value)) *out++ = '-';
  // Below 1e-7 the value rounds to zero; skipping it keeps Dekker's
  // product clear of subnormals.
  const std::uint64_t micro = a < 1e-7 ? 0 : round_micro_units(a);
  out = write_digits(micro / 1000000, out);
  *out++ = '.';
  std::uint64_t fraction = micro % 1000000;
  for (int i = 5; i >= 0; --i) {
    out[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return out + 6;
}
