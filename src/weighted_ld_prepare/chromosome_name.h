// Chromosome names as the inputs write them: "9", "chr9" and "CHR9" name
// the same chromosome.
#pragma once

#include <string_view>

// True when name is the chosen chromosome, with or without a leading "chr"
// in any case on either side.
bool same_chromosome(std::string_view name, std::string_view chosen);
