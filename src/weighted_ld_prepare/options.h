// The command line of weighted_ld_prepare.
#pragma once

#include <string>
#include <vector>

struct prepare_options {
  std::string bim_file;
  std::string ld_file;
  std::string gene_file;
  std::string chromosome;
  std::string output_dir;   // "." when not given
  std::string region;       // --region START-END or GENE, "" when not given
  std::string flank;        // --flank BP, "" when not given
  std::string value_column; // --value COLUMN, "" for R2 or R
  std::string min_value;    // --min-value X, "" when not given
  std::string node_table;   // --node-table FILE, "" when not given
  std::string renamed_bim;  // --renamed-bim FILE: write the variant list renamed, and nothing else
  std::string gene_type_list;          // --gene-types as given, "" when not given
  std::vector<std::string> gene_types; // its types: the GTF genes kept; none: every gene
  bool check = false;       // --check: read and check the inputs, write no file (input_check.h)
  std::vector<std::string> regions;     // with --check: every --region, in order
  std::vector<std::string> chromosomes; // with --check: every --chromosome, in order
  bool split = false;       // --split: parts of at most 2000 SNPs each
  bool allow_intergenic = false; // --allow-intergenic: no SNP in a gene is no error
  bool help = false;        // --help: print usage_text and do nothing else
  bool version = false;     // --version: print version_text and do nothing else
};

extern const char* const usage_text;
extern const char* const version_text;

// Throws a bad-input conversion_error naming the wrong or missing option.
prepare_options parse_options(int argc, const char* const* argv);
