// The usual LD value, "d.ddd" with maybe a two-digit exponent, read a word
// at a time: the fast path of parse_padded_ld_value, kept inline so that the
// LD pair loop runs it without a call (16 instructions a record fewer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
#include <emmintrin.h>
#endif

namespace decimal_words {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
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
inline bool round_double_to_float(double d, bool negative, float& value) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1fffffff) == 0x10000000) return false; // halfway between two floats
  const float f = static_cast<float>(d);
  value = negative ? -f : f;
  return true;
}

inline bool round_short_decimal(std::uint64_t mantissa, int exponent, bool negative, float& value) {
  if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
  const double exact = static_cast<double>(mantissa);
  const double d = exponent < 0 ? exact / powers_of_ten[-exponent] : exact * powers_of_ten[exponent];
  if (d != 0 && !(d >= 0x1p-126 && d <= 0x1.fffffep127)) return false;
  return round_double_to_float(d, negative, value);
}

inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline constexpr std::uint64_t zero_digits = 0x3030303030303030u; // "00000000"

// word's first count bytes (count 0 to 8), the rest turned into '0'.
inline std::uint64_t first_bytes(std::uint64_t word, long count) {
  const std::uint64_t kept = count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  return (word & kept) | (zero_digits & ~kept);
}

// Whether all 8 bytes are digits: each has high nibble 3, and still has it
// after adding 6. A byte whose + 6 carries into the next is 0xfa or more and
// fails itself.
inline bool all_digits(std::uint64_t word) {
  constexpr std::uint64_t high = 0xf0f0f0f0f0f0f0f0u;
  return ((word & high) | (((word + 0x0606060606060606u) & high) >> 4)) == 0x3333333333333333u;
}

// The 8 digits of word, the first in the lowest byte, as a number.
inline std::uint64_t eight_digits_value(std::uint64_t word) {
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
inline bool read_plain_decimal_scalar(const char* text, std::size_t length, float& value) {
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

#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
// Bit i set for the places of the digits of "d.ddd" of length n (2 to 16):
// 0 and 2 to n-1.
inline unsigned digit_places(std::size_t n) { return ((1u << n) - 1) & ~2u; }

// Per length n, 0xff in bytes 2 to n-1: what is kept of the decimals.
struct byte_masks {
  alignas(16) unsigned char bytes[17][16];
};
constexpr byte_masks make_decimal_masks() {
  byte_masks masks{};
  for (int n = 0; n <= 16; ++n) {
    for (int i = 2; i < n; ++i) masks.bytes[n][i] = 0xff;
  }
  return masks;
}
inline constexpr byte_masks decimal_masks = make_decimal_masks();

// "d.ddd" with up to 14 decimals, maybe with a two-digit exponent, from one
// 16-byte load: the digit bytes checked in one compare and summed by three
// multiply-adds, which give the mantissa d ddd...d of 15 digits, the
// decimals filled up with zeros to 14. The first step's weights are (1, 0)
// for the whole digit and the point, (10, 1) for each pair of decimals.
inline bool read_plain_decimal_sse2(const char* text, std::size_t length, float& value) {
  if (length < 2 || length > 20) return false;
  const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), _mm_set1_epi8('0'));
  const __m128i nine = _mm_set1_epi8(9);
  const auto digit_bytes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, nine), digits)));
  if (text[1] != '.') return false;
  int exponent = -14;
  std::size_t n = length; // of the "d.ddd" part
  if (length > 16 || (digit_bytes & digit_places(length)) != digit_places(length)) {
    n = length - 4;
    const char* e = text + n;
    if (n < 2 || n > 16 || (digit_bytes & digit_places(n)) != digit_places(n) || (*e != 'e' && *e != 'E') ||
        (e[1] != '-' && e[1] != '+') || !is_digit(e[2]) || !is_digit(e[3])) {
      return false;
    }
    const int written = (e[2] - '0') * 10 + (e[3] - '0');
    exponent += e[1] == '-' ? -written : written;
  }
  const __m128i kept = _mm_and_si128(digits, _mm_load_si128(reinterpret_cast<const __m128i*>(decimal_masks.bytes[n])));
  const __m128i whole = _mm_and_si128(digits, _mm_cvtsi32_si128(0xff));
  const __m128i bytes = _mm_or_si128(kept, whole);
  const __m128i zero = _mm_setzero_si128();
  const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_setr_epi16(1, 0, 10, 1, 10, 1, 10, 1)),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), _mm_set1_epi32(0x0001000a)));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
  const std::uint64_t mantissa = (both & 0xffffffff) * 100000000 + (both >> 32);
  if (exponent != -14) return round_short_decimal(mantissa, exponent, false, value);
  // Without an exponent, round_short_decimal's checks are not needed: the
  // mantissa is below 10^15, an exact double, and the quotient 0 or
  // between 10^-14 and 10, inside the normal float range.
  return round_double_to_float(static_cast<double>(mantissa) / 1e14, false, value);
}
#endif

// The usual LD value; false when text is not of its form.
inline bool read_plain_decimal_words(const char* text, std::size_t length, float& value) {
#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
  return read_plain_decimal_sse2(text, length, value);
#else
  return read_plain_decimal_scalar(text, length, value);
#endif
}

} // namespace decimal_words
