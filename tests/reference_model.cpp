/*
 * Computes the weighted LD output in the plainest way, as a yardstick to compare results with. It
 * loads all SNPs and genes, weighs each SNP, then streams the pairs and writes two lines for each.
 * Any malformed record or unknown SNP returns -1, and lines already written stay in the output.
 * The streams remain open for the caller.
 */
#include "reference_model.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Scratch buffers are wide, so that an overlong token in a test input shows
// up as a difference, never as an overrun.
constexpr int token_size = 4096;

struct snp {
  std::string name;
  long position;
  double weight;
};

} // namespace

int reference_convert(std::FILE* snp_list, std::FILE* ld_pairs, std::FILE* gene_list,
                      std::FILE* weighted_ld) {
  static char name[token_size], other[token_size], third[token_size];
  std::vector<snp> snps;
  while (!std::feof(snp_list)) {
    long position = 0;
    // The trailing newline in the format skips any white space, so blank lines at the end do not
    // count as another record.
    const int got = std::fscanf(snp_list, "%s %ld %s\n", name, &position, third);
    if (got == EOF) break;
    if (got != 3) return -1;
    snps.push_back({name, position, 0.0});
  }

  std::vector<std::pair<long, long>> genes;
  while (!std::feof(gene_list)) {
    long start = 0, end = 0;
    const int got = std::fscanf(gene_list, "%s %s %s %ld %ld\n", name, other, third, &start, &end);
    if (got == EOF) break;
    if (got != 5) return -1;
    genes.emplace_back(start, end);
  }

  for (snp& s : snps) {
    s.weight = 0.4;
    for (const auto& gene : genes) {
      if (s.position >= gene.first && s.position <= gene.second) s.weight = 0.8;
    }
  }

  // A linear search, so the first of several SNPs with the same name wins.
  auto find = [&](const char* wanted) -> const snp* {
    for (const snp& s : snps) {
      if (std::strcmp(s.name.c_str(), wanted) == 0) return &s;
    }
    return nullptr;
  };
  while (!std::feof(ld_pairs)) {
    float ld_value = 0;
    const int got = std::fscanf(ld_pairs, "%s %s %f\n", name, other, &ld_value);
    if (got == EOF) break;
    if (got != 3) return -1;
    const snp* a = find(name);
    const snp* b = find(other);
    if (a == nullptr || b == nullptr) return -1;
    // Each direction uses the weight of its second SNP.
    std::fprintf(weighted_ld, "%s %s %f\n", name, other, 0.8 - (b->weight - ld_value));
    std::fprintf(weighted_ld, "%s %s %f\n", other, name, 0.8 - (a->weight - ld_value));
  }
  return 0;
}
