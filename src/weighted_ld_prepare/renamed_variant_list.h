// weighted_ld_prepare --bim FILE --renamed-bim FILE: the variant list, every
// chromosome, with each variant's ID replaced by its study name
// (variant_names.h), for PLINK to run on (--bim, or --pvar), so that its LD
// table names every variant uniquely. Every other byte of the list is
// copied as it is: the other columns, the separators, the line ends, a
// .pvar's ## lines and header.
#pragma once

#include <string>

struct renamed_counts {
  long long variants = 0;
  int chromosomes = 0;
  long long missing_ids = 0; // ID "."
  long long repeated = 0;    // a name listed more than once on its chromosome, other than "."
  long long to_alias = 0;    // study names that weighted_ld's files will hold as an alias
};

// Reads the list at bim_path (plain, gzip or zstd) and writes it renamed,
// plain, at renamed_path, whole or not at all. One chromosome's lines are
// held at a time: each chromosome's variants must come together, as PLINK
// requires. Throws conversion_error.
renamed_counts write_renamed_variant_list(const std::string& bim_path, const std::string& renamed_path);
