// Failing files and hostile input, end to end: a nonzero exit always comes
// with one line on stderr, and never with a partial output left looking
// complete; exit status 0 always comes with the whole output.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "program_fixture.h"

namespace {

class FaultInjection : public ProgramTest {
protected:
  void expect_one_line_error(const run_result& result, int status, const std::string& message) {
    EXPECT_EQ(result.status, status) << message;
    EXPECT_EQ(result.errors, "weighted_ld: " + message + "\n");
  }
};

} // namespace

TEST_F(FaultInjection, InputThatIsADirectoryIsAReadError) {
  for (const char* input : {snp_file, ld_file, gene_file}) {
    SetUp();
    std::filesystem::remove(dir / input);
    std::filesystem::create_directory(dir / input);
    expect_one_line_error(run(), 2, std::string(input) + ": cannot read: Is a directory");
    EXPECT_EQ(output(), "") << input;
    std::filesystem::remove(dir / input);
  }
}

TEST_F(FaultInjection, OutputThatIsADirectoryCannotBeCreated) {
  std::filesystem::remove(dir / output_file);
  std::filesystem::create_directory(dir / output_file);
  expect_one_line_error(run(), 2, "chr9_LD_processed.txt: cannot create: Is a directory");
}

TEST_F(FaultInjection, FullDiskIsAWriteError) {
  std::filesystem::remove(dir / output_file);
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
    SetUp();
    write_file(dir / c.file, c.text);
    expect_one_line_error(run(), 1, c.error);
    EXPECT_EQ(output(), "") << c.why;
  }
}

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
  const run_result result = run_in(
      dir.path(), "mkfifo " + std::string(output_file) + " && { head -c 10 " + output_file +
                      " > /dev/null & } && " + weighted_ld_program() + "; echo \"status $?\"; wait");
  EXPECT_EQ(result.output, "status 2\n");
  EXPECT_EQ(result.errors, "weighted_ld: chr9_LD_processed.txt: cannot write: Broken pipe\n");
}

// An output that is one of the inputs under another name would empty that
// input before it is read.
TEST_F(FaultInjection, OutputLinkedToAnInputTouchesNothing) {
  for (const bool symbolic : {true, false}) {
    for (const char* input : {snp_file, ld_file, gene_file}) {
      SetUp();
      const std::string before = read_file(dir / input);
      std::filesystem::remove(dir / output_file);
      if (symbolic) {
        std::filesystem::create_symlink(input, dir / output_file);
      } else {
        std::filesystem::create_hard_link(dir / input, dir / output_file);
      }
      expect_one_line_error(run(), 2, std::string(output_file) + ": is the same file as " + input + "; nothing written");
      EXPECT_EQ(read_file(dir / input), before) << input;
    }
  }
}

// The same for an input that is a named pipe: the program would wait forever
// to read a pipe whose write end it holds itself (hence the timeout).
TEST_F(FaultInjection, OutputLinkedToAnInputPipeTouchesNothing) {
  for (const bool symbolic : {true, false}) {
    for (const char* input : {snp_file, ld_file, gene_file}) {
      SetUp();
      const std::string text = read_file(dir / input);
      write_file(dir / "input.txt", text);
      std::filesystem::remove(dir / input);
      std::filesystem::remove(dir / output_file);
      const std::string link = symbolic ? "ln -s " : "ln ";
      const run_result result = run_in(
          dir.path(), "mkfifo " + std::string(input) + " && " + link + input + " " + output_file +
                          " && { cat input.txt > " + input + " & } && timeout 10 " + weighted_ld_program() +
                          "; echo \"status $?\"; wait");
      EXPECT_EQ(result.output, "status 2\n") << input;
      EXPECT_EQ(result.errors, std::string("weighted_ld: ") + output_file + ": is the same file as " + input +
                                   "; nothing written\n");
      std::filesystem::remove(dir / output_file); // SetUp would write into the pipe
      std::filesystem::remove(dir / input);
    }
  }
}

TEST_F(FaultInjection, FileSizeLimitIsAWriteError) {
  std::string pairs;
  for (int i = 0; i < 200000; ++i) pairs += "rs1 rs2 0.25\n";
  write_file(dir / ld_file, pairs);
  const run_result result = run_in(dir.path(), "ulimit -f 1000 && " + weighted_ld_program());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "weighted_ld: chr9_LD_processed.txt: cannot write: File too large\n");
  EXPECT_EQ(output(), "");
}

