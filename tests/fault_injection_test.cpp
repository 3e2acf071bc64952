// Failing files and hostile input, end to end: a nonzero exit always comes
// with one line on stderr, and never with a partial output left looking
// complete; exit status 0 always comes with the whole output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_fixture.h"

namespace {

class FaultInjection : public ProgramTest {
protected:
  // Compares the whole of stderr, so a second line, a missing newline or a longer message fails
  // too. In these tests status 1 goes with bad content in an input and status 2 with a file
  // operation that failed.
  void expect_one_line_error(const run_result& result, int status, const std::string& message) {
    EXPECT_EQ(result.status, status) << message;
    EXPECT_EQ(result.errors, "weighted_ld: " + message + "\n");
  }
};

} // namespace

TEST_F(FaultInjection, InputThatIsADirectoryIsAReadError) {
  for (const char* input : {snp_file, ld_file, gene_file}) {
    // Each round breaks a different input, so the files are set up afresh to leave just one fault
    // at a time.
    SetUp();
    std::filesystem::remove(dir / input);
    // Linux lets a directory be opened for reading and fails at the first read, hence "cannot
    // read" and not "cannot open".
    std::filesystem::create_directory(dir / input);
    expect_one_line_error(run(), 2, std::string(input) + ": cannot read: Is a directory");
    EXPECT_EQ(output(), "") << input;
    // Frees the name, so that the next round can have an ordinary file there again.
    std::filesystem::remove(dir / input);
  }
}

TEST_F(FaultInjection, OutputThatIsADirectoryCannotBeCreated) {
  std::filesystem::remove(dir / output_file);
  // Opening a directory for writing fails at once, so the error is about creating the output, not
  // about writing it.
  std::filesystem::create_directory(dir / output_file);
  expect_one_line_error(run(), 2, "chr9_LD_processed.txt: cannot create: Is a directory");
}

TEST_F(FaultInjection, FullDiskIsAWriteError) {
  std::filesystem::remove(dir / output_file);
  // /dev/full can be opened like a file but fails every write with "No space left on device", so
  // the error arises only when output is flushed.
  std::filesystem::create_symlink("/dev/full", dir / output_file);
  expect_one_line_error(run(), 2, "chr9_LD_processed.txt: cannot write: No space left on device");
}

// A failure after some output has been written (the bad record comes after
// more than a block of good ones) still leaves the output empty.
TEST_F(FaultInjection, LateBadRecordEmptiesALargeOutput) {
  std::string pairs;
  for (int i = 0; i < 100000; ++i) pairs += "rs1 rs2 0.25\n";
  write_file(dir / ld_file, pairs + "rs1 rs2\n");
  expect_one_line_error(run(), 1, "chr9_LD_unweighted.txt:100001: expected 3 fields, found 2");
  EXPECT_EQ(output(), "");
}

TEST_F(FaultInjection, HostileInput) {
  const std::string megabyte(1 << 20, 'x');
  // The text is a std::string because one row holds a NUL byte; that row gives its length, 14,
  // since a plain literal would be cut at the NUL. Overlong tokens must be quoted only in part,
  // which keeps the error line short even for a megabyte of input.
  struct { const char* why; const char* file; std::string text; std::string error; } cases[] = {
      {"1 MB SNP name", ld_file, "rs1 " + megabyte + " 0.5\n",
       "chr9_LD_unweighted.txt:1: SNP name is longer than 19 bytes: 'xxxxxxxxxxxxxxxxxxx'..."},
      {"1 MB LD value", ld_file, "rs1 rs2 0." + std::string(1 << 20, '1') + "\n",
       "chr9_LD_unweighted.txt:1: LD value is longer than 4095 bytes: "
       "'0.11111111111111111111111111111111111111'..."},
      {"NUL byte", ld_file, std::string("rs1 rs2 0.5\n\0\n", 14), "chr9_LD_unweighted.txt:2: NUL byte in the input"},
      {"CR-only line ends", snp_file, "rs1 100 A/G\rrs2 200 C/T\r",
       "chr9_raw_processed.txt:1: carriage return inside a line (only LF and CR LF line ends are read)"},
      {"file ends inside a record", ld_file, "rs1 rs2 0.5\nrs1 rs2",
       "chr9_LD_unweighted.txt:2: expected 3 fields, found 2"},
      {"gene file ends inside a record", gene_file, "G1 a b 150",
       "chr9_gene_processed.txt:1: expected 5 fields, found 4"},
  };
  for (const auto& c : cases) {
    // Restores the files that the row before has overwritten; otherwise its error could be
    // reported again.
    SetUp();
    write_file(dir / c.file, c.text);
    expect_one_line_error(run(), 1, c.error);
    EXPECT_EQ(output(), "") << c.why;
  }
}

