// Rewrites LD pairs into weighted, directed LD pairs.
#pragma once

#include <cstdio>

// Streams "name_a name_b ld_value" records into two lines each,
// "name_a name_b value" and "name_b name_a value", where each value is
// weight_reference - (weight of the line's second SNP - ld_value).
// Needs the SNP table loaded and weighted. Throws conversion_error on a bad
// record, a SNP missing from the table, or a failed read or write.
void rewrite_ld_pairs(std::FILE* ld_pair_stream, const char* ld_pair_file_name,
                      std::FILE* weighted_ld_stream, const char* weighted_ld_file_name);
