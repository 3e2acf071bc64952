// The whole conversion on in-memory files, checked against the reference
// model: accepted input gives its output byte for byte, rejected input an
// error at a line of the file that holds it.
#pragma once

#include <string>

#include "fuzz_support.h"
#include "gene_weighting.h"
#include "ld_rewrite.h"
#include "reference_model.h"
#include "tables.h"

// Loads the SNP and gene tables before the weighting, which takes no arguments and works on those
// shared tables, and rewrites the pairs last. An input rejected on the way needs only an error
// with a valid line; the reference model runs on accepted input alone.
inline void check_conversion(const std::string& snps, const std::string& genes,
                             const std::string& pairs) {
  std::FILE* snp_stream = memory_stream(snps);
  std::FILE* gene_stream = memory_stream(genes);
  std::FILE* pair_stream = memory_stream(pairs);
  output_stream out;
  const char* failed_file = nullptr;
  const std::string* failed_text = nullptr;
  try {
    // Set before each step, so that the handler knows whose text the error's line must lie in;
    // null after the last step means accepted.
    failed_file = "snps", failed_text = &snps;
    load_snp_table(snp_stream, "snps");
    failed_file = "genes", failed_text = &genes;
    load_gene_table(gene_stream, "genes");
    assign_gene_weights();
    failed_file = "pairs", failed_text = &pairs;
    rewrite_ld_pairs(pair_stream, "pairs", out.stream, "out");
    failed_file = nullptr;
  } catch (const conversion_error& error) {
    check_error_line(error, failed_file, *failed_text);
  }
  std::fclose(snp_stream);
  std::fclose(gene_stream);
  std::fclose(pair_stream);
  const std::string actual = out.close();
  if (failed_file != nullptr) return;

  // The first streams are read to their end and closed, so the model gets new ones.
  snp_stream = reference_stream(snps);
  gene_stream = reference_stream(genes);
  pair_stream = reference_stream(pairs);
  output_stream expected;
  const int result = reference_convert(snp_stream, pair_stream, gene_stream, expected.stream);
  std::fclose(snp_stream);
  std::fclose(gene_stream);
  std::fclose(pair_stream);
  const std::string expected_text = expected.close();
  // A rejection by the model becomes a text of its own, so input that only the program accepts is
  // reported as a difference.
  check_same(actual, result == 0 ? expected_text : "(the reference model rejects this input)");
}
