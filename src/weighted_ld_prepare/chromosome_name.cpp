#include "chromosome_name.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view without_chr(std::string_view name) {
  return name.size() > 3 && same_letters(name.substr(0, 3), "chr") ? name.substr(3) : name;
}

} // namespace

bool same_chromosome(std::string_view name, std::string_view chosen) {
  return same_letters(without_chr(name), without_chr(chosen));
}
