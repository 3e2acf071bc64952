// The built program, run in a temporary directory on real files: bytes of the
// output, exit status and what it printed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "program_fixture.h"

using namespace std::string_literals;

// The fixture supplies well-formed inputs, so the runs differ only in their arguments. None of
// these is an error: lowercase -v is not the version option -V, and help without dashes is an
// ordinary word.
TEST_F(ProgramTest, ConvertsSilentlyAndIgnoresArguments) {
  for (const char* arguments : {"", "--verbose", "-v", "help", "x y z"}) {
    const run_result result = run(arguments);
    EXPECT_EQ(result.status, 0) << arguments;
    EXPECT_EQ(result.errors, "") << arguments;
    EXPECT_EQ(result.output, "") << arguments;
    EXPECT_EQ(output(), worked_output) << arguments;
  }
}

// --help and --version print on stdout, exit 0 and touch no file, even
// where the inputs are missing.
TEST_F(ProgramTest, HelpAndVersionTouchNoFile) {
  // The first option the program knows decides, and other words before it are skipped: x --version
  // --help gives the version, x -h -V the usage.
  struct { const char* arguments; const char* expected; } cases[] = {
      {"--version", "weighted_ld 1.3.0\n"}, {"-V", "weighted_ld 1.3.0\n"}, {"x --version --help", "weighted_ld 1.3.0\n"},
      {"--help", "usage: weighted_ld\n"},   {"-h", "usage: weighted_ld\n"},   {"x -h -V", "usage: weighted_ld\n"},
  };
  // Without this file an ordinary run ends with status 2, so status 0 below shows that the option
  // was answered without needing the inputs.
  std::filesystem::remove(dir / ld_file);
  for (const auto& c : cases) {
    const run_result result = run(c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments;
    EXPECT_EQ(result.errors, "") << c.arguments;
    // Only the beginning is compared, because the help goes on after its usage line.
    EXPECT_EQ(result.output.substr(0, std::strlen(c.expected)), c.expected) << c.arguments;
    EXPECT_EQ(output(), earlier_output) << c.arguments;
    EXPECT_FALSE(std::filesystem::exists(dir / ld_file)) << c.arguments;
  }
  const std::string help = run("--help").output;
  // The file names come from the constants the other tests use, so changing one there without
  // changing the help fails here.
  for (const char* mentioned : {snp_file, ld_file, gene_file, output_file, "weighted_ld_prepare", "PLINK",
                                "--version"}) {
    EXPECT_NE(help.find(mentioned), std::string::npos) << mentioned;
  }
}

TEST_F(ProgramTest, EmptyLdFileGivesEmptyOutput) {
  // A list without pairs is valid input: the earlier output is replaced by an empty file.
  write_file(dir / ld_file, "");
  const run_result result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(output(), "");
}

TEST_F(ProgramTest, BadInputStopsWithOneLineAndEmptyOutput) {
  // text is a std::string because one case holds a NUL byte: the s suffix keeps the bytes after
  // it, where a plain literal would be cut at rs1.
  struct { const char* file; std::string text; std::string error; } cases[] = {
      {ld_file, "rs1 rs2 0.25\nrs1 rs2 0.25\nrs1 rs3 0.5\n",
       "chr9_LD_unweighted.txt:3: SNP 'rs3' is not in the SNP list"},
      {ld_file, "rs1 rs2 0.25 extra\n", "chr9_LD_unweighted.txt:1: expected 3 fields, found 4 (first extra: 'extra')"},
      {ld_file, "rs1 rs2 nan\n", "chr9_LD_unweighted.txt:1: LD value is not a decimal number: 'nan'"},
      {ld_file, "rs1 rs2 1e39\n", "chr9_LD_unweighted.txt:1: LD value is beyond the single-precision range: '1e39'"},
      {ld_file, "rs1 rs2 0.5\nrs1\0 rs2 0.5\n"s, "chr9_LD_unweighted.txt:2: NUL byte in the input"},
      {ld_file, "rs1 rs2 0.5\rrs1 rs2 0.5\r", "chr9_LD_unweighted.txt:1: carriage return inside a line"},
      {snp_file, "rs1 100\n", "chr9_raw_processed.txt:1: expected 3 fields, found 2"},
      {snp_file, "rs1 100 x\nrs2 99999999999 y\n",
       "chr9_raw_processed.txt:2: position is outside the signed 32-bit range: '99999999999'"},
      {snp_file, "rs12345678901234567890 1 x\n", "chr9_raw_processed.txt:1: SNP name is longer than 19 bytes"},
      {gene_file, "G1 a b 150 x\n", "chr9_gene_processed.txt:1: gene end is not an integer: 'x'"},
  };
  for (const auto& c : cases) {
    // Called again for each case to put back the file that the previous case spoiled; otherwise a
    // bad SNP list could still be reported when the gene list is under test.
    SetUp();
    write_file(dir / c.file, c.text);
    const run_result result = run();
    EXPECT_EQ(result.status, 1) << c.error;
    // 13 is the length of "weighted_ld: ". Text after the expected part is allowed, so a case may
    // leave out the quoted name.
    EXPECT_EQ(result.errors.substr(0, 13 + c.error.size()), "weighted_ld: " + c.error);
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    // The first case has two good pairs ahead of the bad one; their lines must not remain in the
    // output either.
    EXPECT_EQ(output(), "") << c.error;
  }
}

TEST_F(ProgramTest, MissingInputLeavesAnEarlierOutputUntouched) {
  for (const char* missing : {snp_file, ld_file, gene_file}) {
    SetUp();
    std::filesystem::remove(dir / missing);
    const run_result result = run();
    // A file that cannot be opened gives 2, where bad content gives 1.
    EXPECT_EQ(result.status, 2) << missing;
    EXPECT_EQ(result.errors, "weighted_ld: " + std::string(missing) +
                                 ": cannot open: No such file or directory; weighted_ld reads its three inputs from "
                                 "the working directory: run it in a folder written by weighted_ld_prepare, or in "
                                 "one part-* folder of its --split\n");
    EXPECT_EQ(output(), earlier_output) << missing;
  }
}

// With no earlier output to keep, a failed open must not leave even an empty file behind.
TEST_F(ProgramTest, MissingInputCreatesNoOutput) {
  std::filesystem::remove(dir / output_file);
  std::filesystem::remove(dir / gene_file);
  EXPECT_EQ(run().status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / output_file));
}

TEST(ExampleData, GivesTheCommittedOutput) {
  temp_dir dir;
  const std::filesystem::path examples = EXAMPLES_DIR;
  for (const char* name : {snp_file, ld_file, gene_file}) {
    std::filesystem::copy_file(examples / name, dir / name);
  }
  const run_result result = run_in(dir.path(), weighted_ld_program());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir / output_file), read_file(examples / "chr9_LD_processed.expected.txt"));
}
