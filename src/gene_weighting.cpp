/*
 * Scans the whole gene table for each SNP, so both tables must be filled first.
 */
#include "gene_weighting.h"

#include "tables.h"

void assign_gene_weights() {
  for (int s = 0; s < snp_table.snp_count; ++s) {
    const std::int32_t position = snp_table.snp_position[s];
    bool inside = false;
    for (int g = 0; g < gene_table.gene_count; ++g) {
      // Or-ing keeps an earlier gene's match when later genes miss.
      inside |= position >= gene_table.gene_start[g] && position <= gene_table.gene_end[g];
    }
    snp_table.snp_weight[s] = inside ? gene_weight : base_weight;
  }
}
