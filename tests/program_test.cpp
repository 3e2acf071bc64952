// The built program, run in a temporary directory on real files: bytes of the
// output, exit status and what it printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

using namespace std::string_literals;

namespace {

// The tests pass no file names to the program, which works in its current directory, so these four
// must match the names it uses itself.
const char* const snp_file = "chr9_raw_processed.txt";
const char* const ld_file = "chr9_LD_unweighted.txt";
const char* const gene_file = "chr9_gene_processed.txt";
const char* const output_file = "chr9_LD_processed.txt";

const char* const worked_ld_pairs = "rs1 rs2 0.25\nrs2 rs1 0.25\nrs1 rs1 0.5\nrs2 rs2 0.0\nrs1 rs2 1.0\n";
// Each input pair gives two lines, one for each direction, with the value 0.8 - (weight of the
// second SNP - LD). rs1 at 100 is outside the gene at 150-250 and weighs 0.4; rs2 at 200 is inside
// and weighs 0.8. So 0.25 gives 0.8 - (0.8 - 0.25) = 0.25 and 0.8 - (0.4 - 0.25) = 0.65. Results
// are not capped at 1: the last pair reaches 1.4.
const char* const worked_output =
    "rs1 rs2 0.250000\nrs2 rs1 0.650000\n"
    "rs2 rs1 0.650000\nrs1 rs2 0.250000\n"
    "rs1 rs1 0.900000\nrs1 rs1 0.900000\n"
    "rs2 rs2 0.000000\nrs2 rs2 0.000000\n"
    "rs1 rs2 1.000000\nrs2 rs1 1.400000\n";

// Lets a test tell an output that was never touched from one that was emptied or rewritten.
const char* const earlier_output = "an earlier result\n";

class ProgramTest : public ::testing::Test {
protected:
  // Tests that loop over cases call this again to restore all four files in the same directory.
  // That works while their paths are regular files or absent, not while one is a directory.
  void SetUp() override {
    write_file(dir / snp_file, "rs1 100 A/G\nrs2 200 C/T\n");
    write_file(dir / gene_file, "GENE1 ENSG1 protein_coding 150 250\n");
    write_file(dir / ld_file, worked_ld_pairs);
    write_file(dir / output_file, earlier_output);
  }
  // The arguments are pasted unquoted into the command line, so "x y z" reaches the program as
  // three arguments.
  run_result run(const std::string& arguments = "") {
    return run_in(dir.path(), weighted_ld_program() + " " + arguments);
  }
  std::string output() { return read_file(dir / output_file); }

  temp_dir dir;
};

} // namespace

TEST_F(ProgramTest, ConvertsSilentlyAndIgnoresArguments) {
  for (const char* arguments : {"", "--help", "x y z"}) {
    const run_result result = run(arguments);
    EXPECT_EQ(result.status, 0) << arguments;
    EXPECT_EQ(result.errors, "") << arguments;
    EXPECT_EQ(result.output, "") << arguments;
    // The files are not reset between rounds, so later rounds also show that an existing result is
    // replaced and not appended to.
    EXPECT_EQ(output(), worked_output) << arguments;
  }
}

TEST_F(ProgramTest, EmptyLdFileGivesEmptyOutput) {
  write_file(dir / ld_file, "");
  const run_result result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(output(), "");
}

TEST_F(ProgramTest, BadInputStopsWithOneLineAndEmptyOutput) {
  // The error is only the start of the expected message, so a row may leave out the tail. The s
  // suffix on the NUL row keeps the bytes after the NUL.
  struct { const char* file; std::string text; std::string error; } cases[] = {
      {ld_file, "rs1 rs2 0.25\nrs1 rs2 0.25\nrs1 rs3 0.5\n",
       "chr9_LD_unweighted.txt:3: SNP 'rs3' is not in the SNP list"},
      {ld_file, "rs1 rs2 0.25 extra\n", "chr9_LD_unweighted.txt:1: expected 3 fields, found more: 'extra'"},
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
    SetUp();
    write_file(dir / c.file, c.text);
    const run_result result = run();
    EXPECT_EQ(result.status, 1) << c.error;
    // 13 is the length of "weighted_ld: ", so the comparison covers the prefix and the given part
    // of the message.
    EXPECT_EQ(result.errors.substr(0, 13 + c.error.size()), "weighted_ld: " + c.error);
    // The first newline must also be the last character, which means exactly one line. Empty
    // stderr would pass here, as both sides wrap to the same value, but it fails the check above.
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    EXPECT_EQ(output(), "") << c.error;
  }
}

// An input that cannot be opened must stop the program before it touches the output. This holds
// for each of the three inputs, so all of them have to be opened before the output is truncated.
TEST_F(ProgramTest, MissingInputLeavesAnEarlierOutputUntouched) {
  for (const char* missing : {snp_file, ld_file, gene_file}) {
    SetUp();
    std::filesystem::remove(dir / missing);
    const run_result result = run();
    EXPECT_EQ(result.status, 2) << missing;
    EXPECT_EQ(result.errors, "weighted_ld: " + std::string(missing) + ": cannot open: No such file or directory\n");
    EXPECT_EQ(output(), earlier_output) << missing;
  }
}

TEST_F(ProgramTest, MissingInputCreatesNoOutput) {
  std::filesystem::remove(dir / output_file);
  std::filesystem::remove(dir / gene_file);
  EXPECT_EQ(run().status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / output_file));
}

TEST_F(ProgramTest, InputThatIsADirectoryIsAReadError) {
  std::filesystem::remove(dir / ld_file);
  std::filesystem::create_directory(dir / ld_file);
  const run_result result = run();
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "weighted_ld: chr9_LD_unweighted.txt: cannot read: Is a directory\n");
  // Unlike a missing input, a directory opens without error and fails only when read. By then the
  // output has been emptied, so the earlier result is gone.
  EXPECT_EQ(output(), "");
}

TEST_F(ProgramTest, OutputThatIsADirectoryCannotBeCreated) {
  std::filesystem::remove(dir / output_file);
  std::filesystem::create_directory(dir / output_file);
  const run_result result = run();
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "weighted_ld: chr9_LD_processed.txt: cannot create: Is a directory\n");
}

TEST_F(ProgramTest, FullDiskIsAWriteError) {
  // The regular file has to go first, because create_symlink fails on a name that exists.
  std::filesystem::remove(dir / output_file);
  std::filesystem::create_symlink("/dev/full", dir / output_file);
  const run_result result = run();
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "weighted_ld: chr9_LD_processed.txt: cannot write: No space left on device\n");
}

TEST_F(ProgramTest, ReadsAndWritesNamedPipes) {
  std::filesystem::remove(dir / ld_file);
  std::filesystem::remove(dir / output_file);
  write_file(dir / "pairs.txt", worked_ld_pairs);
  // The pause comes after the writer has opened its pipe, so the program has to wait for data and
  // must not take the silence for the end of input. Both readers and writers run in the background
  // since opening a pipe blocks until its other end is open.
  const run_result result = run_in(
      dir.path(), "gzip pairs.txt && mkfifo " + std::string(ld_file) + " " + output_file + " && " +
                      "{ (sleep 0.2; zcat pairs.txt.gz) > " + ld_file + " & } && " +
                      "{ cat " + output_file + " > copied.txt & } && " + weighted_ld_program() +
                      " && wait");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(read_file(dir / "copied.txt"), worked_output);
}

// Uses no fixture, because copy_file refuses to overwrite and the directory must therefore start
// without the input files.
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
