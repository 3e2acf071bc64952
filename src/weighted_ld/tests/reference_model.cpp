/*
 * Loads the SNP list and the gene list into vectors, gives each SNP a weight of 0.4 or 0.8, then
 * streams the LD pairs and writes two lines for each. The lists must be read before the pairs,
 * since a pair is resolved by name to an index into the weights. Both readers and the pair loop
 * share the same static scratch buffers, so a token lasts only until the next record is read.
 */
#include "reference_model.h"

#include <cstring>

namespace {

// Scratch buffers are wider than any test input, so that an overlong token
// shows up as a difference, never as an overrun.
constexpr int token_size = 1 << 20;
// Static because three buffers of 1 MiB each could overflow the stack.
char name[token_size], other[token_size], third[token_size];

} // namespace

bool reference_read_snp_list(std::FILE* snp_list, std::vector<reference_snp>& snps) {
  while (!std::feof(snp_list)) {
    long position = 0;
    // The line end in the pattern skips all following whitespace, blank lines included, so the end
    // of the file is noticed right after the last record.
    const int got = std::fscanf(snp_list, "%s %ld %s\n", name, &position, third);
    // Reached for an empty or whitespace-only file, which counts as zero records and not as an
    // error.
    if (got == EOF) break;
    if (got != 3) return false;
    snps.push_back({name, position});
  }
  return true;
}

bool reference_read_gene_list(std::FILE* gene_list, std::vector<std::pair<long, long>>& genes) {
  while (!std::feof(gene_list)) {
    long start = 0, end = 0;
    const int got = std::fscanf(gene_list, "%s %s %s %ld %ld\n", name, other, third, &start, &end);
    if (got == EOF) break;
    if (got != 5) return false;
    genes.emplace_back(start, end);
  }
  return true;
}

int reference_convert(std::FILE* snp_list, std::FILE* ld_pairs, std::FILE* gene_list,
                      std::FILE* weighted_ld) {
  std::vector<reference_snp> snps;
  std::vector<std::pair<long, long>> genes;
  if (!reference_read_snp_list(snp_list, snps) || !reference_read_gene_list(gene_list, genes)) {
    return -1;
  }

  std::vector<double> weights;
  for (const reference_snp& s : snps) {
    double weight = 0.4;
    for (const auto& gene : genes) {
      // Both ends belong to the gene: position 150 in a gene from 150 to 250 gets 0.8. Overlapping
      // genes do not add up.
      if (s.position >= gene.first && s.position <= gene.second) weight = 0.8;
    }
    weights.push_back(weight);
  }

  auto find = [&](const char* wanted) -> long {
    // Scanning from the front makes the first of several SNPs with the same name win.
    for (std::size_t s = 0; s < snps.size(); ++s) {
      if (std::strcmp(snps[s].name.c_str(), wanted) == 0) return static_cast<long>(s);
    }
    return -1;
  };
  while (!std::feof(ld_pairs)) {
    float ld_value = 0;
    const int got = std::fscanf(ld_pairs, "%s %s %f\n", name, other, &ld_value);
    if (got == EOF) break;
    if (got != 3) return -1;
    const long a = find(name);
    const long b = find(other);
    if (a < 0 || b < 0) return -1;
    // The value is read as a float, but the subtraction is in double. Regrouping it could change
    // the last printed digit.
    std::fprintf(weighted_ld, "%s %s %f\n", name, other, 0.8 - (weights[b] - ld_value));
    std::fprintf(weighted_ld, "%s %s %f\n", other, name, 0.8 - (weights[a] - ld_value));
  }
  return 0;
}
