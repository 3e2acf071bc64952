// The usual LD value, "d.ddd" with maybe a two-digit exponent, read a word
// at a time, and values below 10 written as "d.dddddd" from their digits:
// the fast paths of the number reading and writing, kept inline so that the
// LD pair loop runs them without calls.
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

// The usual LD value, "d.ddd" with 1 to 14 decimals and maybe a two-digit
// exponent ("e-05"), as two sums of 8 digits: its value is
// (millionths + below / 10^8) / 10^6 * 10^exponent, exactly.
struct decimal_value {
  std::uint32_t millionths; // the whole digit and the first 6 decimals
  std::uint32_t below;      // the next 8 decimals, filled up with zeros
  int exponent;
};

// Read from the text's first two words: the digits of the front word
// without the point, behind a '0', and the back word, the places past the
// text made '0's.
inline bool read_decimal_scalar(const char* text, std::size_t length, decimal_value& value) {
  if (length < 3 || length > 16) return false;
  const std::uint64_t front = load_word(text);
  if ((front >> 8 & 0xff) != '.') return false;
  value.exponent = 0;
  if (length >= 7) {
    const char* e = text + length - 4;
    if ((*e == 'e' || *e == 'E') && (e[1] == '-' || e[1] == '+') && is_digit(e[2]) && is_digit(e[3])) {
      const int written = (e[2] - '0') * 10 + (e[3] - '0');
      value.exponent = e[1] == '-' ? -written : written;
      length -= 4;
    }
  }
  const auto n = static_cast<long>(length);
  const std::uint64_t high = first_bytes('0' | (front & 0xff) << 8 | (front >> 16) << 16, n);
  const std::uint64_t low = n > 8 ? first_bytes(load_word(text + 8), n - 8) : zero_digits;
  if (!all_digits(high) || !all_digits(low)) return false;
  value.millionths = static_cast<std::uint32_t>(eight_digits_value(high));
  value.below = static_cast<std::uint32_t>(eight_digits_value(low));
  return true;
}

#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
// Per length n of "d.ddd" (up to 16): bit i set for the places of its
// digits, 0 and 2 to n-1; and 0xff in those bytes, what is kept of them.
struct digit_places {
  unsigned bits[17];
  alignas(16) unsigned char bytes[17][16];
};
constexpr digit_places make_digit_places() {
  digit_places places{};
  for (int n = 1; n <= 16; ++n) {
    for (int i = 0; i < n; ++i) {
      if (i == 1) continue;
      places.bits[n] |= 1u << i;
      places.bytes[n][i] = 0xff;
    }
  }
  return places;
}
inline constexpr digit_places digit_places_by_length = make_digit_places();

// The same from one 16-byte load, "d.ddd" of up to 16 bytes and maybe an
// exponent after it: the digit bytes are checked in one compare and summed
// by three multiply-adds. The first step's weights are (1, 0) for the
// whole digit and the point, (10, 1) for each pair of decimals.
inline bool read_decimal_sse2(const char* text, std::size_t length, decimal_value& value) {
  if (length < 3 || length > 20 || text[1] != '.') return false;
  const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), _mm_set1_epi8('0'));
  const __m128i nine = _mm_set1_epi8(9);
  const auto digit_bytes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, nine), digits)));
  const digit_places& places = digit_places_by_length;
  value.exponent = 0;
  std::size_t n = length; // of the "d.ddd" part
  if (length > 16 || (digit_bytes & places.bits[length]) != places.bits[length]) {
    n = length - 4;
    const char* e = text + n;
    if (n < 3 || n > 16 || (digit_bytes & places.bits[n]) != places.bits[n] || (*e != 'e' && *e != 'E') ||
        (e[1] != '-' && e[1] != '+') || !is_digit(e[2]) || !is_digit(e[3])) {
      return false;
    }
    const int written = (e[2] - '0') * 10 + (e[3] - '0');
    value.exponent = e[1] == '-' ? -written : written;
  }
  const __m128i bytes = _mm_and_si128(digits, _mm_load_si128(reinterpret_cast<const __m128i*>(places.bytes[n])));
  const __m128i zero = _mm_setzero_si128();
  const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), _mm_setr_epi16(1, 0, 10, 1, 10, 1, 10, 1)),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), _mm_set1_epi32(0x0001000a)));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  value.millionths = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
  value.below = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
  return true;
}
#endif

