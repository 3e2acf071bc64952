// The program against the reference model, byte for byte, on generated
// input of every well-formed shape.
#include <gtest/gtest.h>

#include <string>

#include "data_generator.h"
#include "reference_model.h"
#include "test_support.h"

namespace {

void write_inputs(const temp_dir& dir, const data_options& options) {
  data_generator generator(options);
  stream_ptr snps(std::fopen((dir / "chr9_raw_processed.txt").c_str(), "w"));
  stream_ptr genes(std::fopen((dir / "chr9_gene_processed.txt").c_str(), "w"));
  stream_ptr pairs(std::fopen((dir / "chr9_LD_unweighted.txt").c_str(), "w"));
  generator.write_snp_list(snps.get());
  generator.write_gene_list(genes.get());
  generator.write_ld_pairs(pairs.get());
}

std::string reference_output(const temp_dir& dir) {
  stream_ptr snps(std::fopen((dir / "chr9_raw_processed.txt").c_str(), "r"));
  stream_ptr genes(std::fopen((dir / "chr9_gene_processed.txt").c_str(), "r"));
  stream_ptr pairs(std::fopen((dir / "chr9_LD_unweighted.txt").c_str(), "r"));
  stream_ptr out = empty_stream();
  // Status 0 confirms that the generated input is well formed, without which the comparison would
  // mean nothing.
  EXPECT_EQ(reference_convert(snps.get(), pairs.get(), genes.get(), out.get()), 0);
  return stream_text(out.get());
}

void expect_same_as_reference(const data_options& options) {
  temp_dir dir;
  write_inputs(dir, options);
  const run_result result = run_in(dir.path(), weighted_ld_program());
  // A failed ASSERT leaves only this function, so a test that loops over seeds still goes on to
  // the next one.
  ASSERT_EQ(result.status, 0) << result.errors;
  const std::string expected = reference_output(dir);
  const std::string actual = read_file(dir / "chr9_LD_processed.txt");
  // Equal sizes are needed below, where one index runs through both texts and is checked against
  // only one length.
  ASSERT_EQ(actual.size(), expected.size());
  // Point at the first differing line rather than dumping megabytes.
  std::size_t differ = 0;
  while (differ < actual.size() && actual[differ] == expected[differ]) ++differ;
  // Without an earlier line end, npos + 1 wraps to 0, the start of the text. When the outputs
  // agree, the index stops at the size, the search finds the final line end and both substrings
  // are empty.
  const std::size_t line_start = expected.rfind('\n', differ) + 1;
  EXPECT_EQ(actual.substr(line_start, 60), expected.substr(line_start, 60));
}

} // namespace

TEST(ReferenceModel, AgreesOnRealisticData) {
  for (unsigned seed : {1u, 2u}) {
    // 2000 SNPs fill the table to its capacity.
    expect_same_as_reference({seed, 2000, 2000, 200000, false});
  }
}

TEST(ReferenceModel, AgreesOnTrickyData) {
  for (unsigned seed = 10; seed < 16; ++seed) {
    // Seeds 10 to 15 give 1300 to 1800 SNPs, below the table's limit of 2000. The cast keeps the
    // sum an int, since braces do not allow narrowing from unsigned.
    expect_same_as_reference({seed, 300 + static_cast<int>(seed) * 100, 500, 50000, true});
  }
}

TEST(ReferenceModel, AgreesOnSmallTables) {
  // With a single SNP and no genes, each pair joins that SNP to itself and the weight is 0.4
  // throughout.
  expect_same_as_reference({3, 1, 0, 100, true});
  expect_same_as_reference({4, 2, 1, 100, true});
  expect_same_as_reference({5, 5, 3, 1, false});
}
