// The reference model: the conversion written as a plain reading of the
// record patterns with the C library's formatted stream functions, a linear
// name scan and fprintf. Only for well-formed input, where the program must
// agree with it byte for byte.
#pragma once

#include <cstdio>

// Returns 0, or -1 when the input is not well formed (a record with fields
// missing, or an LD pair naming a SNP that is not listed).
int reference_convert(std::FILE* snp_list, std::FILE* ld_pairs, std::FILE* gene_list,
                      std::FILE* weighted_ld);
