/*
 * Finds the genes around each SNP and gathers its pair statistics, then joins both into one row
 * per network SNP. gene_intervals is built once from the gene list and only read afterwards;
 * node_counts sits in the stream of pairs and passes each one on. write_node_table() needs counts
 * that have already seen all the pairs, and intervals built from the same gene vector, because the
 * two share gene indexes.
 */
#include "node_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "numbers.h"

// order_, starts_ and ends_ run in parallel by start order, and order_ leads back to the index in
// genes.
gene_intervals::gene_intervals(const std::vector<gene>& genes) : order_(genes.size()) {
  std::iota(order_.begin(), order_.end(), 0);
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return genes[a].start < genes[b].start; });
  for (const int g : order_) {
    starts_.push_back(genes[g].start);
    ends_.push_back(genes[g].end);
  }
  // A running maximum: ends 50, 300, 120 give 50, 300, 300.
  std::partial_sum(ends_.begin(), ends_.end(), std::back_inserter(largest_end_so_far_),
                   [](std::int32_t a, std::int32_t b) { return std::max(a, b); });
  // An empty list gets no tree, as build() would take the maximum of an empty range. Four nodes a
  // gene are enough for the 2n and 2n + 1 numbering of halved stretches.
  if (!genes.empty()) {
    largest_end_.resize(4 * genes.size());
    build(1, 0, genes.size());
  }
}

std::int32_t gene_intervals::build(std::size_t node, std::size_t first, std::size_t last) {
  if (last - first <= leaf_genes) {
    return largest_end_[node] = *std::max_element(ends_.begin() + first, ends_.begin() + last);
  }
  const std::size_t middle = first + (last - first) / 2;
  return largest_end_[node] = std::max(build(2 * node, first, middle), build(2 * node + 1, middle, last));
}

void gene_intervals::collect(std::size_t node, std::size_t first, std::size_t last, std::size_t starts_before,
                             std::int32_t position, std::vector<int>& found) const {
  // Skips a stretch whose genes all start after position, or whose largest end falls short of it.
  if (first >= starts_before || largest_end_[node] < position) return;
  if (last - first <= leaf_genes) {
    // A leaf can straddle the limit, so genes past starts_before are cut off here; those left
    // start in time and need only their end checked.
    for (std::size_t i = first; i < std::min(last, starts_before); ++i) {
      if (ends_[i] >= position) found.push_back(order_[i]);
    }
    return;
  }
  const std::size_t middle = first + (last - first) / 2;
  collect(2 * node, first, middle, starts_before, position, found);
  collect(2 * node + 1, middle, last, starts_before, position, found);
}

std::size_t gene_intervals::starts_before(std::int32_t position) const {
  // upper_bound counts a gene that starts exactly at position: for starts 100, 200, 200, 300 and
  // position 200 the result is 3.
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin());
}

void gene_intervals::containing(std::int32_t position, std::vector<int>& found) const {
  found.clear();
  if (!starts_.empty()) collect(1, 0, starts_.size(), starts_before(position), position, found);
  // collect() finds genes in start order; sorting their indexes restores file order.
  std::sort(found.begin(), found.end());
}

bool gene_intervals::any_containing(std::int32_t position) const {
  const std::size_t before = starts_before(position);
  // The genes counted in before all start in time, so one holds position exactly when their
  // largest end reaches it. For genes 100-500 and 200-250 and position 300, before is 2 and the
  // largest end 500, so the answer is yes.
  return before > 0 && largest_end_so_far_[before - 1] >= position;
}

int count_snps_in_genes(const bim_table& bim, const std::vector<bool>& in_network, const gene_intervals& genes) {
  int count = 0;
  for (int snp = 0; snp < bim.size(); ++snp) count += in_network[snp] && genes.any_containing(bim.position(snp));
  return count;
}

node_counts::node_counts(const bim_table& bim, kept_pair_sink& next)
    : next_(next), degree_(static_cast<std::size_t>(bim.size()), 0),
      value_sum_(static_cast<std::size_t>(bim.size()), 0.0) {}

namespace {

// The value's text, already checked to be a decimal number within the float
// range; one too small for a double reads as 0.
double value_of(std::string_view text) {
  // from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) value = 0;
  return value;
}

} // namespace

// The pair is counted before it is passed on, so it stays counted if next_ throws.
void node_counts::add(const kept_pair& pair) {
  const double value = value_of(pair.value);
  ++degree_[pair.snp_a];
  value_sum_[pair.snp_a] += value;
  if (pair.snp_b != pair.snp_a) {
    ++degree_[pair.snp_b];
    value_sum_[pair.snp_b] += value;
  }
  next_.add(pair);
}

// Keys are in the order of genes, so a gene's index finds its key. Three genes with ID A get A,
// A#2 and A#3; if an earlier gene's own ID is A#2, the second A gets A#3 instead.
std::vector<std::string> unique_gene_keys(const std::vector<gene>& genes) {
  std::vector<std::string> keys;
  std::unordered_set<std::string> taken;
  // The number to try next after each key taken more than once, so that
  // a hundred thousand genes of one ID take no quadratic search.
  std::unordered_map<std::string, long long> next_number;
  for (const gene& g : genes) {
    const std::string base = g.id.empty() || g.id == "." ? std::to_string(g.start) + "-" + std::to_string(g.end)
                                                         : gene_text(g.id);
    std::string key = base;
    if (taken.count(key) > 0) {
      // n is a reference into the map, so the numbers tried here are not tried again for the same
      // base.
      long long& n = next_number.try_emplace(base, 2).first->second;
      do {
        key = base + "#" + std::to_string(n++);
      } while (taken.count(key) > 0);
    }
    taken.insert(key);
    keys.push_back(std::move(key));
  }
  return keys;
}

void write_node_table(block_writer& out, const bim_table& bim, const node_counts& counts,
                      const std::vector<gene>& genes, const gene_intervals& intervals) {
  // Labels and keys are made once for each gene and looked up by the indexes in found, however
  // many SNPs a gene holds.
  std::vector<std::string> labels;
  for (const gene& g : genes) labels.push_back(g.label());
  const std::vector<std::string> keys = unique_gene_keys(genes);
  std::vector<int> found;
  out.write("snp\tposition\tweight\tgenes\tdegree\tvalue_sum\tgene_keys\n");
  std::string row;
  char sum[max_fixed6_length];
  for (int snp = 0; snp < bim.size(); ++snp) {
    if (counts.degree(snp) == 0) continue;
    intervals.containing(bim.position(snp), found);
    row.clear();
    // The row carries the study name, not the set_name() that the pair file and SNP list use; for
    // an aliased SNP the alias table links the two.
    row.append(bim.name(snp)).append("\t").append(std::to_string(bim.position(snp)));
    row.append(found.empty() ? "\t0.4\t." : "\t0.8\t");
    for (std::size_t i = 0; i < found.size(); ++i) row.append(i == 0 ? "" : ",").append(labels[found[i]]);
    row.append("\t").append(std::to_string(counts.degree(snp))).append("\t");
    // format_fixed6 fills sum while the arguments are evaluated, before append reads it.
    row.append(sum, format_fixed6(counts.value_sum(snp), sum));
    row.append(found.empty() ? "\t." : "\t");
    for (std::size_t i = 0; i < found.size(); ++i) row.append(i == 0 ? "" : ",").append(keys[found[i]]);
    row += '\n';
    out.write(row);
  }
}
