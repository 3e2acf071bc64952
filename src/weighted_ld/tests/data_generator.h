// Deterministic input files for tests and benchmarks.
//
// realistic: rs-style names at sorted chromosome 9 positions, genes of
//   realistic lengths covering about half the SNPs, LD pairs mostly between
//   nearby SNPs with values of up to eight decimals, some in exponent form.
// tricky: the same, plus everything well-formed input may hold: tabs and runs
//   of separators, CR LF, blank and whitespace-only lines, a last line
//   without its line end, negative coordinates, reversed genes, duplicate
//   names, 19-byte names, bytes above 127, signs, exponents, long mantissas,
//   subnormal and exact-tie LD values.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

struct data_options {
  unsigned seed = 1;
  int snps = 2000;
  int genes = 2000;
  long pairs = 1000;
  bool tricky = false;
};

class data_generator {
public:
  explicit data_generator(const data_options& options);

  void write_snp_list(std::FILE* out);
  void write_gene_list(std::FILE* out);
  void write_ld_pairs(std::FILE* out);

private:
  std::string separator();
  std::string line_end();
  void blank_lines(std::FILE* out);
  std::string ld_value_text();
  int partner_of(int snp);

  data_options options_;
  std::mt19937_64 random_;
  std::vector<std::string> names_;
  std::vector<long> positions_;
};
