/*
 * Turns the argument list into a join_options in one pass from left to right, or throws a
 * conversion_error with the bad-input status at the first wrong argument. Help and version return
 * at once, when folder and output may still be empty, so a caller must look at those two flags
 * before it uses the paths. A return with neither flag set has both paths non-empty.
 */
#include "join_options.h"

#include <string_view>

#include "conversion_error.h"

const char* const join_usage_text =
    "usage: weighted_ld_join DIR -o FILE\n"
    "       weighted_ld_join --help | --version\n"
    "\n"
    "Joins the weighted_ld outputs of the parts that weighted_ld_prepare --split wrote\n"
    "into DIR (part-0001/, part-0002/, ...), in part order, into FILE: the chromosome's\n"
    "network. DIR may also be one set folder. Each SNP is written by its study name: an\n"
    "alias of weighted_ld's files (@POSITION) is replaced by the name it stands for\n"
    "(chr9_snp_names.txt). Each part's chr9_LD_processed.txt must be there, newer than\n"
    "the part's files, and hold two lines per pair of its chr9_LD_unweighted.txt, with\n"
    "the pair's names in order; otherwise nothing is written.\n"
    "\n"
    "  -o, --output FILE  the network: plain text, or gzip or zstd when FILE ends in\n"
    "                     .gz or .zst; written whole or not at all\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n";

const char* const join_version_text = "weighted_ld_join " WEIGHTED_LD_VERSION "\n";

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw conversion_error(exit_bad_input, what + " (see --help)");
}

} // namespace

join_options parse_join_options(int argc, const char* const* argv) {
  join_options options;
  bool options_ended = false; // after "--", every argument is DIR
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_ended && (argument == "--help" || argument == "-h")) {
      options.help = true;
      return options;
    }
    if (!options_ended && argument == "--version") {
      options.version = true;
      return options;
    }
    if (!options_ended && argument == "--") {
      options_ended = true;
      continue;
    }
    // substr stops at the end of a shorter argument, so -o needs no length check here. The prefix
    // has 9 characters, so the value of --output=net.gz starts at argv[i] + 9.
    const bool inline_value = argument.substr(0, 9) == "--output=";
    if (!options_ended && (argument == "-o" || argument == "--output" || inline_value)) {
      const char* value = inline_value ? argv[i] + 9 : nullptr;
      if (value == nullptr) {
        if (i + 1 == argc) fail("option " + std::string(argument) + " needs a value");
        // The next argument is taken whatever it looks like: -o --help names a file called --help.
        value = argv[++i];
      }
      // An empty output can stand for "not given yet" only because the next check refuses empty
      // values.
      if (!options.output.empty()) fail("option -o is given twice");
      if (*value == '\0') fail("option -o has an empty value");
      options.output = value;
      continue;
    }
    // A lone - is no option and goes on to be taken as the folder.
    if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      fail("unknown option " + quoted(argument.data(), argument.size()));
    }
    if (!options.folder.empty()) {
      fail("one folder only: " + quoted(options.folder.data(), options.folder.size()) + " and " +
           quoted(argument.data(), argument.size()));
    }
    if (argument.empty()) fail("the folder is an empty argument");
    options.folder = argument;
  }
  // Checked after the loop, so DIR and -o may come in either order.
  if (options.folder.empty()) fail("missing the folder DIR");
  if (options.output.empty()) fail("missing option -o FILE");
  return options;
}
