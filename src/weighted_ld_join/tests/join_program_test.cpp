// The built weighted_ld_join on the parts that the built weighted_ld_prepare
// and weighted_ld write: the network with the study names, plain or
// compressed; and each way a part can be incomplete, which leaves no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

std::string join_program() { return under_checker(JOIN_PROGRAM); }
std::string prepare_program() { return under_checker(PREPARE_PROGRAM); }

const std::string indel = "chr9:16001031:CGACGGCAGC:A";

// A chain of count SNPs, each paired with the next, so that --split cuts
// it into parts of 2000 SNPs: pairs 1 to 1999, 2000 to 3998, ... Every
// tenth SNP has a long ID, aliased in the sets, and the sixth the ID '@5',
// which reads as an alias, so it is one too (@1005).
struct chain {
  std::string bim, ld;
  std::vector<std::string> network; // pair i's two lines as weighted_ld writes them, by study names
  std::string network_of(std::size_t first, std::size_t last) const { // pairs first to last
    std::string text;
    for (std::size_t i = first; i <= last; ++i) text += network[i];
    return text;
  }
};
chain chain_of(int count) {
  chain c{"", "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n", {""}};
  const auto name = [](int i) {
    if (i == 5) return std::string("@5");
    return i % 10 == 0 ? "chr9:" + std::to_string(1000 + i) + ":ACGTACGTACGT:A" : "s" + std::to_string(i);
  };
  for (int i = 0; i < count; ++i) {
    c.bim += "9 " + name(i) + " 0 " + std::to_string(1000 + i) + " A G\n";
    if (i == 0) continue;
    c.ld += "9 1 " + name(i - 1) + " 9 2 " + name(i) + " 0.5\n";
    c.network.push_back(name(i - 1) + " " + name(i) + " 0.900000\n" + name(i) + " " + name(i - 1) + " 0.900000\n");
  }
  return c;
}

class JoinProgramTest : public ::testing::Test {
protected:
  // Writes the parts of count SNPs into folder and converts each.
  void write_parts(int count, const std::string& folder = "parts") {
    pairs = chain_of(count);
    const chain& c = pairs;
    write_file(dir / "study.bim", c.bim);
    write_file(dir / "study.ld", c.ld);
    write_file(dir / "genes.bed", "chr9\t0\t10\tG\n");
    const run_result prepared =
        run_in(dir.path(), prepare_program() + " --bim study.bim --ld study.ld --genes genes.bed --chromosome 9 "
                                               "--split --output-dir " + folder + " --allow-intergenic");
    ASSERT_EQ(prepared.status, 0) << prepared.errors;
    for (const fs::directory_entry& part : fs::directory_iterator(dir / folder)) {
      if (!part.is_directory()) continue; // the count of the parts
      const run_result converted = run_in(part.path(), weighted_ld_program());
      ASSERT_EQ(converted.status, 0) << converted.errors;
    }
  }
  run_result join(const std::string& arguments) { return run_in(dir.path(), join_program() + " " + arguments); }
  // The folder holds nothing but what it held before the join: no file
  // under the network's name, no temporary file.
  void expect_nothing_written(const std::string& name) {
    EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
  }
  temp_dir dir;
  chain pairs;
};

// Makes a file newer than another, by a second.
void make_newer(const fs::path& path, const fs::path& than) {
  fs::last_write_time(path, fs::last_write_time(than) + std::chrono::seconds(1));
}

} // namespace

TEST_F(JoinProgramTest, JoinsThePartsInOrderWithTheStudyNames) {
  write_parts(4500);
  ASSERT_TRUE(fs::exists(dir / "parts/part-0003"));
  const run_result result = join("parts -o network.txt");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, "");
  const std::string network = pairs.network_of(1, 4499);
  EXPECT_EQ(read_file(dir / "network.txt"), network);
  EXPECT_EQ(read_file(dir / "parts/part-0001/chr9_snp_names.txt").substr(0, 46),
            "@1000\tchr9:1000:ACGTACGTACGT:A\n@1005\t@5\n@1010\t");
  // By the name's ending: gzip and zstd, which decompress to the same.
  ASSERT_EQ(join("parts --output network.txt.gz").status, 0);
  ASSERT_EQ(join("--output=network.txt.zst parts").status, 0);
  EXPECT_EQ(run_in(dir.path(), "gzip -dc network.txt.gz").output, network);
  const run_result zstd = run_in(dir.path(), "zstd -dc network.txt.zst");
  if (zstd.status != 127) {
    EXPECT_EQ(zstd.output, network);
  }
  // One set folder; a name starting with '-' after "--".
  fs::rename(dir / "parts/part-0002", dir / "-one");
  ASSERT_EQ(join("-o one.txt -- -one").status, 0);
  EXPECT_EQ(read_file(dir / "one.txt"), pairs.network_of(2000, 3998));
}