// The program is stopped while it waits for more input, after it has written
// more than a megabyte of output: every terminating signal that can be
// caught empties a file output. A pipe's reader has read that much already,
// so the message says the output is incomplete.
TEST_F(FaultInjection, InterruptedRunLeavesTheOutputEmpty) {
  struct { int number; const char* name; bool output_is_pipe; } cases[] = {
      {SIGINT, "INT", false},   {SIGTERM, "TERM", false}, {SIGHUP, "HUP", false},
      {SIGQUIT, "QUIT", false}, {SIGALRM, "ALRM", false}, {SIGUSR1, "USR1", false},
      {SIGUSR2, "USR2", false}, {SIGXCPU, "XCPU", false}, {SIGVTALRM, "VTALRM", false},
      {SIGPROF, "PROF", false}, {SIGINT, "INT", true},    {SIGQUIT, "QUIT", true},
  };
  std::string pairs;
  for (int i = 0; i < 50000; ++i) pairs += "rs1 rs2 0.25\n";
  for (const auto& c : cases) {
    const std::string why = std::string("SIG") + c.name + (c.output_is_pipe ? " with a pipe as output" : "");
    SetUp();
    write_file(dir / "pairs.txt", pairs);
    std::filesystem::remove(dir / ld_file);
    std::filesystem::remove(dir / output_file);
    // The output written so far: the file itself, or what a reader of the
    // pipe copied.
    const std::string written = c.output_is_pipe ? "copied.txt" : output_file;
    const std::string reader =
        c.output_is_pipe ? "mkfifo " + std::string(output_file) + " && { cat " + output_file + " > copied.txt & } && "
                         : "";
    // A background job of a script starts with SIGINT and SIGQUIT ignored,
    // which the program keeps; env gives it the defaults back. No core
    // file is left by SIGQUIT.
    const run_result result = run_in(
        dir.path(), "ulimit -c 0 && : > " + written + " && " + reader + "mkfifo " + ld_file +
                        " && { (cat pairs.txt; sleep 5) > " + ld_file + " & } && feeder=$! && " +
                        "{ env --default-signal " + weighted_ld_program() + " & } && program=$! && tries=0 && " +
                        "while [ $(wc -c < " + written + ") -lt 1000000 ] && [ $tries -lt 400 ]; do sleep 0.05; " +
                        "tries=$((tries + 1)); done; kill -" + c.name + " $program; wait $program; " +
                        "echo \"status $?\"; kill $feeder; wait");
    EXPECT_EQ(result.output, "status " + std::to_string(128 + c.number) + "\n") << why;
    // The shell may add a line of its own about the signal.
    EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')),
              std::string("weighted_ld: chr9_LD_processed.txt: interrupted by SIG") + c.name +
                  (c.output_is_pipe ? "; output incomplete" : "; output left empty"));
    if (c.output_is_pipe) {
      EXPECT_GE(read_file(dir / written).size(), 1000000u) << why;
    } else {
      EXPECT_EQ(output(), "") << why;
    }
    std::filesystem::remove(dir / ld_file); // SetUp would write into the pipes
    std::filesystem::remove(dir / output_file);
  }
}

// With descriptors for the files alone, none is left for the duplicate
// that an interruption would empty: the run stops before it writes, and a
// bad record late in the file cannot leave a partial output either.
TEST_F(FaultInjection, UnguardedOutputIsNeverWritten) {
  // A checker, and the sanitizers' runtime, need descriptors of their own.
  if (!program_checker().empty()) GTEST_SKIP() << "the program runs under a checker";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitizer build";
#endif
  std::string pairs;
  for (int i = 0; i < 100000; ++i) pairs += "rs1 rs2 0.25\n";
  write_file(dir / ld_file, pairs + "rs1 rs2\n");
  // A new descriptor takes the lowest free number, below the limit: room
  // for the three inputs and the output beside whatever descriptors the
  // program inherits (a test runner may leave some open), but not for the
  // output's duplicate.
  const run_result result = run_in(
      dir.path(), "free=0 limit=0; while [ $free -lt 4 ]; do [ -e /proc/$$/fd/$limit ] || free=$((free + 1)); "
                  "limit=$((limit + 1)); done; ulimit -n $limit && " + weighted_ld_program());
  expect_one_line_error(result, 2, "chr9_LD_processed.txt: cannot guard against an interruption: Too many open files");
  EXPECT_EQ(output().size(), 0u);
}

TEST_F(FaultInjection, InputsInAnotherFormatAreReportedAsThat) {
  struct { const char* why; const char* file; std::string text; std::string error; } cases[] = {
      {"raw LD table with its header", ld_file,
       "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 100 rs1 9 200 rs2 0.25\n",
       "chr9_LD_unweighted.txt:1: expected 3 fields, found 7 (first extra: 'CHR_B')"},
      {"comma-separated pairs", ld_file, "rs1,rs2,0.25\n", "chr9_LD_unweighted.txt:1: expected 3 fields, found 1"},
      {"six-column SNP list", snp_file, "9 rs1 0 100 A G\n",
       "chr9_raw_processed.txt:1: expected 3 fields, found 6 (first extra: '100'); a PLINK .bim file? "
       "weighted_ld_prepare writes the SNP list from one"},
      {"SNP list over the capacity", snp_file, [] {
         std::string snps;
         for (int i = 0; i <= 2000; ++i) snps += "rs" + std::to_string(i) + " 1 A/G\n";
         return snps;
       }(),
       "chr9_raw_processed.txt:2001: more than 2000 SNPs; the table holds no more: keep only the SNPs that the LD "
       "file names, or split the pairs with weighted_ld_prepare --split"},
  };
  for (const auto& c : cases) {
    SetUp();
    write_file(dir / c.file, c.text);
    expect_one_line_error(run(), 1, c.error);
    EXPECT_EQ(output(), "") << c.why;
  }
}

// Windows editors start a UTF-8 file with a byte-order mark.
TEST_F(FaultInjection, ByteOrderMarksAreSkipped) {
  for (const char* input : {snp_file, ld_file, gene_file}) {
    SetUp();
    write_file(dir / input, "\xef\xbb\xbf" + read_file(dir / input));
    const run_result result = run();
    EXPECT_EQ(result.status, 0) << input;
    EXPECT_EQ(result.errors, "") << input;
    EXPECT_EQ(output(), worked_output) << input;
  }
}
