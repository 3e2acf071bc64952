// Weighting: 0.8 inside any gene's inclusive range, 0.4 elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gene_weighting.h"
#include "tables.h"

namespace {

// Loads one SNP and the given genes into the shared tables. Entries left by an earlier call stay
// behind the new counts, so both counts must be set before the weights are assigned.
double weight_at(std::int32_t position, const std::vector<std::pair<std::int32_t, std::int32_t>>& genes) {
  snp_table.snp_count = 1;
  snp_table.snp_position[0] = position;
  gene_table.gene_count = static_cast<int>(genes.size());
  for (std::size_t g = 0; g < genes.size(); ++g) {
    gene_table.gene_start[g] = genes[g].first;
    gene_table.gene_end[g] = genes[g].second;
  }
  assign_gene_weights();
  return snp_table.snp_weight[0];
}

} // namespace

TEST(AssignGeneWeights, WeighsByInclusiveGeneRanges) {
  // Weights are compared exactly, as they are chosen and not computed. A reversed gene such as
  // 200-100 matches nothing, because no position is both at least 200 and at most 100. The lowest
  // 32-bit value is written as a subtraction since 2147483648 does not fit an int.
  struct { const char* why; std::int32_t position; std::vector<std::pair<std::int32_t, std::int32_t>> genes; double weight; } cases[] = {
      {"at the start", 100, {{100, 200}}, 0.8},
      {"at the end", 200, {{100, 200}}, 0.8},
      {"one before the start", 99, {{100, 200}}, 0.4},
      {"one after the end", 201, {{100, 200}}, 0.4},
      {"one-position gene", 150, {{150, 150}}, 0.8},
      {"reversed gene covers nothing", 150, {{200, 100}}, 0.4},
      {"overlapping genes", 150, {{100, 200}, {140, 160}, {150, 150}}, 0.8},
      {"any gene order", 150, {{500, 600}, {0, 10}, {100, 200}}, 0.8},
      {"no genes", 150, {}, 0.4},
      {"negative positions compare signed", -5, {{-10, 0}}, 0.8},
      {"negative outside", -11, {{-10, 0}}, 0.4},
      {"32-bit extremes", 2147483647, {{-2147483647 - 1, 2147483647}}, 0.8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(weight_at(c.position, c.genes), c.weight) << c.why;
  }
}

TEST(AssignGeneWeights, WritesOnlyTheLoadedSlots) {
  snp_table.snp_count = 2;
  snp_table.snp_position[0] = 5;
  snp_table.snp_position[1] = 50;
  // A marker just past the two loaded SNPs: a loop that runs one slot too far would replace the 0
  // with a weight.
  snp_table.snp_weight[2] = 0;
  gene_table.gene_count = 1;
  gene_table.gene_start[0] = 0;
  gene_table.gene_end[0] = 10;
  assign_gene_weights();
  EXPECT_EQ(snp_table.snp_weight[0], gene_weight);
  EXPECT_EQ(snp_table.snp_weight[1], base_weight);
  EXPECT_EQ(snp_table.snp_weight[2], 0.0);
}