// A part written without aliases, as before they were, is read as it is;
// one whose SNP list holds an alias lacks its table.
TEST_F(JoinProgramTest, ASetWithoutAnAliasTable) {
  fs::create_directory(dir / "set");
  write_file(dir / "set/chr9_raw_processed.txt", "a 1 A/G\nb 2 A/G\n");
  write_file(dir / "set/chr9_gene_processed.txt", "G . . 5 9\n");
  write_file(dir / "set/chr9_LD_unweighted.txt", "a b 0.25\n");
  ASSERT_EQ(run_in(dir / "set", weighted_ld_program()).status, 0);
  ASSERT_EQ(join("set -o network.txt").status, 0);
  EXPECT_EQ(read_file(dir / "network.txt"), "a b 0.650000\nb a 0.650000\n");
  write_file(dir / "set/chr9_raw_processed.txt", "a 1 A/G\n@2 2 A/G\n");
  write_file(dir / "set/chr9_LD_unweighted.txt", "a @2 0.25\n");
  ASSERT_EQ(run_in(dir / "set", weighted_ld_program()).status, 0);
  const run_result result = join("set -o network2.txt");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "weighted_ld_join: set/chr9_snp_names.txt: no such file, and the SNP list names '@2', "
                           "an alias: the set is incomplete; run weighted_ld_prepare again\n");
}

// Pairs that name an alias the table lacks, though the SNP list does not
// name it (as weighted_ld does not check): an error, not the alias written
// as a study name.
TEST_F(JoinProgramTest, APairOfAnAliasWithoutARow) {
  fs::create_directory(dir / "set");
  write_file(dir / "set/chr9_raw_processed.txt", "a 1 A/G\nb 2 A/G\n");
  write_file(dir / "set/chr9_gene_processed.txt", "G . . 5 9\n");
  write_file(dir / "set/chr9_LD_unweighted.txt", "a b 0.25\na @2 0.25\n");
  write_file(dir / "set/chr9_snp_names.txt", "");
  write_file(dir / "set/chr9_LD_processed.txt", "a b 0.650000\nb a 0.650000\na @2 0.650000\n@2 a 0.650000\n");
  const run_result result = join("set -o network.txt");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "weighted_ld_join: set/chr9_snp_names.txt: has no row for the alias '@2' that "
                           "chr9_LD_unweighted.txt names: the set is incomplete; run weighted_ld_prepare again\n");
  expect_nothing_written("network.txt");
}

