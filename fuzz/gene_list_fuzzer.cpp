// The gene list reader: what it accepts, it reads as fscanf's
// "%s %s %s %ld %ld\n" does.
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "reference_model.h"
#include "tables.h"

// Loads the bytes into the shared gene_table, then compares each gene's start and end, in order,
// with what the reference reader makes of the same bytes. Rejected input ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!accepted(text, "genes", load_gene_table)) return 0;

  std::vector<std::pair<long, long>> expected;
  std::FILE* stream = reference_stream(text);
  const bool read = reference_read_gene_list(stream, expected);
  std::fclose(stream);
  // Equal counts come first, so the loop never indexes past expected.
  bool same = read && expected.size() == static_cast<std::size_t>(gene_table.gene_count);
  for (int g = 0; same && g < gene_table.gene_count; ++g) {
    same = expected[g].first == gene_table.gene_start[g] && expected[g].second == gene_table.gene_end[g];
  }
  // Two texts that always differ, so this call aborts.
  if (!same) check_same("gene table of " + std::to_string(gene_table.gene_count), "another table");
  return 0;
}
