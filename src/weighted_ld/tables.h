// The two in-memory tables of the conversion and their loaders.
#pragma once

#include <cstdint>
#include <cstdio>

#include "weighted_ld_files.h"

// Parallel columns indexed by the SNP's 0-based order in the SNP list file.
// Slots at snp_count and above stay all zeros.
struct snp_columns {
  char snp_name[max_snps][snp_name_size];
  std::int32_t snp_position[max_snps];
  double snp_weight[max_snps];
  int snp_count;
};

// Parallel columns indexed by the gene's order in the gene list file;
// both bounds are inclusive.
struct gene_columns {
  std::int32_t gene_start[max_genes];
  std::int32_t gene_end[max_genes];
  int gene_count;
};

extern snp_columns snp_table;
extern gene_columns gene_table;

// Read a whole SNP list ("name position third-field" per line) into
// snp_table; snp_weight stays zero. file_name is used in error messages.
// Throws conversion_error on bad input or a read error.
void load_snp_table(std::FILE* stream, const char* file_name);

// Read a whole gene list ("text text text start end" per line) into
// gene_table. Throws conversion_error on bad input or a read error.
void load_gene_table(std::FILE* stream, const char* file_name);