// Long fields that are not used in the result, long blank lines, a CR LF line end and name bytes
// that are not valid UTF-8 are all accepted. The names must come out byte for byte. The SNP at 200
// lies in the gene and weighs 0.8, the one at 100 weighs 0.4, so 0.25 becomes 0.25 one way and
// 0.65 the other.
TEST_F(FaultInjection, OddButWellFormedInputIsConverted) {
  write_file(dir / snp_file, "rs1 100 " + std::string(1 << 20, 'x') + "\n\xc3\xa9\xff 200 C/T\n");
  write_file(dir / gene_file, std::string(1 << 20, ' ') + "\nGENE1 " + std::string(1 << 20, 'n') + " p 150 250\n");
  write_file(dir / ld_file, "\t \t\n" + std::string(1 << 20, '\t') + "\nrs1 \xc3\xa9\xff 0.25\r\n");
  const run_result result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(output(), "rs1 \xc3\xa9\xff 0.250000\n\xc3\xa9\xff rs1 0.650000\n");
}

TEST_F(FaultInjection, SlowlyFedInputPipe) {
  std::filesystem::remove(dir / ld_file);
  // The writer runs in the background because opening a named pipe waits for the other end. Its
  // pauses make records arrive piecemeal, and the last one has no newline, yet the result must
  // equal that of a regular file.
  const run_result result = run_in(
      dir.path(), "mkfifo " + std::string(ld_file) + " && " +
                      "{ (for line in 'rs1 rs2 0.25' 'rs2 rs1 0.25' 'rs1 rs1 0.5' 'rs2 rs2 0.0'; do "
                      "printf '%s\\n' \"$line\"; sleep 0.1; done; printf 'rs1 rs2 1.0') > " +
                      ld_file + " & } && " + weighted_ld_program() + " && wait");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(output(), worked_output);
}

TEST_F(FaultInjection, CompressedInputAndOutputThroughPipes) {
  std::filesystem::remove(dir / ld_file);
  std::filesystem::remove(dir / output_file);
  write_file(dir / "pairs.txt", worked_ld_pairs);
  // The reader of the output pipe must already be running, or the program would block on opening
  // it. The final wait lets cat finish before copied.txt is compared.
  const run_result result = run_in(
      dir.path(), "gzip pairs.txt && mkfifo " + std::string(ld_file) + " " + output_file + " && " +
                      "{ zcat pairs.txt.gz > " + ld_file + " & } && " +
                      "{ cat " + output_file + " > copied.txt & } && " + weighted_ld_program() +
                      " && wait");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(read_file(dir / "copied.txt"), worked_output);
}

TEST_F(FaultInjection, OutputPipeClosedEarlyIsAWriteError) {
  std::string pairs;
  for (int i = 0; i < 200000; ++i) pairs += "rs1 rs2 0.25\n";
  write_file(dir / ld_file, pairs);
  std::filesystem::remove(dir / output_file);
  // head leaves after 10 bytes, while 200000 records make megabytes of output, far more than a
  // pipe holds. The semicolon lets echo report the status even though the program failed; status 2
  // shows that it ended by itself and was not killed by SIGPIPE.
  const run_result result = run_in(
      dir.path(), "mkfifo " + std::string(output_file) + " && { head -c 10 " + output_file +
                      " > /dev/null & } && " + weighted_ld_program() + "; echo \"status $?\"; wait");
  EXPECT_EQ(result.output, "status 2\n");
  EXPECT_EQ(result.errors, "weighted_ld: chr9_LD_processed.txt: cannot write: Broken pipe\n");
}
