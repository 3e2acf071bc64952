// The reference model: the conversion written as a plain reading of the
// record patterns with the C library's formatted stream functions, a linear
// name scan and fprintf. Only for well-formed input, where the program must
// agree with it byte for byte.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct reference_snp {
  std::string name;
  long position;
};

// Each returns false when a record does not convert whole.
bool reference_read_snp_list(std::FILE* snp_list, std::vector<reference_snp>& snps);
bool reference_read_gene_list(std::FILE* gene_list, std::vector<std::pair<long, long>>& genes);

// Returns 0, or -1 when the input is not well formed (a record with fields
// missing, or an LD pair naming a SNP that is not listed).
int reference_convert(std::FILE* snp_list, std::FILE* ld_pairs, std::FILE* gene_list,
                      std::FILE* weighted_ld);