// A set of 30,000 pairs, whose lines run across the ends of what the join
// reads at a time, without aliases, joined before a part with
// them, plain and to gzip; its output with CR LF line ends; and a line damaged on either side
// of such an end, which is named as anywhere else.
TEST_F(JoinProgramTest, ALargeSetWithoutAliasesBeforeOneWithThem) {
  write_parts(4500);
  const fs::path set = dir / "parts/part-0001";
  for (const char* name : {"chr9_snp_names.txt", "chr9_LD_processed.txt"}) fs::remove(set / name);
  std::string snps, ld;
  const auto name = [](int i) { return "s" + std::string(static_cast<std::size_t>(i % 7), 'x') + std::to_string(i); };
  for (int i = 0; i < 2000; ++i) {
    snps += name(i) + " " + std::to_string(1000 + i) + " A/G\n";
    for (int step = 1; step <= 15; ++step) ld += name(i) + " " + name((i + step) % 2000) + " 0.25\n";
  }
  write_file(set / "chr9_raw_processed.txt", snps);
  write_file(set / "chr9_LD_unweighted.txt", ld);
  ASSERT_EQ(run_in(set, weighted_ld_program()).status, 0);
  const std::string converted = read_file(set / "chr9_LD_processed.txt");
  ASSERT_GT(ld.size(), 2 * 256 * 1024u);
  ASSERT_GT(converted.size(), 2 * 512 * 1024u);
  ASSERT_EQ(join("parts -o network.txt").status, 0);
  EXPECT_EQ(read_file(dir / "network.txt"), converted + pairs.network_of(2000, 4499));
  // Long runs of lines go to the compressor as they are.
  ASSERT_EQ(join("parts -o network.txt.gz").status, 0);
  EXPECT_EQ(run_in(dir.path(), "gzip -dc network.txt.gz").output, converted + pairs.network_of(2000, 4499));

  std::string crlf;
  for (const char c : converted) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write_file(set / "chr9_LD_processed.txt", crlf);
  ASSERT_EQ(join("parts -o network.txt").status, 0);
  EXPECT_EQ(read_file(dir / "network.txt"), converted + pairs.network_of(2000, 4499));

  // The line that runs across the end of the join's first read of each
  // file (512 KiB of the output, 256 KiB of the pairs), and the lines on
  // either side of it.
  const auto line_at = [](const std::string& text, std::size_t offset) {
    return std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n') + 1;
  };
  const std::int64_t output_line = line_at(converted, 512 * 1024), pair_line = line_at(ld, 256 * 1024);
  fs::remove(dir / "network.txt");
  for (const std::int64_t damaged : {output_line - 1, output_line, output_line + 1, 2 * pair_line - 2,
                                     2 * pair_line - 1, 2 * pair_line, 2 * pair_line + 1}) {
    std::size_t start = 0;
    for (std::int64_t i = 1; i < damaged; ++i) start = converted.find('\n', start) + 1;
    write_file(set / "chr9_LD_processed.txt", converted.substr(0, start) + "x" + converted.substr(start));
    const run_result result = join("parts -o network.txt");
    EXPECT_EQ(result.status, 1) << damaged;
    const std::string located = "weighted_ld_join: parts/part-0001/chr9_LD_processed.txt:" + std::to_string(damaged) +
                                ": 'x" + converted.substr(start, converted.find('\n', start) - start) +
                                "' is not weighted_ld's line ";
    EXPECT_EQ(result.errors.substr(0, located.size()), located) << damaged;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << damaged;
    expect_nothing_written("network.txt");
  }
}