inline bool read_decimal(const char* text, std::size_t length, decimal_value& value) {
#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
  return read_decimal_sse2(text, length, value);
#else
  return read_decimal_scalar(text, length, value);
#endif
}

// The usual LD value as a float; false when text is not of its form. The
// mantissa, below 10^15, is an exact double.
inline bool read_plain_decimal_words(const char* text, std::size_t length, float& value) {
  decimal_value decimal;
  return read_decimal(text, length, decimal) &&
         round_short_decimal(std::uint64_t{decimal.millionths} * 100000000 + decimal.below, decimal.exponent - 14, false,
                             value);
}

inline constexpr std::uint64_t powers_of_ten_u64[] = {
    1,          10,          100,          1000,          10000,          100000,          1000000,
    10000000,   100000000,   1000000000,   10000000000,   100000000000,   1000000000000,   10000000000000,
    100000000000000, 1000000000000000, 10000000000000000};

// whole + fraction / power, a power of ten, rounded to a whole number
// below 10^6 when the rounding is clear: the fraction is not within 0.03
// of a half. Kept inline so that a constant power folds.
[[gnu::always_inline]] inline bool round_clearly(std::uint64_t whole, std::uint64_t fraction, std::uint64_t power,
                                                 std::uint32_t& rounded) {
  if (whole >= 1000000 || 100 * fraction - 47 * power <= 6 * power) return false; // 100 * fraction < 10^18
  rounded = static_cast<std::uint32_t>(whole + (100 * fraction > 53 * power));
  return true;
}

// The value in millionths rounded to the nearest, when it is below 1 and
// its part below a millionth is not within 0.03 of a half; false
// otherwise. The LD pair rewrite takes it to shortcut the float reading
// and the double arithmetic; see ld_rewrite.cpp for why that is exact.
inline bool to_micro_units(const decimal_value& value, std::uint32_t& micro) {
  if (value.exponent == 0) return round_clearly(value.millionths, value.below, 100000000, micro);
  // millionths * 10^8 + below, below 10^15, has 8 - exponent places below a millionth.
  const int places = 8 - value.exponent;
  const std::uint64_t mantissa = std::uint64_t{value.millionths} * 100000000 + value.below;
  if (places >= 1 && places <= 16) {
    const std::uint64_t power = powers_of_ten_u64[places];
    return round_clearly(mantissa / power, mantissa % power, power, micro);
  }
  if (places > 16) { // below a tenth of a millionth
    micro = 0;
    return true;
  }
  return false;
}

// The 8 decimal digits of n < 10^8 as text, the first in the lowest byte
// (little-endian): each step splits every lane of the word into two lanes of
// half the width, by multiplications that cannot carry from lane to lane.
inline std::uint64_t eight_digits_text(std::uint64_t n) {
  std::uint64_t x = n / 10000 | (n % 10000) << 32;                       // 2 lanes of 4 digits
  const std::uint64_t hundreds = (x * 5243 >> 19) & 0x0000007f0000007fu; // x / 100, for x < 43699
  x = hundreds | (x - hundreds * 100) << 16;                               // 4 lanes of 2 digits
  const std::uint64_t tens = (x * 103 >> 10) & 0x000f000f000f000fu;      // x / 10, for x < 179
  x = tens | (x - tens * 10) << 8;                                         // 8 lanes of 1 digit
  return x | zero_digits;
}

// micro millionths, below 10^7, written as "d.dddddd", 8 bytes: micro's 8
// digits are '0', the whole digit and the six decimals, so the whole digit
// moved into the '0's place and the point into its own gives the text.
inline char* write_micro_units(std::uint64_t micro, char* out) {
  const std::uint64_t digits = eight_digits_text(micro);
  const std::uint64_t text = (digits >> 8 & 0xff) | std::uint64_t{'.'} << 8 | (digits & ~std::uint64_t{0xffff});
  std::memcpy(out, &text, sizeof text);
  return out + sizeof text;
}

