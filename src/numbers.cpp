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

// The 8 decimal digits of n < 10^8 as text, the first in the lowest byte
// (little-endian): each step splits every lane of the word into two lanes of
// half the width, by multiplications that cannot carry from lane to lane.
std::uint64_t eight_digits_text(std::uint64_t n) {
  std::uint64_t x = n / 10000 | (n % 10000) << 32;                  // 2 lanes of 4 digits
  const std::uint64_t hundreds = (x * 5243 >> 19) & 0x0000007f0000007fu; // x / 100, for x < 43699
  x = hundreds | (x - hundreds * 100) << 16;                          // 4 lanes of 2 digits
  const std::uint64_t tens = (x * 103 >> 10) & 0x000f000f000f000fu;     // x / 10, for x < 179
  x = tens | (x - tens * 10) << 8;                                    // 8 lanes of 1 digit
  return x | 0x3030303030303030u;
}

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// mantissa * 10^exponent, for a mantissa of at most 2^53 and a power of ten
// up to 22, rounded to float. Both are exact doubles, so one division or
// multiplication rounds the exact value to a double d correctly. Rounding d
// on to a float is then correct too, unless d sits exactly halfway between
// two floats, which may be where the rounding to double moved it; that
// case, subnormal floats and every other value are left to the general
// reading. Returns false when not taken.
//
// round_double_to_float is that last step, for a d known to be 0 or in the
// normal float range.
bool round_double_to_float(double d, bool negative, float& value) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1fffffff) == 0x10000000) return false; // halfway between two floats
  const float f = static_cast<float>(d);
  value = negative ? -f : f;
  return true;
}

bool round_short_decimal(std::uint64_t mantissa, int exponent, bool negative, float& value) {
  if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
  const double exact = static_cast<double>(mantissa);
  const double d = exponent < 0 ? exact / powers_of_ten[-exponent] : exact * powers_of_ten[exponent];
  if (d != 0 && !(d >= 0x1p-126 && d <= 0x1.fffffep127)) return false;
  return round_double_to_float(d, negative, value);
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

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

constexpr std::uint64_t zero_digits = 0x3030303030303030u; // "00000000"

// word's first count bytes (count 0 to 8), the rest turned into '0'.
std::uint64_t first_bytes(std::uint64_t word, long count) {
  const std::uint64_t kept = count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  return (word & kept) | (zero_digits & ~kept);
}

// Whether all 8 bytes are digits: each has high nibble 3, and still has it
// after adding 6. A byte whose + 6 carries into the next is 0xfa or more and
// fails itself.
bool all_digits(std::uint64_t word) {
  constexpr std::uint64_t high = 0xf0f0f0f0f0f0f0f0u;
  return ((word & high) | (((word + 0x0606060606060606u) & high) >> 4)) == 0x3333333333333333u;
}

// The 8 digits of word, the first in the lowest byte, as a number.
std::uint64_t eight_digits_value(std::uint64_t word) {
  word -= zero_digits;
  word = word * 10 + (word >> 8); // pairs
  constexpr std::uint64_t pair_mask = 0x000000ff000000ffu;
  return ((word & pair_mask) * 0x000f424000000064u + (word >> 16 & pair_mask) * 0x0000271000000001u) >> 32;
}

// "d.ddd", one digit, the point and 1 to 14 decimals (the m digits of the
// mantissa), and maybe a two-digit exponent ("e-05"), read from the text's
// first two words. The digits are gathered into two words of 8 with the
// point taken out; the places past them are made '0's, which multiplies the
// mantissa by a power of ten that the exponent takes back: mantissa *
// 10^exponent is the text's exact value, and round_short_decimal rounds it
// as it would the text's own digits.
bool read_plain_decimal_words(const char* text, std::size_t length, float& value) {
  if (length < 3 || length > 16) return false;
  const std::uint64_t front = load_word(text);
  const std::uint64_t back = load_word(text + 8);
  if ((front >> 8 & 0xff) != '.') return false;
  int exponent = 0;
  bool has_exponent = false;
  if (length >= 7) {
    const char* e = text + length - 4;
    if ((*e == 'e' || *e == 'E') && (e[1] == '-' || e[1] == '+') && is_digit(e[2]) && is_digit(e[3])) {
      const int written = (e[2] - '0') * 10 + (e[3] - '0');
      exponent = e[1] == '-' ? -written : written;
      length -= 4;
      has_exponent = true;
    }
  }
  const long m = static_cast<long>(length) - 1;
  const std::uint64_t high = first_bytes((front & 0xff) | (front >> 16 << 8) | (back << 56), m);
  std::uint64_t mantissa;
  int places; // of the mantissa's digits after the point
  if (m <= 8) {
    if (!all_digits(high)) return false;
    mantissa = eight_digits_value(high);
    places = 7;
  } else {
    const std::uint64_t low = first_bytes(back >> 8, m - 8);
    if (!all_digits(high) || !all_digits(low)) return false;
    mantissa = eight_digits_value(high) * 100000000 + eight_digits_value(low);
    places = 15;
  }
  if (has_exponent) return round_short_decimal(mantissa, exponent - places, false, value);
  // Without an exponent, round_short_decimal's checks are not needed: the
  // mantissa is below 10^8, or a multiple of 10 (low's last digit is a
  // made '0') below 10^16, an even number below 2^54; either way an exact
  // double. The quotient is 0 or between 10^-14 and 10, inside the normal
  // float range.
  return round_double_to_float(static_cast<double>(mantissa) / powers_of_ten[places], false, value);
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

number_status parse_padded_ld_value(const char* text, std::size_t length, float& value) {
  if (read_plain_decimal_words(text, length, value)) return number_status::ok;
  return parse_ld_value(text, length, value);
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
