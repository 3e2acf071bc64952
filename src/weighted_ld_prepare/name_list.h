// Lists of names from the inputs in one-line messages (the chromosomes or
// features a file held, the genes a name matches): only the first few,
// each quoted, so that a blank at its end or a control byte in it shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How many names a message lists at most.
constexpr std::size_t listed_names = 5;

// "a, b, c and 7 more": the first listed_names items as they are, then how
// many more of count (the number of all items) there are.
std::string capped_list(const std::vector<std::string>& items, std::size_t count);

// The same with each name quoted and escaped as quoted() does: "'a', 'b'".
std::string quoted_names(const std::vector<std::string>& names, std::size_t count);
