// Writes the three input files into the working directory:
//   generate_ld_data [--seed N] [--snps N] [--genes N] [--pairs N] [--tricky]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data_generator.h"

// Options are read first, then the three files are opened, and only then is anything written. Exit
// status 2 stands for wrong usage as well as for a file that cannot be opened or closed.
int main(int argc, char** argv) {
  data_options options;
  for (int i = 1; i < argc; ++i) {
    // An option that takes a number matches only if another argument follows. A trailing "--seed"
    // therefore reaches the usage branch instead of reading past the last argument.
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--tricky") == 0) options.tricky = true;
    else if (has_value && std::strcmp(argv[i], "--seed") == 0) options.seed = std::strtoul(argv[++i], nullptr, 10);
    else if (has_value && std::strcmp(argv[i], "--snps") == 0) options.snps = std::atoi(argv[++i]);
    else if (has_value && std::strcmp(argv[i], "--genes") == 0) options.genes = std::atoi(argv[++i]);
    else if (has_value && std::strcmp(argv[i], "--pairs") == 0) options.pairs = std::atol(argv[++i]);
    else {
      std::fprintf(stderr, "usage: generate_ld_data [--seed N] [--snps N] [--genes N] [--pairs N] [--tricky]\n");
      return 2;
    }
  }
  data_generator generator(options);
  const char* names[] = {"chr9_raw_processed.txt", "chr9_gene_processed.txt", "chr9_LD_unweighted.txt"};
  std::FILE* files[3];
  for (int f = 0; f < 3; ++f) {
    files[f] = std::fopen(names[f], "w");
    if (files[f] == nullptr) {
      std::perror(names[f]);
      return 2;
    }
  }
  generator.write_snp_list(files[0]);
  generator.write_gene_list(files[1]);
  generator.write_ld_pairs(files[2]);
  for (std::FILE* file : files) {
    // Buffered text may reach the disk only here, so a full disk can first show up as a failed
    // close.
    if (std::fclose(file) != 0) {
      std::perror("generate_ld_data");
      return 2;
    }
  }
  return 0;
}
