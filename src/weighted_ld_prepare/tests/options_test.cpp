// The command line: every option, both spellings, and each kind of mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "test_support.h"

namespace {

// Tests parse_options directly, without starting the program: a small helper puts the program's
// name in front of a list of arguments and passes on their count and array. One test reads the
// fields of the options that come back, the other compares the whole text of the error for a
// mistaken command line. The tests share no state and create no files, so names such as a.bim are
// only text here.
prepare_options parse(std::vector<const char*> arguments) {
  // The list is taken by value, so this insertion changes the call's own copy and the table of
  // cases below stays as written.
  arguments.insert(arguments.begin(), "weighted_ld_prepare");
  // data() is read only after the insertion, which may move the elements. The array has no null
  // pointer at its end, so the count alone tells where it stops.
  return parse_options(static_cast<int>(arguments.size()), arguments.data());
}

} // namespace

TEST(OptionsTest, ReadsEveryOptionInEitherSpelling) {
  const prepare_options options =
      parse({"--chromosome", "chr9", "--ld=a.ld.gz", "--bim", "a.bim", "--genes", "g.gtf", "--output-dir=out"});
  EXPECT_EQ(options.bim_file, "a.bim");
  EXPECT_EQ(options.ld_file, "a.ld.gz");
  EXPECT_EQ(options.gene_file, "g.gtf");
  EXPECT_EQ(options.chromosome, "chr9");
  EXPECT_EQ(options.output_dir, "out");
  EXPECT_FALSE(options.help);
  EXPECT_EQ(parse({"--bim", "b", "--ld", "l", "--genes", "g", "--chromosome", "9"}).output_dir, ".");
  // --help lifts the demand for the other options: --ld, --genes and --chromosome are missing here
  // and that is no error.
  EXPECT_TRUE(parse({"--bim", "b", "--help"}).help);
  EXPECT_EQ(parse({"--bim", "b", "--ld", "l", "--genes", "g", "--chromosome", "9", "--gene-types",
                   "protein_coding,lncRNA"})
                .gene_types,
            (std::vector<std::string>{"protein_coding", "lncRNA"}));
  // Without --gene-types the list is empty, not a list that holds one empty string.
  EXPECT_EQ(parse({"--bim", "b", "--ld", "l", "--genes", "g", "--chromosome", "9"}).gene_types.size(), 0u);
  const prepare_options flags =
      parse({"--bim", "b", "--ld", "l", "--genes", "g", "--chromosome", "9", "--allow-intergenic", "--split"});
  EXPECT_TRUE(flags.allow_intergenic);
  EXPECT_TRUE(flags.split);
  EXPECT_FALSE(options.allow_intergenic);
  // --check takes --region and --chromosome once for each time given.
  const prepare_options check =
      parse({"--region", "A", "--check", "--genes", "g", "--region=9:1-2", "--chromosome", "9", "--chromosome", "X"});
  EXPECT_TRUE(check.check);
  // Both spellings feed one list, in the order of the command line. This command line also lacks
  // --bim and --ld, which --check does not demand.
  EXPECT_EQ(check.regions, (std::vector<std::string>{"A", "9:1-2"}));
  EXPECT_EQ(check.chromosomes, (std::vector<std::string>{"9", "X"}));
  EXPECT_FALSE(options.check);
}

TEST(OptionsTest, AWrongOrMissingOptionIsOneError) {
  // A command line with several mistakes still gives one message: with no arguments only --bim is
  // named, and a second --bim is reported before the missing --ld.
  struct {
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      {{}, "missing option --bim (see --help)"},
      {{"--bim", "b", "--ld", "l", "--genes", "g"}, "missing option --chromosome (see --help)"},
      {{"--bim", "b", "--ld", "l", "--genes", "g", "--chromosome"}, "option --chromosome needs a value (see --help)"},
      {{"--bim", "b", "--bim", "c"}, "option --bim is given twice (see --help)"},
      {{"--region", "A", "--region", "B"}, "option --region is given twice (see --help)"},
      {{"--output-dir", ".", "--output-dir=x"}, "option --output-dir is given twice (see --help)"},
      {{"--allow-intergenic", "--allow-intergenic"}, "option --allow-intergenic is given twice (see --help)"},
      {{"--bim="}, "option --bim has an empty value (see --help)"},
      {{"--bed", "x"}, "unknown option '--bed' (see --help)"},
      {{"extra"}, "unknown option 'extra' (see --help)"},
      {{"--bim", "b", "--ld", "l", "--genes", "g", "--chromosome", "9", "--gene-types", ",lncRNA"},
       "option --gene-types ',lncRNA': expected gene types separated by commas, such as protein_coding,lncRNA (see "
       "--help)"},
      {{"--bim", "b", "--ld", "l", "--genes", "g", "--chromosome", "9", "--gene-types", "a,,b"},
       "option --gene-types 'a,,b': expected gene types separated by commas, such as protein_coding,lncRNA (see "
       "--help)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { parse(c.arguments); }), c.error);
  }
}
