// PLINK's table of pairwise LD (PLINK 1.9's .ld of --r2 or --r, PLINK 2's
// .vcor of --r2-unphased and its kin): the pairs of one chromosome, streamed
// to whatever writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bim_table.h"
#include "record_reader.h"

// Which pairs are kept, besides those on the chromosome with a finite value.
struct pair_filter {
  std::string chromosome;
  std::string value_column; // the value column's name; "" for R2, else R
  bool has_region = false;  // both SNPs' .bim positions in [region_start, region_end]
  std::int32_t region_start = 0, region_end = 0;
  bool has_min_value = false; // the value at least min_value
  double min_value = 0;
};

struct ld_pair_counts {
  long long kept = 0;
  long long other_chromosome = 0; // a SNP of the pair is on another chromosome
  long long not_finite = 0;       // the value is nan or inf
  long long outside_region = 0;   // a SNP of the pair lies outside the region
  long long below_min_value = 0;  // the value is below the minimum
  long long negative = 0;         // kept pairs whose value is below 0
  std::string value_column;       // the name of the column read
  // The pairs on other chromosomes by the first other chromosome of each,
  // for the first few chromosomes.
  std::vector<std::pair<std::string, long long>> other_chromosomes;
};

// A kept pair: the .bim indexes of its SNPs and their names in weighted_ld's
// files (bim_table::set_name), the value's text unchanged.
struct kept_pair {
  int snp_a, snp_b;
  std::string_view name_a, name_b, value;
  std::int64_t line; // in the LD table
};

class kept_pair_sink {
public:
  // Throws conversion_error when the pair cannot be written.
  virtual void add(const kept_pair& pair) = 0;

protected:
  ~kept_pair_sink() = default;
};

// Reads the table, whose columns are found by the header's names, and hands
// every kept pair to sink, in table order. A SNP is found by its study
// name, or, by an ID that the .bim lists for several variants (or "."),
// at the table's position. Throws conversion_error on bad input and on a
// kept pair's SNP that the .bim lacks or that stays ambiguous.
ld_pair_counts read_ld_pairs(byte_source& ld, const char* ld_name, const pair_filter& filter,
                             const bim_table& bim, const char* bim_name, kept_pair_sink& sink);
