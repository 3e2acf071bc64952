// The command line of weighted_ld_prepare.
#pragma once

#include <string>

struct prepare_options {
  std::string bim_file;
  std::string ld_file;
  std::string gene_file;
  std::string chromosome;
  std::string output_dir; // "." when not given
  bool help = false; // --help: print usage_text and do nothing else
};

extern const char* const usage_text;

// Throws a bad-input conversion_error naming the wrong or missing option.
prepare_options parse_options(int argc, const char* const* argv);
