// Conversions between number text and values, exactly as the C library's
// "%ld" and "%f" read them and "%f" writes a double.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "decimal_words.h"

// Longest text format_fixed6 writes ("-" and 309 integer digits, the point
// and six decimals, with room to spare).
constexpr std::size_t max_fixed6_length = 320;

// Every value written must come from double operations that each round once,
// to double. The x87 unit computes in extended precision and rounds twice,
// which changes some sixth decimals: on 32-bit x86, build with SSE2
// arithmetic (-msse2 -mfpmath=sse).
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "floating-point expressions must be evaluated in their own type (FLT_EVAL_METHOD 0)"
#endif

enum class number_status { ok, not_a_number, out_of_range };

// A decimal integer with an optional sign ("+" or "-") and nothing else.
number_status parse_position(const char* text, std::size_t length, std::int32_t& value);

// A decimal floating-point number with optional sign, fraction and exponent,
// correctly rounded to single precision as "%f" reads it into a float.
// Infinities, NaN and hexadecimal forms are not numbers here; a value beyond
// the float range is out_of_range.
number_status parse_ld_value(const char* text, std::size_t length, float& value);

// The same reading, for a text whose first 16 bytes may be read even past
// its end (as a record_reader field's): the usual form, a digit, the point
// and up to 14 decimals, is read a word at a time.
inline number_status parse_padded_ld_value(const char* text, std::size_t length, float& value) {
  if (decimal_words::read_plain_decimal_words(text, length, value)) return number_status::ok;
  return parse_ld_value(text, length, value);
}

// Writes value as printf's "%f" does: fixed point, six decimals, correctly
// rounded with ties to even, a '-' on negative values (even those that round
// to zero). Returns the end of the text written; no terminator.
char* format_fixed6(double value, char* out);
