#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* write_six_digits(std::uint32_t n, char* out) {
  std::memcpy(out, digit_pairs + 2 * (n / 10000), 2);
  std::memcpy(out + 2, digit_pairs + 2 * (n / 100 % 100), 2);
  std::memcpy(out + 4, digit_pairs + 2 * (n % 100), 2);
  return out + 6;
}

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual LD value, a short plain decimal such as "0.8716215" or "2.5e-3":
// with a mantissa below 2^53 and a power of ten up to 22, both are exact
// doubles, so one division or multiplication rounds the exact value to a
// double d correctly. Rounding d on to a float is then correct too, unless d
// sits exactly halfway between two floats, which may be where the rounding
// to double moved it; that case, subnormal floats and every other form are
// left to the general reading. Returns false when not taken.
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
  if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return false;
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
  if (exponent < -22 || exponent > 22) return false;
  const double exact = static_cast<double>(mantissa);
  const double d = exponent < 0 ? exact / powers_of_ten[-exponent] : exact * powers_of_ten[exponent];
  if (d != 0 && !(d >= 0x1p-126 && d <= 0x1.fffffep127)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1fffffff) == 0x10000000) return false; // halfway between two floats
  const float f = static_cast<float>(d);
  value = negative ? -f : f;
  return true;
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
  const auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(p)); // floor, as p >= 0
  const double fraction = p - static_cast<double>(n);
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
  const std::uint64_t whole = micro / 1000000;
  // Nearly every value written is below 10; its one digit skips the loop,
  // which saves about 8% of the instructions a record costs.
  if (whole < 10) {
    *out++ = static_cast<char>('0' + whole);
  } else {
    out = write_digits(whole, out);
  }
  *out++ = '.';
  return write_six_digits(static_cast<std::uint32_t>(micro % 1000000), out);
}
