// Checks text from the inputs as weighted_ld will read it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What is wrong with text as a position (what: "gene start", ...), or ""
// when it reads as a signed 32-bit integer, which is then left in value.
std::string position_problem(std::string_view text, const char* what, std::int32_t& value);

// Whether a name starts with the bytes of a UTF-8 byte-order mark, which
// weighted_ld skips at the start of a file.
inline bool starts_with_byte_order_mark(std::string_view name) { return name.substr(0, 3) == "\xef\xbb\xbf"; }

// What is wrong with such a name (what: "SNP name", "gene_id", ...).
std::string byte_order_mark_problem(std::string_view name, const char* what);
