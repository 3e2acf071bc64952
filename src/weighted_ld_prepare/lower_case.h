// Names that inputs and options may write in any case: "chr9", "INF",
// "500KB", ".GTF".
#pragma once

#include <string>
#include <string_view>

// text with its ASCII capitals in lower case.
inline std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}
