// The files weighted_ld reads and writes in its working directory, and how
// much its tables hold: what weighted_ld_prepare writes for it.
#pragma once

#include <string_view>

constexpr const char* snp_list_file_name = "chr9_raw_processed.txt";
constexpr const char* ld_pair_file_name = "chr9_LD_unweighted.txt";
constexpr const char* gene_list_file_name = "chr9_gene_processed.txt";
constexpr const char* weighted_ld_file_name = "chr9_LD_processed.txt";
// Beside them, not read by weighted_ld: "ALIAS<TAB>NAME" for each SNP of the
// set whose name its table cannot hold, written as the alias.
constexpr const char* snp_names_file_name = "chr9_snp_names.txt";
// Whether a name of the set is an alias (@POSITION or @POSITION.K). Every
// name that starts with '@' is one: weighted_ld_prepare aliases a study
// name that starts so, and a reader refuses a set whose alias table lacks
// one.
constexpr bool looks_like_alias(std::string_view name) { return !name.empty() && name.front() == '@'; }
// In a weighted_ld_prepare --split directory, beside its parts part-0001/,
// part-0002/, ...: how many parts the run wrote, one line of decimal digits
// ("3\n"), so that a reader finds a part lost from the end. The Python
// commands mirror it as set_folder.PART_COUNT.
constexpr const char* part_count_file_name = "part_count.txt";

constexpr int max_snps = 2000;
// Every annotated gene of any human chromosome fits, with room to spare.
constexpr int max_genes = 100000;
// A SNP name slot: at most 19 bytes and the terminator.
constexpr int snp_name_size = 20;
