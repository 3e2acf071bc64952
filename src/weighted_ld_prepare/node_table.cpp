#include "node_table.h"

#include <algorithm>
#include <numeric>
#include <string>

gene_intervals::gene_intervals(const std::vector<gene>& genes) : order_(genes.size()) {
  std::iota(order_.begin(), order_.end(), 0);
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return genes[a].start < genes[b].start; });
  for (const int g : order_) {
    starts_.push_back(genes[g].start);
    ends_.push_back(genes[g].end);
    largest_end_.push_back(largest_end_.empty() ? genes[g].end : std::max(largest_end_.back(), genes[g].end));
  }
}

void gene_intervals::containing(std::int32_t position, std::vector<int>& found) const {
  found.clear();
  // The genes that start at or before position, back to where no earlier
  // gene reaches it.
  for (auto i = std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin();
       i > 0 && largest_end_[i - 1] >= position; --i) {
    if (ends_[i - 1] >= position) found.push_back(order_[i - 1]);
  }
  std::sort(found.begin(), found.end());
}

void write_node_table(block_writer& out, const bim_table& bim, const std::vector<bool>& in_network,
                      const std::vector<gene>& genes) {
  const gene_intervals intervals(genes);
  std::vector<std::string> labels;
  for (const gene& g : genes) labels.push_back(g.label());
  std::vector<int> found;
  out.write("snp\tposition\tweight\tgenes\n");
  std::string row;
  for (int snp = 0; snp < bim.size(); ++snp) {
    if (!in_network[snp]) continue;
    intervals.containing(bim.position(snp), found);
    row.clear();
    row.append(bim.name(snp)).append("\t").append(std::to_string(bim.position(snp)));
    row.append(found.empty() ? "\t0.4\t." : "\t0.8\t");
    for (std::size_t i = 0; i < found.size(); ++i) row.append(i == 0 ? "" : ",").append(labels[found[i]]);
    row += '\n';
    out.write(row);
  }
}
