// The network's SNPs as node attributes: position, weight and the genes
// that contain each one.
#pragma once

#include <cstdint>
#include <vector>

#include "bim_table.h"
#include "block_writer.h"
#include "gene_annotation.h"

// The genes sorted by start, with the largest end among each gene and those
// before it, so that the genes containing a position are found without a
// scan of them all.
class gene_intervals {
public:
  explicit gene_intervals(const std::vector<gene>& genes);
  // Sets found to the indexes of the genes whose inclusive range holds
  // position, in file order.
  void containing(std::int32_t position, std::vector<int>& found) const;

private:
  std::vector<int> order_; // gene indexes by start
  std::vector<std::int32_t> starts_, ends_, largest_end_;
};

// Writes the header "snp position weight genes" and one tab-separated row
// per SNP marked in in_network, in .bim order: the weight weighted_ld gives
// it (0.8 inside a gene, else 0.4) and the labels of its genes joined by
// commas, or ".".
void write_node_table(block_writer& out, const bim_table& bim, const std::vector<bool>& in_network,
                      const std::vector<gene>& genes);
