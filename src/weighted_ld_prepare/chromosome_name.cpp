/*
 * Reduces chromosome names to a common code so that they can be compared as text, and lets a
 * filter skip that work while a name repeats.
 */
#include "chromosome_name.h"

#include "lower_case.h"

std::string chromosome_code(std::string_view name) {
  // A bare "chr" is kept, as nothing would be left of it; "chr23" loses the prefix first and then
  // becomes "X".
  if (name.size() > 3 && lower_case(name.substr(0, 3)) == "chr") name.remove_prefix(3);
  std::string code(name);
  for (char& c : code) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (code == "23") return "X";
  if (code == "24") return "Y";
  if (code == "25") return "XY";
  if (code == "26" || code == "M") return "MT";
  return code;
}

bool same_chromosome(std::string_view name, std::string_view chosen) {
  return chromosome_code(name) == chromosome_code(chosen);
}

chromosome_filter::chromosome_filter(std::string_view chosen, bool genes_of_xy)
    : code_(chromosome_code(chosen)), genes_of_xy_(genes_of_xy && code_ == "XY"),
      // No field holds a line end: the memories start with a name none has.
      last_match_("\n"), last_other_("\n") {}

bool chromosome_filter::check(std::string_view name) {
  const std::string code = chromosome_code(name);
  // This works one way only: a chosen XY takes X, but a chosen X does not take XY.
  const bool match = code == code_ || (genes_of_xy_ && code == "X");
  (match ? last_match_ : last_other_).assign(name);
  return match;
}