// The texts of write_micro_units_below_2: "u.ddd" for every thousandth
// from 0.000 to 1.999, and "ddd" for 0 to 999.
struct fixed6_text_tables {
  std::uint64_t thousandths[2000];
  std::uint32_t three_digits[1000];
};
constexpr fixed6_text_tables make_fixed6_text_tables() {
  fixed6_text_tables tables{};
  for (std::uint32_t n = 0; n < 2000; ++n) {
    const std::uint64_t chars[5] = {'0' + n / 1000, '.', '0' + n / 100 % 10, '0' + n / 10 % 10, '0' + n % 10};
    for (int i = 0; i < 5; ++i) tables.thousandths[n] |= chars[i] << (8 * i);
  }
  for (std::uint32_t n = 0; n < 1000; ++n) {
    tables.three_digits[n] = ('0' + n / 100) | ('0' + n / 10 % 10) << 8 | ('0' + n % 10) << 16;
  }
  return tables;
}
inline constexpr fixed6_text_tables fixed6_texts = make_fixed6_text_tables();

// The text "u.dddddd" of micro millionths below 2 * 10^6, as a word, from
// two table entries.
inline std::uint64_t millionths_text(std::uint32_t micro) {
  return fixed6_texts.thousandths[micro / 1000] | std::uint64_t{fixed6_texts.three_digits[micro % 1000]} << 40;
}

// "0.dddddd" plus one millionth, the last decimal's carry run through the
// others by adding 0xc6 to each (so that only a digit above '9' carries)
// on the byte-swapped word; false when it would carry into the whole
// digit, at "0.999999".
inline bool add_one_millionth(std::uint64_t& text) {
  constexpr std::uint64_t decimal_tops = 0x0000808080808080u; // the six decimals, last first
  std::uint64_t sum = __builtin_bswap64(text) + 0x0000c6c6c6c6c6c7u;
  if ((sum >> 48 & 0xff) != '.') return false;
  const std::uint64_t kept = sum & decimal_tops; // the decimals that did not carry over
  sum -= (kept >> 7) * 0xc6;
  sum |= ((kept ^ decimal_tops) >> 7) * '0'; // the ones that did are 0
  text = __builtin_bswap64(sum);
  return true;
}

// "u.dddddd" plus 0.4, for a whole digit u of '0' or '1': four added to the
// first decimal, which carries into the whole digit from '6' on.
inline std::uint64_t add_four_tenths(std::uint64_t text) {
  const bool carries = (text >> 16 & 0xff) >= '6';
  return text + (std::uint64_t{4} << 16) - (carries ? (std::uint64_t{10} << 16) - 1 : 0);
}

// Per text length n up to 16, the masks of its bytes in its first and its
// second word.
struct text_word_masks {
  std::uint64_t front[17];
  std::uint64_t back[17];
};
constexpr text_word_masks make_text_word_masks() {
  text_word_masks masks{};
  for (int n = 0; n <= 16; ++n) {
    for (int i = 0; i < n; ++i) (i < 8 ? masks.front[n] : masks.back[n]) |= std::uint64_t{0xff} << (8 * (i % 8));
  }
  return masks;
}
inline constexpr text_word_masks text_masks = make_text_word_masks();

// "0.ddd" with 1 to 14 decimals, rounded to six decimals as the text
// "0.dddddd", when the rounding is clear as to_micro_units has it: the
// decimals past the sixth, read to two, are not from 47 to 52 (a part
// below a millionth not within 0.03 of a half). false otherwise. The
// usual LD value's fast path: its rounding is its first 8 bytes, filled
// up with '0's, or one millionth more; no number is made of it.
//
// The text's two words are taken as offsets from '0', 0 past the text, so
// that a digit is a byte below 10: a byte's + 0x76 reaches 0x80 exactly when
// it is 10 or more, and no byte carries into the next.
inline bool round_fraction_text(const char* text, std::size_t length, std::uint64_t& rounded) {
  if (length - 3 > 13) return false; // 3 to 16 bytes
  const std::uint64_t front = (load_word(text) ^ zero_digits) & text_masks.front[length];
  const std::uint64_t back = (load_word(text + 8) ^ zero_digits) & text_masks.back[length];
  constexpr std::uint64_t point = std::uint64_t{'.' ^ '0'} << 8;
  constexpr std::uint64_t tops = 0x8080808080808080u;
  const std::uint64_t digits = front ^ point;
  if ((front & 0xffff) != point || ((digits + 0x7676767676767676u) | digits | (back + 0x7676767676767676u) | back) & tops) {
    return false;
  }
  const std::uint64_t below = (back & 0xff) * 10 + (back >> 8 & 0xff); // two decimals past the sixth
  if (below - 47 <= 52 - 47) return false;
  rounded = front ^ zero_digits;
  return below < 47 || add_one_millionth(rounded);
}

} // namespace decimal_words
