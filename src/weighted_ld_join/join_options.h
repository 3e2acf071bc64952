// The command line of weighted_ld_join.
#pragma once

#include <string>

struct join_options {
  std::string folder; // a --split folder, or one set folder
  std::string output; // -o FILE
  bool help = false;
  bool version = false;
};

extern const char* const join_usage_text;
extern const char* const join_version_text;

// Throws a bad-input conversion_error naming the wrong or missing argument.
join_options parse_join_options(int argc, const char* const* argv);
