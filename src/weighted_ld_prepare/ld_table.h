// PLINK 1.9's table of pairwise LD (the .ld of --r2 or --r), turned into
// weighted_ld's LD pair list.
#pragma once

#include <string_view>

#include "block_writer.h"
#include "kept_snps.h"
#include "record_reader.h"

struct ld_pair_counts {
  long long kept = 0;
  long long other_chromosome = 0; // a SNP of the pair is on another chromosome
  long long not_finite = 0;       // the value is nan or inf
};

// Reads the table, whose columns are found by the header's names, and writes
// "SNP_A SNP_B VALUE" for every pair with both SNPs on the chromosome and a
// finite value, the value's text unchanged. Adds the pairs' SNPs to snps.
// Throws conversion_error on bad input.
ld_pair_counts copy_ld_pairs(byte_source& ld, const char* ld_name, std::string_view chromosome,
                             block_writer& out, kept_snps& snps);