// Each damage is done to part-0002 of three, or to the folder of the parts.
TEST_F(JoinProgramTest, AnIncompletePartIsOneLineAndNoFile) {
  write_parts(3000, "fewer"); // two parts, of another run
  write_parts(4500);
  ASSERT_EQ(read_file(dir / "parts/part_count.txt"), "3\n");
  ASSERT_EQ(run_in(dir.path(), "cp -rp parts pristine").status, 0);
  const std::string converted = read_file(dir / "parts/part-0002/chr9_LD_processed.txt");
  struct {
    const char* name;
    void (*damage)(const fs::path& part, const std::string& converted);
    int status;
    std::string error;
  } cases[] = {
      {"not converted", [](const fs::path& part, const std::string&) { fs::remove(part / "chr9_LD_processed.txt"); },
       1, "parts/part-0002/chr9_LD_processed.txt: no such file: run weighted_ld in parts/part-0002 first"},
      {"older than its pairs",
       [](const fs::path& part, const std::string&) {
         make_newer(part / "chr9_LD_unweighted.txt", part / "chr9_LD_processed.txt");
       },
       1,
       "parts/part-0002/chr9_LD_processed.txt: is older than chr9_LD_unweighted.txt beside it: made from earlier "
       "inputs; run weighted_ld in parts/part-0002 again"},
      {"older than the alias table",
       [](const fs::path& part, const std::string&) {
         make_newer(part / "chr9_snp_names.txt", part / "chr9_LD_processed.txt");
       },
       1, "parts/part-0002/chr9_LD_processed.txt: is older than chr9_snp_names.txt beside it"},
      {"emptied by a failed run",
       [](const fs::path& part, const std::string&) { write_file(part / "chr9_LD_processed.txt", ""); }, 1,
       "parts/part-0002/chr9_LD_processed.txt: is empty, but chr9_LD_unweighted.txt holds pairs: weighted_ld "
       "empties its output when it fails; run weighted_ld in parts/part-0002 again"},
      {"cut short",
       [](const fs::path& part, const std::string& text) {
         std::size_t end = 0;
         for (int line = 0; line < 1000; ++line) end = text.find('\n', end) + 1;
         write_file(part / "chr9_LD_processed.txt", text.substr(0, end));
       },
       1,
       "parts/part-0002/chr9_LD_processed.txt: ends before the pair at chr9_LD_unweighted.txt:501: cut short; run "
       "weighted_ld in parts/part-0002 again"},
      {"another part's output",
       [](const fs::path& part, const std::string&) {
         fs::copy_file(part / "../part-0001/chr9_LD_processed.txt", part / "chr9_LD_processed.txt",
                       fs::copy_options::overwrite_existing);
       },
       1,
       "parts/part-0002/chr9_LD_processed.txt:1: '@1000 s1 0.900000' is not weighted_ld's line 's1999 @3000' for "
       "the pair at chr9_LD_unweighted.txt:1: the output is from other inputs; run weighted_ld in parts/part-0002 "
       "again"},
      {"a line beyond the pairs",
       [](const fs::path& part, const std::string& text) {
         write_file(part / "chr9_LD_processed.txt", text + "a b 0.5\n");
       },
       1,
       "parts/part-0002/chr9_LD_processed.txt:3999: a line beyond the pairs of chr9_LD_unweighted.txt: the output "
       "is from other inputs; run weighted_ld in parts/part-0002 again"},
      {"a part missing", [](const fs::path& part, const std::string&) { fs::remove_all(part); }, 1,
       "parts/part-0002: no such part, but part-0003 is there: a part is missing; run weighted_ld_prepare --split "
       "again"},
      {"the last part missing", [](const fs::path& part, const std::string&) { fs::remove_all(part / "../part-0003"); },
       1,
       "parts/part-0003: no such part, but part_count.txt counts 3 parts: a part is missing; run "
       "weighted_ld_prepare --split again"},
      {"the count missing", [](const fs::path& part, const std::string&) { fs::remove(part / "../part_count.txt"); },
       1,
       "parts/part_count.txt: no such file: the count of the parts, which weighted_ld_prepare --split writes with "
       "them, is missing, and without it a lost last part would go unseen; run weighted_ld_prepare --split again"},
      {"a count of more parts",
       [](const fs::path& part, const std::string&) { write_file(part / "../part_count.txt", "5\n"); }, 1,
       "parts/part-0004: no such part, but part_count.txt counts 5 parts: a part is missing; run "
       "weighted_ld_prepare --split again"},
      {"a count that is not a number",
       [](const fs::path& part, const std::string&) { write_file(part / "../part_count.txt", "3 parts\n"); }, 1,
       "parts/part_count.txt:1: not a count of parts: '3 parts\\x0a'; run weighted_ld_prepare --split again"},
      {"a rerun of fewer parts copied over",
       [](const fs::path& part, const std::string&) {
         ASSERT_EQ(run_in(part / "../..", "cp -rp fewer/. parts/").status, 0);
       },
       1,
       "parts/part-0003: a part beyond the 2 that part_count.txt counts: left from another run; run "
       "weighted_ld_prepare --split again into a new or empty folder"},
      {"the SNP list missing",
       [](const fs::path& part, const std::string&) { fs::remove(part / "chr9_raw_processed.txt"); }, 1,
       "parts/part-0002/chr9_raw_processed.txt: no such file: the set is incomplete; run weighted_ld_prepare again"},
      {"a broken alias table",
       [](const fs::path& part, const std::string& text) {
         write_file(part / "chr9_snp_names.txt", "@1 a b\n");
         write_file(part / "chr9_LD_processed.txt", text);
       },
       1, "parts/part-0002/chr9_snp_names.txt:1: expected an alias and a name, parted by a tab"},
      {"a row of the alias table lost",
       [](const fs::path& part, const std::string& text) {
         const std::string table = read_file(part / "chr9_snp_names.txt");
         write_file(part / "chr9_snp_names.txt", table.substr(table.find('\n') + 1));
         write_file(part / "chr9_LD_processed.txt", text);
       },
       1,
       "parts/part-0002/chr9_snp_names.txt: has no row for the alias '@3000' that chr9_raw_processed.txt names: the "
       "set is incomplete; run weighted_ld_prepare again"},
      {"a row of another run in the alias table",
       [](const fs::path& part, const std::string& text) {
         write_file(part / "chr9_snp_names.txt", read_file(part / "chr9_snp_names.txt") + "@1005\t@5\n");
         write_file(part / "chr9_LD_processed.txt", text);
       },
       1,
       "parts/part-0002/chr9_snp_names.txt: has a row for the alias '@1005', which chr9_raw_processed.txt does not "
       "name: the table is from another run; run weighted_ld_prepare again"},
      {"an alias listed twice",
       [](const fs::path& part, const std::string& text) {
         write_file(part / "chr9_snp_names.txt", "@1\ta\n@2\tb\n@1\tc\n");
         write_file(part / "chr9_LD_processed.txt", text);
       },
       1, "parts/part-0002/chr9_snp_names.txt: lists the alias '@1' twice"},
  };
  for (const auto& c : cases) {
    const fs::path part = dir / "parts/part-0002";
    c.damage(part, converted);
    const run_result result = join("parts -o network.txt");
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.errors.substr(0, 18 + c.error.size()), "weighted_ld_join: " + c.error) << c.name;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << c.name;
    expect_nothing_written("network.txt");
    // Back to the parts as written and converted, their times kept.
    ASSERT_EQ(run_in(dir.path(), "rm -rf parts && cp -rp pristine parts").status, 0);
  }
}

