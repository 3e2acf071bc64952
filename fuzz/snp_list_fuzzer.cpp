// The SNP list reader: what it accepts, it reads as fscanf's "%s %ld %s\n" does.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reference_model.h"
#include "tables.h"

// Fills the shared snp_table from the bytes and compares names and positions, in order, with the
// reference reader's list of the same bytes. Rejected input is not compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!accepted(text, "snps", load_snp_table)) return 0;

  std::vector<reference_snp> expected;
  std::FILE* stream = reference_stream(text);
  const bool read = reference_read_snp_list(stream, expected);
  std::fclose(stream);
  // A failed read or another count skips the loop, which would otherwise index past expected.
  bool same = read && expected.size() == static_cast<std::size_t>(snp_table.snp_count);
  for (int s = 0; same && s < snp_table.snp_count; ++s) {
    same = expected[s].name == snp_table.snp_name[s] && expected[s].position == snp_table.snp_position[s];
  }
  if (!same) check_same("SNP table of " + std::to_string(snp_table.snp_count), "another table");
  return 0;
}
