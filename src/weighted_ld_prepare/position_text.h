// Checks a position's text as weighted_ld will read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What is wrong with text as a position (what: "gene start", ...), or ""
// when it reads as a signed 32-bit integer, which is then left in value.
std::string position_problem(std::string_view text, const char* what, std::int32_t& value);
