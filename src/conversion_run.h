// The whole conversion: fixed files in the working directory, phases in order.
#pragma once

constexpr const char* snp_list_file_name = "chr9_raw_processed.txt";
constexpr const char* ld_pair_file_name = "chr9_LD_unweighted.txt";
constexpr const char* gene_list_file_name = "chr9_gene_processed.txt";
constexpr const char* weighted_ld_file_name = "chr9_LD_processed.txt";

// Converts the files of the working directory and returns the exit status.
// Silent on success; on failure prints one line on stderr and leaves the
// weighted LD file empty (or untouched, when an input could not be opened).
int run_conversion();
