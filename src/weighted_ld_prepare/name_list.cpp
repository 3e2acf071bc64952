/*
 * Joins the first few names of a list into one line of text and ends it with how many were left
 * out.
 */
#include "name_list.h"

#include <algorithm>

#include "conversion_error.h"

std::string capped_list(const std::vector<std::string>& items, std::size_t count) {
  std::string text;
  const std::size_t shown = std::min({items.size(), count, listed_names});
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + items[i];
  // count may be larger than items.size(): two items with a count of 9 give "a, b and 7 more".
  if (count > shown) text += " and " + std::to_string(count - shown) + " more";
  return text;
}

std::string quoted_names(const std::vector<std::string>& names, std::size_t count) {
  std::vector<std::string> quoted_ones;
  for (std::size_t i = 0; i < names.size() && i < listed_names; ++i) {
    quoted_ones.push_back(quoted(names[i].data(), names[i].size()));
  }
  return capped_list(quoted_ones, count);
}
