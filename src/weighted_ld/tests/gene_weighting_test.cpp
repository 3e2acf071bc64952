// Weighting: 0.8 inside any gene's inclusive range, 0.4 elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gene_weighting.h"
#include "tables.h"

namespace {

// Both tests that loop over this list skip entries for which gene_scan_available is false; a scan
// added here is covered by both.
const gene_scan all_scans[] = {gene_scan::plain, gene_scan::sse2, gene_scan::avx2};

// Fills the global tables directly, without the loaders. Slots left over from earlier calls are
// not cleared; the two counts put them out of use.
double weight_at(std::int32_t position, const std::vector<std::pair<std::int32_t, std::int32_t>>& genes,
                 gene_scan scan) {
  snp_table.snp_count = 1;
  snp_table.snp_position[0] = position;
  gene_table.gene_count = static_cast<int>(genes.size());
  for (std::size_t g = 0; g < genes.size(); ++g) {
    gene_table.gene_start[g] = genes[g].first;
    gene_table.gene_end[g] = genes[g].second;
  }
  assign_gene_weights_by(scan);
  return snp_table.snp_weight[0];
}

} // namespace

TEST(AssignGeneWeights, WeighsByInclusiveGeneRanges) {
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
      {"gene over every position", -2147483647 - 1, {{5, 1}, {-2147483647 - 1, 2147483647}}, 0.8},
      {"lowest position, gene from there", -2147483647 - 1, {{-2147483647 - 1, -2147483647 - 1}}, 0.8},
      {"highest position, gene to there", 2147483647, {{2147483647, 2147483647}}, 0.8},
      {"reversed over the whole range", 0, {{2147483647, -2147483647 - 1}}, 0.4},
      {"after the last of nine genes", 10, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {11, 12}, {13, 14}, {15, 16}, {17, 18}}, 0.4},
      {"in the ninth of nine genes", 18, {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {11, 12}, {13, 14}, {15, 16}, {17, 18}}, 0.8},
  };
  // The nine-gene cases have one gene more than the eight 32-bit values of an AVX2 register, or
  // two SSE2 registers of four, so the ninth falls outside the full vectors. Position 18 is
  // covered by that gene alone, while 10 lies in the gap between {8, 9} and {11, 12}.
  for (const gene_scan scan : all_scans) {
    if (!gene_scan_available(scan)) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(weight_at(c.position, c.genes, scan), c.weight) << c.why << ", scan " << static_cast<int>(scan);
    }
  }
}

TEST(AssignGeneWeights, WritesOnlyTheLoadedSlots) {
  snp_table.snp_count = 2;
  snp_table.snp_position[0] = 5;
  snp_table.snp_position[1] = 50;
  // Slot 2 is the first past snp_count. Zeroing it removes any weight an earlier test left, so a
  // nonzero value afterwards means the call wrote too far, as a store of four doubles from slot 0
  // would.
  snp_table.snp_weight[2] = 0;
  gene_table.gene_count = 1;
  gene_table.gene_start[0] = 0;
  gene_table.gene_end[0] = 10;
  assign_gene_weights();
  EXPECT_EQ(snp_table.snp_weight[0], gene_weight);
  EXPECT_EQ(snp_table.snp_weight[1], base_weight);
  EXPECT_EQ(snp_table.snp_weight[2], 0.0);
}

// The vector scans against the plain loop on random tables full of
// overlapping, nested, reversed and negative genes, near the 32-bit ends
// too, with SNP and gene counts around the vector widths.
TEST(AssignGeneWeights, EveryScanGivesThePlainLoopsWeights) {
  // The fixed seed makes each run repeat the same tables, so the round number in a failure message
  // is enough to find the case again.
  std::mt19937 random(9);
  // The last two centres lie about 50 from the 32-bit limits, less than the spread of 60 used
  // below, so some values are clamped to the limits themselves: 2147483597 + 55 becomes
  // 2147483647.
  const std::int32_t centres[] = {0, 1000000, 2147483647 - 50, -2147483647 + 50};
  for (int round = 0; round < 200; ++round) {
    const std::int32_t centre = centres[round % 4];
    auto near = [&](std::int64_t from, int spread) {
      // With a spread of 60 the offset runs from -60 to 60. The cast to int comes before the
      // subtraction because unsigned arithmetic would wrap below zero, and the 64-bit sum cannot
      // overflow before it is clamped.
      const std::int64_t value = from + static_cast<int>(random() % (2 * spread + 1)) - spread;
      return static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, std::max<std::int64_t>(INT32_MIN, value)));
    };
    // 1 to 40 SNPs and 0 to 29 genes take in the empty gene table and counts on and off multiples
    // of 4 and 8.
    snp_table.snp_count = 1 + static_cast<int>(random() % 40);
    gene_table.gene_count = static_cast<int>(random() % 30);
    for (int s = 0; s < snp_table.snp_count; ++s) snp_table.snp_position[s] = near(centre, 60);
    for (int g = 0; g < gene_table.gene_count; ++g) {
      // Three times in four the end falls between start - 2 and start + 18 before clamping, so 2
      // of the 21 offsets give a reversed gene.
      gene_table.gene_start[g] = near(centre, 60);
      // Mostly short genes, some reversed; a quarter with unrelated ends.
      gene_table.gene_end[g] = near(random() % 4 == 0 ? centre : std::int64_t{gene_table.gene_start[g]} + 8, 10);
    }
    assign_gene_weights_by(gene_scan::plain);
    // Copied out because each later scan overwrites the same weight column.
    const std::vector<double> expected(snp_table.snp_weight, snp_table.snp_weight + snp_table.snp_count);
    for (const gene_scan scan : all_scans) {
      if (!gene_scan_available(scan)) continue;
      // Without this reset, a scan that skipped a slot would pass on the weight left by the scan
      // before it. It also zeroes the slot at snp_count for the last check, which stays in bounds
      // because at most 40 slots are loaded.
      std::fill(snp_table.snp_weight, snp_table.snp_weight + max_snps, 0.0);
      assign_gene_weights_by(scan);
      const std::vector<double> weights(snp_table.snp_weight, snp_table.snp_weight + snp_table.snp_count);
      ASSERT_EQ(weights, expected) << "round " << round << ", scan " << static_cast<int>(scan);
      ASSERT_EQ(snp_table.snp_weight[snp_table.snp_count], 0.0);
    }
  }
}
