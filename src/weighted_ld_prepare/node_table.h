// The network's SNPs as node attributes: position, weight, the genes that
// contain each one, and its pairs' count and value sum.
#pragma once

#include <cstdint>
#include <vector>

#include "bim_table.h"
#include "block_writer.h"
#include "gene_annotation.h"
#include "ld_table.h"

// The genes sorted by start, and over them a binary tree whose nodes hold
// the largest end in their stretch of genes, so that finding the genes
// that contain a position visits only the stretches that hold one: the
// time grows with the genes found, not with the genes that start before
// the position (all of them, after one gene that spans the chromosome).
// Whether any gene holds a position takes the largest end so far instead.
class gene_intervals {
public:
  explicit gene_intervals(const std::vector<gene>& genes);
  // Sets found to the indexes of the genes whose inclusive range holds
  // position, in file order.
  void containing(std::int32_t position, std::vector<int>& found) const;
  // Whether any gene holds position.
  bool any_containing(std::int32_t position) const;

private:
  // Fills the node for the genes first to last (exclusive) in start order;
  // node 1 is the root, and node n's halves are 2n and 2n + 1, down to
  // stretches of at most leaf_genes, which are scanned.
  std::int32_t build(std::size_t node, std::size_t first, std::size_t last);
  // Adds the genes of the node's stretch that come before starts_before
  // and reach position.
  void collect(std::size_t node, std::size_t first, std::size_t last, std::size_t starts_before,
               std::int32_t position, std::vector<int>& found) const;
  // The number of genes that start at or before position.
  std::size_t starts_before(std::int32_t position) const;

  static constexpr std::size_t leaf_genes = 16;
  std::vector<int> order_; // gene indexes by start
  std::vector<std::int32_t> starts_, ends_;
  std::vector<std::int32_t> largest_end_; // by tree node
  std::vector<std::int32_t> largest_end_so_far_; // of each gene and those before it
};

// Counts, for each SNP of the .bim, the kept pairs that name it and the sum
// of their values, while handing every pair on to next. It holds 16 bytes a
// SNP of the .bim, nothing a pair.
class node_counts final : public kept_pair_sink {
public:
  node_counts(const bim_table& bim, kept_pair_sink& next);
  // A pair that names one SNP twice counts once for it. The value is read
  // as a double and added in table order.
  void add(const kept_pair& pair) override;

  std::int64_t degree(int snp) const { return degree_[snp]; }
  double value_sum(int snp) const { return value_sum_[snp]; }

private:
  kept_pair_sink& next_;
  std::vector<std::int64_t> degree_;
  std::vector<double> value_sum_;
};

// How many SNPs marked in in_network lie in at least one gene.
int count_snps_in_genes(const bim_table& bim, const std::vector<bool>& in_network, const gene_intervals& genes);

// A key for each gene, unique among them, so that genes of one name stay
// apart: its ID as the gene list writes it (GTF gene_id, or the BED name),
// or for a gene without one its bounds, START-END; a key that an earlier
// gene has taken gets "#2", "#3", ... (the first free one) after it.
std::vector<std::string> unique_gene_keys(const std::vector<gene>& genes);

// Writes the header "snp position weight genes degree value_sum gene_keys"
// and one tab-separated row per SNP of a kept pair, in .bim order: the
// weight weighted_ld gives it (0.8 inside a gene, else 0.4), the labels of
// its genes joined by commas, or ".", the number of kept pairs that name it,
// the sum of their values with six decimals, as "%f" writes it, and the
// keys of its genes (unique_gene_keys) in the order of the labels, or ".".
// intervals are those of genes.
void write_node_table(block_writer& out, const bim_table& bim, const node_counts& counts,
                      const std::vector<gene>& genes, const gene_intervals& intervals);
