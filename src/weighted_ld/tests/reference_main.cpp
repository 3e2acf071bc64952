// The reference model as a program over the fixed files of the working
// directory, for comparisons and benchmarks.
#include <cstdio>

#include "reference_model.h"

int main() {
  std::FILE* snp_list = std::fopen("chr9_raw_processed.txt", "r");
  std::FILE* ld_pairs = std::fopen("chr9_LD_unweighted.txt", "r");
  std::FILE* gene_list = std::fopen("chr9_gene_processed.txt", "r");
  std::FILE* weighted_ld = std::fopen("chr9_LD_processed.txt", "w");
  if (!snp_list || !ld_pairs || !gene_list || !weighted_ld) {
    std::fprintf(stderr, "reference: cannot open the files\n");
    return 2;
  }
  const int result = reference_convert(snp_list, ld_pairs, gene_list, weighted_ld);
  std::fclose(snp_list);
  std::fclose(ld_pairs);
  std::fclose(gene_list);
  if (std::fclose(weighted_ld) != 0 || result != 0) {
    std::fprintf(stderr, "reference: input not well formed or output failed\n");
    return 1;
  }
  return 0;
}