TEST_F(JoinProgramTest, RefusesWhatItCannotWrite) {
  write_parts(100);
  struct {
    const char* arguments;
    int status;
    std::string error;
  } cases[] = {
      {"parts -o parts/part-0001/chr9_LD_processed.txt", 2,
       "parts/part-0001/chr9_LD_processed.txt: is the same file as parts/part-0001/chr9_LD_processed.txt, which the "
       "join reads; nothing written"},
      {"parts -o missing/network.txt", 2, "missing/network.txt: cannot create: No such file or directory"},
      {"nowhere -o network.txt", 2, "nowhere: no such folder"},
      // Control bytes of a name are written as \xNN: the error stays one line.
      {"\"$(printf 'now\\033[31m\\nhere')\" -o network.txt", 2, "now\\x1b[31m\\x0ahere: no such folder"},
      {". -o network.txt", 1,
       ".: holds neither chr9_raw_processed.txt nor the parts of weighted_ld_prepare --split (part-0001/, ...)"},
      {"parts", 1, "missing option -o FILE (see --help)"},
      {"-o network.txt", 1, "missing the folder DIR (see --help)"},
      {"parts more -o network.txt", 1, "one folder only: 'parts' and 'more' (see --help)"},
      {"parts -o a -o b", 1, "option -o is given twice (see --help)"},
      {"parts -o", 1, "option -o needs a value (see --help)"},
      {"parts --output=", 1, "option -o has an empty value (see --help)"},
      {"--split parts -o network.txt", 1, "unknown option '--split' (see --help)"},
  };
  for (const auto& c : cases) {
    const run_result result = join(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments;
    EXPECT_EQ(result.errors, "weighted_ld_join: " + c.error + "\n") << c.arguments;
    expect_nothing_written("network.txt");
  }
  const run_result help = join("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.substr(0, 40), "usage: weighted_ld_join DIR -o FILE\n    ");
  EXPECT_EQ(join("--version").output.substr(0, 17), "weighted_ld_join ");
}

// A signal while the join waits on a part (here its output is a named pipe
// that nothing writes) removes the temporary file and ends the join by that
// signal, with one line.
TEST_F(JoinProgramTest, ASignalLeavesNoFile) {
  if (!program_checker().empty()) GTEST_SKIP() << "the signal would reach the checker";
  write_parts(100);
  const fs::path output = dir / "parts/part-0001/chr9_LD_processed.txt";
  const auto written = fs::last_write_time(output);
  fs::remove(output);
  ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
  fs::last_write_time(output, written);
  const run_result result = run_in(dir.path(), join_program() + " parts -o network.txt & pid=$!; "
                                                                "while ! ls -a | grep -q '^\\.network'; do sleep 0.01; done; "
                                                                "kill -TERM $pid; wait $pid 2>/dev/null");
  EXPECT_EQ(result.status, 128 + 15);
  EXPECT_EQ(result.errors, "weighted_ld_join: interrupted by SIGTERM; no file written\n");
  expect_nothing_written("network.txt");
}
