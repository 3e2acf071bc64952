// The files weighted_ld reads and writes in its working directory, and how
// much its tables hold: what weighted_ld_prepare writes for it.
#pragma once

constexpr const char* snp_list_file_name = "chr9_raw_processed.txt";
constexpr const char* ld_pair_file_name = "chr9_LD_unweighted.txt";
constexpr const char* gene_list_file_name = "chr9_gene_processed.txt";
constexpr const char* weighted_ld_file_name = "chr9_LD_processed.txt";
// Beside them, not read by weighted_ld: "ALIAS<TAB>NAME" for each SNP of the
// set whose name its table cannot hold, written as the alias.
constexpr const char* snp_names_file_name = "chr9_snp_names.txt";

constexpr int max_snps = 2000;
// Every annotated gene of any human chromosome fits, with room to spare.
constexpr int max_genes = 100000;
// A SNP name slot: at most 19 bytes and the terminator.
constexpr int snp_name_size = 20;
