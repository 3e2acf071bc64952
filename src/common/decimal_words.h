// The usual LD value, "d.ddd" with up to 14 decimals and maybe a two-digit
// exponent, read a word at a time: rounded to six decimals straight from
// its digits, or read as a float. The fast paths of the LD pair rewrite and
// of the number reading, kept inline so that the loop runs them without
// calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace decimal_words {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline constexpr std::uint64_t zero_digits = 0x3030303030303030u; // "00000000"

// The text is read as offsets from '0': a digit's byte is its value, and
// the point's is '.' ^ '0'.
inline constexpr std::uint64_t point_offset = std::uint64_t{'.' ^ '0'} << 8;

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

// The "d.ddd" part of a text, n bytes of at most 16, as offsets from '0':
// its first and second word, with 0 past the part.
struct digit_words {
  std::uint64_t front;
  std::uint64_t back;
};
inline digit_words read_digit_words(const char* text, std::size_t n) {
  return {(load_word(text) ^ zero_digits) & text_masks.front[n], (load_word(text + 8) ^ zero_digits) & text_masks.back[n]};
}

// Whether the words, with a point as their second byte, hold digits in
// all other bytes. A digit's byte is below 10, and a byte's + 0x76 reaches
// 0x80 exactly when it is 10 or more, without a carry into the next byte.
inline bool are_digits_but_point(const digit_words& words) {
  const std::uint64_t front = words.front ^ point_offset;
  return (((front + 0x7676767676767676u) | front | (words.back + 0x7676767676767676u) | words.back) &
          0x8080808080808080u) == 0;
}

// An exponent of two digits with its sign, "e-05", "E+12" and the like, as
// the text's last 4 bytes: the sign, '-' or '+', and the digits' value;
// false when they are not of that form.
inline bool read_exponent(const char* text, std::size_t length, char& sign, int& written) {
  std::uint32_t e;
  std::memcpy(&e, text + length - 4, sizeof e);
  const std::uint32_t digits = (e >> 16) ^ 0x3030;
  if ((e & 0xdf) != 'E' || ((digits + 0x7676) | digits) & 0x8080) return false; // 'e' as 'E'
  sign = static_cast<char>(e >> 8);
  written = static_cast<int>((digits & 0xff) * 10 + (digits >> 8));
  return sign == '-' || sign == '+';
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
// first decimal, which carries into the whole digit from '6' on; what is
// added, by first decimal, comes from a table.
struct four_tenths_table {
  std::uint64_t by_first_decimal[10];
};
constexpr four_tenths_table make_four_tenths_table() {
  four_tenths_table table{};
  constexpr std::uint64_t four = std::uint64_t{4} << 16;
  for (int d = 0; d < 10; ++d) table.by_first_decimal[d] = d < 6 ? four : four - (std::uint64_t{10} << 16) + 1;
  return table;
}
inline constexpr four_tenths_table four_tenths = make_four_tenths_table();
inline std::uint64_t add_four_tenths(std::uint64_t text) {
  return text + four_tenths.by_first_decimal[(text >> 16 & 0xff) - '0'];
}

// The rounding to six decimals of a value below 1, when it is clear: the
// two decimals past the sixth are not from 47 to 52, so that the value's
// part below a millionth is not within 0.03 of a half. six is the text
// "0.dddddd" of the first six as offsets from '0', below the next two as a
// word with the first in its low byte; the rounding is that text, or one
// millionth more.
inline bool round_six_decimals(std::uint64_t six, std::uint64_t below, std::uint64_t& rounded) {
  // The two digits as first * 256 + second, which orders them as numbers.
  const std::uint32_t two = __builtin_bswap16(static_cast<std::uint16_t>(below));
  if (two - 0x0407 <= 0x0502 - 0x0407) return false;
  rounded = six ^ zero_digits;
  return two < 0x0407 || add_one_millionth(rounded);
}

// The usual LD value's fast path: "0.ddd" with 1 to 14 decimals rounded to
// six decimals as the text "0.dddddd", when round_six_decimals can; false
// otherwise. No number is made of it: its first 8 bytes are the text.
inline bool round_fraction_text(const char* text, std::size_t length, std::uint64_t& rounded) {
  if (length - 3 > 13) return false; // 3 to 16 bytes
  const digit_words words = read_digit_words(text, length);
  if ((words.front & 0xffff) != point_offset || !are_digits_but_point(words)) return false; // "0." first
  return round_six_decimals(words.front, words.back, rounded);
}

// The same for "d.ddd" with a negative exponent ("3.76171e-05"), of 20
// bytes at most: its digits, moved by the exponent, are the decimals.
inline bool round_scaled_fraction_text(const char* text, std::size_t length, std::uint64_t& rounded) {
  char sign;
  int exponent; // the value is d.ddd / 10^exponent
  if (length - 7 > 13 || !read_exponent(text, length, sign, exponent) || sign != '-' || exponent == 0) return false;
  const digit_words words = read_digit_words(text, length - 4);
  if ((words.front & 0xff00) != point_offset || !are_digits_but_point(words)) return false;
  const std::uint64_t digits = (words.front & 0xff) | (words.front >> 16) << 8 | words.back << 56; // without the point
  const std::uint64_t decimals = exponent <= 8 ? digits << (8 * (exponent - 1)) : 0;
  return round_six_decimals(point_offset | decimals << 16, decimals >> 48, rounded);
}

// The 8 digits of a word of offsets from '0', the first in the lowest
// byte, as a number.
inline std::uint64_t eight_digits_value(std::uint64_t word) {
  word = word * 10 + (word >> 8); // pairs
  constexpr std::uint64_t pair_mask = 0x000000ff000000ffu;
  return ((word & pair_mask) * 0x000f424000000064u + (word >> 16 & pair_mask) * 0x0000271000000001u) >> 32;
}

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
inline bool round_short_decimal(std::uint64_t mantissa, int exponent, bool negative, float& value) {
  if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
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

// The usual LD value, "d.ddd" with up to 14 decimals and maybe a two-digit
// exponent, as a float; false when text is not of that form. Its digits
// make a mantissa below 10^15, an exact double, with 14 places.
inline bool read_plain_decimal_words(const char* text, std::size_t length, float& value) {
  int exponent = 0;
  std::size_t n = length;
  if (length >= 7 && (text[length - 4] | 0x20) == 'e') {
    char sign;
    if (!read_exponent(text, length, sign, exponent)) return false;
    if (sign == '-') exponent = -exponent;
    n -= 4;
  }
  if (n - 3 > 13) return false; // 3 to 16 bytes
  const digit_words words = read_digit_words(text, n);
  if ((words.front & 0xff00) != point_offset || !are_digits_but_point(words)) return false;
  const std::uint64_t millionths = eight_digits_value((words.front & 0xff) << 8 | (words.front >> 16) << 16);
  const std::uint64_t mantissa = millionths * 100000000 + eight_digits_value(words.back);
  return round_short_decimal(mantissa, exponent - 14, false, value);
}

} // namespace decimal_words
