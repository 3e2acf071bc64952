// The built weighted_ld_prepare's outputs as a whole: the paths it refuses,
// what it replaces and removes, and what a failure or a signal at any moment
// leaves: the whole earlier state or the whole new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "prepare_test_support.h"
#include "test_support.h"
#include "weighted_ld_files.h"

namespace fs = std::filesystem;

namespace {

const char* const ld_text = " CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 100 rs1 9 200 rs2 0.5\n9 200 rs2 9 300 rs3 0.25\n";
const char* const bim_text = "9 rs1 0 100 A G\n9 rs2 0 200 C T\n9 rs3 0 300 G T\n";
const char* const bed_text = "chr9\t149\t250\tG1\n";
const char* const set_names[] = {snp_list_file_name, ld_pair_file_name, gene_list_file_name};

// The files of a run before it starts, and its options beyond the inputs.
struct scenario {
  const char* name;
  std::string arguments;
  bool earlier_set; // the three files, and weighted_ld's output made from them
};
const scenario one_set{"a set and a node table", "--node-table nodes.tsv", true};
const scenario split_parts{"--split parts and a node table", "--split --output-dir parts --node-table nodes.tsv", false};

// The first line of what the program printed: the shell may add one of its
// own about a signal.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class OutputsProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    write_file(dir / "a.ld", ld_text);
    write_file(dir / "a.bim", bim_text);
    write_file(dir / "genes.bed", bed_text);
  }
  // Only the inputs, the earlier files of s and an earlier node table.
  void start_over(const scenario& s) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    SetUp();
    write_file(dir / "nodes.tsv", "an earlier node table\n");
    if (!s.earlier_set) return;
    for (const char* name : set_names) write_file(dir / name, std::string("an earlier ") + name + "\n");
    write_file(dir / weighted_ld_file_name, "an earlier network\n");
  }
  run_result prepare(const std::string& arguments, const std::string& environment = "") {
    return run_in(dir.path(), environment + prepare_program() + " --bim a.bim --ld a.ld --genes genes.bed "
                                                                "--chromosome 9 " + arguments);
  }
  temp_dir dir;
};

// The environment that preloads the rename of rename_fault.cpp into the
// program, with its settings (shell words).
std::string preloaded_rename(const std::string& settings) {
  return settings + " LD_PRELOAD=" RENAME_FAULT_LIBRARY
                    " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
}

// The environment that makes the program's Nth rename fail ("fail") or
// raise a signal (its number).
std::string rename_fault(int n, const std::string& action) {
  return preloaded_rename("WEIGHTED_LD_RENAME_FAULT='" + std::to_string(n) + " " + action + "'");
}

// Under qemu-i386 the preloaded library would be loaded into qemu itself.
bool rename_fault_works() {
  return program_checker().find("qemu") == std::string::npos;
}

} // namespace

// Refused before anything is written: a node table that would replace an
// input, a file of the set, weighted_ld's output beside it, or go inside a
// part of --split.
TEST_F(OutputsProgramTest, ANodeTableThatNamesAnInputOrAnOutputIsRefused) {
  struct {
    const char* name;
    const char* make; // shell command run first, or ""
    std::string arguments;
    std::string error;
  } cases[] = {
      {"the LD table", "", "--node-table a.ld", "a.ld: --node-table is the same file as --ld a.ld"},
      {"a hard link to the .bim", "ln a.bim nodes.tsv", "--node-table nodes.tsv",
       "nodes.tsv: --node-table is the same file as --bim a.bim"},
      {"a link to the annotation", "ln -s genes.bed nodes.tsv", "--node-table nodes.tsv",
       "nodes.tsv: --node-table is the same file as --genes genes.bed"},
      {"the set's SNP list", "", "--output-dir out --node-table out/chr9_raw_processed.txt",
       "out/chr9_raw_processed.txt: --node-table names the SNP list of the set written into out"},
      {"the set's gene list, by another path", "mkdir sub", "--node-table sub/../chr9_gene_processed.txt",
       "sub/../chr9_gene_processed.txt: --node-table names the gene list of the set written into ."},
      {"the set's alias table", "", "--node-table chr9_snp_names.txt",
       "chr9_snp_names.txt: --node-table names the alias table of the set written into ."},
      {"weighted_ld's output", "", "--node-table ./chr9_LD_processed.txt",
       "./chr9_LD_processed.txt: --node-table names weighted_ld's output beside the set written into ."},
      {"a part of --split", "", "--split --output-dir parts --node-table parts/part-0001/nodes.tsv",
       "parts/part-0001/nodes.tsv: --node-table is inside a part of the --split directory parts"},
      {"inside a part that exists", "mkdir -p parts/part-0001", "--split --output-dir parts --node-table parts/part-0001/n",
       "parts/part-0001/n: --node-table is inside a part of the --split directory parts"},
      {"the place of a part", "", "--split --output-dir parts --node-table parts/part-0001",
       "parts/part-0001: --node-table names a part of the --split directory parts (part-*)"},
      {"a name the parts' glob reads", "mkdir parts", "--split --output-dir parts --node-table parts/part-x",
       "parts/part-x: --node-table names a part of the --split directory parts (part-*)"},
      {"the count of the parts", "", "--split --output-dir parts --node-table parts/part_count.txt",
       "parts/part_count.txt: --node-table names part_count.txt, the count of the parts of the --split directory "
       "parts"},
      {"the --split directory", "", "--split --output-dir parts --node-table parts/",
       "parts/: --node-table is the output directory parts"},
      {"the output directory", "mkdir out", "--output-dir out --node-table ./out",
       "./out: --node-table is the output directory out"},
      {"the commit's lock file", "", "--node-table .weighted_ld_prepare.lock",
       ".weighted_ld_prepare.lock: --node-table names a file of weighted_ld_prepare's own (.weighted_ld_prepare.*)"},
  };
  for (const auto& c : cases) {
    start_over(one_set);
    fs::remove(dir / "nodes.tsv");
    ASSERT_EQ(run_in(dir.path(), std::string("true ") + (*c.make != '\0' ? "&& " : "") + c.make).status, 0);
    const std::string before = tree_state(dir.path());
    const run_result result = prepare(c.arguments);
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_EQ(result.errors, "weighted_ld_prepare: " + c.error + "; nothing written\n") << c.name;
    EXPECT_EQ(tree_state(dir.path()), before) << c.name;
  }
  // A node table beside the parts, in the --split directory, is fine.
  start_over(split_parts);
  const run_result beside = prepare("--split --output-dir parts --node-table parts/nodes.tsv");
  EXPECT_EQ(beside.status, 0) << beside.errors;
  EXPECT_EQ(read_file(dir / "parts/nodes.tsv").substr(0, 4), "snp\t");
}

// The new files are written in a folder of the run's own: a link planted at
// a name that an earlier version wrote through leads nowhere.
TEST_F(OutputsProgramTest, ALinkPlantedInTheOutputDirectoryIsNeverWrittenThrough) {
  fs::create_directory(dir / "out");
  write_file(dir / "victim", "not to be written\n");
  for (const char* name : {snp_list_file_name, ld_pair_file_name, gene_list_file_name, "nodes.tsv"}) {
    fs::create_symlink("../victim", dir / "out" / (std::string(name) + ".partial"));
  }
  const run_result result = prepare("--output-dir out --node-table out/nodes.tsv");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(read_file(dir / "victim"), "not to be written\n");
  EXPECT_EQ(read_file(dir / "out" / ld_pair_file_name), "rs1 rs2 0.5\nrs2 rs3 0.25\n");
  for (const char* name : set_names) EXPECT_FALSE(fs::is_symlink(dir / "out" / name)) << name;
  EXPECT_TRUE(fs::is_symlink(dir / "out" / "chr9_LD_unweighted.txt.partial"));
}

// Two runs into one folder at once: the one that waits for the rest of its
// LD table while the other writes its set and ends, still writes and
// commits its own.
TEST_F(OutputsProgramTest, TwoRunsIntoOneFolderAtOnceEachCommitAWholeSet) {
  std::string slow_pairs = " CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n", slow_set;
  for (int i = 0; i < 30000; ++i) { // more than a read block
    slow_pairs += "9 100 rs1 9 200 rs2 0.5\n";
    slow_set += "rs1 rs2 0.5\n";
  }
  write_file(dir / "slow.pairs", slow_pairs);
  const std::string arguments = " --bim a.bim --genes genes.bed --chromosome 9";
  const run_result result = run_in(
      dir.path(),
      "mkfifo slow.ld && : >slow.err && entries=$(ls -A | wc -l) && "
      "{ (cat slow.pairs; while [ ! -e go ]; do sleep 0.05; done) > slow.ld & } && { " +
          prepare_program() + arguments + " --ld slow.ld 2>slow.err & } && slow=$! && tries=0 && "
          "while [ \"$(ls -A | wc -l)\" -le $entries ] && [ $tries -lt 400 ]; do sleep 0.05; "
          "tries=$((tries + 1)); done; " +
          prepare_program() + arguments + " --ld a.ld 2>/dev/null; echo \"other $?\"; touch go; wait $slow; "
                                          "echo \"slow $?\"; cat slow.err >&2; rm slow.ld");
  EXPECT_EQ(result.output, "other 0\nslow 0\n") << result.errors;
  EXPECT_EQ(read_file(dir / ld_pair_file_name), slow_set);
  EXPECT_EQ(read_file(dir / snp_list_file_name), "rs1 100 A/G\nrs2 200 C/T\n");
  EXPECT_FALSE(holds_run_folder(dir.path()));
}

// Two runs into one folder, the first one's commit drawn out (by a preloaded
// rename that waits before each rename) and the second run started once the
// first has put one file in place: the second commit waits for the first, and
// the folder holds the second run's whole set, never a mix of both sets,
// which weighted_ld would convert without a complaint.
TEST_F(OutputsProgramTest, TwoCommitsIntoOneFolderNeverMixTheirSets) {
  if (!rename_fault_works()) GTEST_SKIP() << "a preloaded library does not reach a program run under qemu";
  write_file(dir / "genes_b.bed", "chr9\t49\t120\tGB\n");
  const std::string first = prepare_program() + " --bim a.bim --ld a.ld --chromosome 9 --genes genes.bed";
  const std::string second =
      prepare_program() + " --bim a.bim --ld a.ld --chromosome 9 --genes genes_b.bed --min-value 0.3";
  ASSERT_EQ(run_in(dir.path(), first + " --output-dir first && " + second + " --output-dir second").status, 0);
  const run_result result = run_in(
      dir.path(), "{ " + preloaded_rename("WEIGHTED_LD_RENAME_DELAY=0.5 WEIGHTED_LD_RENAME_MARK=started") + first +
                      " --output-dir out 2>/dev/null & } && first=$! && tries=0 && while [ ! -e started ] && "
                      "[ $tries -lt 400 ]; do sleep 0.05; tries=$((tries + 1)); done; " +
                      second + " --output-dir out 2>/dev/null; echo \"second $?\"; wait $first; echo \"first $?\"");
  EXPECT_EQ(result.output, "second 0\nfirst 0\n") << result.errors;
  for (const char* name : set_names) EXPECT_EQ(read_file(dir / "out" / name), read_file(dir / "second" / name)) << name;
  EXPECT_FALSE(holds_run_folder(dir.path()));
}

// While the commit replaces an earlier set and node table, each of their
// names holds a file at every moment: the preloaded rename looks after each
// rename.
TEST_F(OutputsProgramTest, EveryFileExistsAtEveryMomentOfTheCommit) {
  if (!rename_fault_works()) GTEST_SKIP() << "a preloaded library does not reach a program run under qemu";
  start_over(one_set);
  std::string watched = "nodes.tsv";
  for (const char* name : set_names) watched += std::string(":") + name;
  const run_result result = prepare(one_set.arguments, preloaded_rename("WEIGHTED_LD_RENAME_WATCH=" + watched));
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors.find("rename_fault:"), std::string::npos) << result.errors;
  EXPECT_EQ(read_file(dir / ld_pair_file_name), "rs1 rs2 0.5\nrs2 rs3 0.25\n");
}

// The commit's lock file exists only while a run commits: one left by a run
// that was killed meanwhile is taken and removed, and a link planted at its
// name is never followed: the run fails and leaves the earlier files.
TEST_F(OutputsProgramTest, TheCommitLockFileIsTakenOverButNeverThroughALink) {
  start_over(one_set);
  write_file(dir / ".weighted_ld_prepare.lock", "");
  const run_result stale = prepare(one_set.arguments);
  EXPECT_EQ(stale.status, 0) << stale.errors;
  EXPECT_FALSE(holds_run_folder(dir.path()));

  start_over(one_set);
  write_file(dir / "victim", "not to be written\n");
  fs::create_symlink("victim", dir / ".weighted_ld_prepare.lock");
  const std::string before = tree_state(dir.path());
  const run_result planted = prepare(one_set.arguments);
  EXPECT_EQ(planted.status, 2);
  EXPECT_EQ(planted.errors, "weighted_ld_prepare: ./.weighted_ld_prepare.lock: cannot lock the folder for the "
                            "commit: Too many levels of symbolic links\n");
  EXPECT_EQ(tree_state(dir.path()), before);
}

// Every file is written and closed before any is put in place: a node table
// that cannot take its place leaves the earlier files, and no part.
TEST_F(OutputsProgramTest, ANodeTableThatCannotTakeItsPlaceLeavesTheEarlierFiles) {
  for (const scenario& s : {one_set, split_parts}) {
    start_over(s);
    fs::remove(dir / "nodes.tsv");
    fs::create_directories(dir / "nodes.tsv" / "a file's place");
    const std::string before = tree_state(dir.path());
    const run_result result = prepare(s.arguments);
    EXPECT_EQ(result.status, 2) << s.name;
    EXPECT_EQ(result.errors, "weighted_ld_prepare: nodes.tsv: cannot replace: Is a directory\n") << s.name;
    EXPECT_EQ(tree_state(dir.path()), before) << s.name;
  }
  // Nothing of the failed run stands in the way of the next one.
  fs::remove_all(dir / "nodes.tsv");
  const run_result again = prepare(split_parts.arguments);
  EXPECT_EQ(again.status, 0) << again.errors;
}

// Whichever rename of the commit fails (here by a preloaded rename), every
// one done is taken back: the set, the parts, the node table and
// weighted_ld's output beside the set are as they were.
TEST_F(OutputsProgramTest, AFailureAtAnyRenameOfTheCommitLeavesTheEarlierFiles) {
  if (!rename_fault_works()) GTEST_SKIP() << "a preloaded library does not reach a program run under qemu";
  for (const scenario& s : {one_set, split_parts}) {
    int n = 1;
    for (;; ++n) {
      start_over(s);
      const std::string before = tree_state(dir.path());
      const run_result result = prepare(s.arguments, rename_fault(n, "fail"));
      if (result.status == 0) break; // past the commit's last rename
      EXPECT_EQ(result.status, 2) << s.name << ", rename " << n;
      EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << s.name << ", rename " << n;
      EXPECT_NE(result.errors.find(": Input/output error"), std::string::npos) << s.name << ", rename " << n;
      EXPECT_EQ(tree_state(dir.path()), before) << s.name << ", rename " << n;
      if (n == 20) break;
    }
    // One rename for each file, over the earlier one, and one for the
    // removal: the set's four files (with the alias table), the node table
    // and weighted_ld's output; the part, the count of the parts and the
    // node table.
    EXPECT_EQ(n, s.earlier_set ? 7 : 4) << s.name;
  }
}

// Every signal is held while the commit renames: one that comes meanwhile
// (raised here by a preloaded rename) ends the run once the new files are
// all in place, and the line says so.
TEST_F(OutputsProgramTest, ASignalAtAnyRenameOfTheCommitEndsTheRunWithTheWholeNewFiles) {
  if (!rename_fault_works()) GTEST_SKIP() << "a preloaded library does not reach a program run under qemu";
  for (const scenario& s : {one_set, split_parts}) {
    start_over(s);
    ASSERT_EQ(prepare(s.arguments).status, 0);
    const std::string after = tree_state(dir.path());
    int n = 1;
    for (;; ++n) {
      start_over(s);
      const run_result result = prepare(s.arguments, rename_fault(n, std::to_string(SIGTERM)));
      if (result.status == 0) break; // past the commit's last rename
      EXPECT_EQ(result.status, 128 + SIGTERM) << s.name << ", rename " << n;
      EXPECT_EQ(first_line(result.errors),
                "weighted_ld_prepare: interrupted by SIGTERM; the new files were complete and are kept")
          << s.name << ", rename " << n;
      EXPECT_EQ(tree_state(dir.path()), after) << s.name << ", rename " << n;
      if (n == 20) break;
    }
    EXPECT_EQ(n, s.earlier_set ? 7 : 4) << s.name;
  }
}

// The handlers are in place before the first input is opened: a signal
// while the run waits for its annotation is one line too.
TEST_F(OutputsProgramTest, ASignalBeforeAnyOutputExistsIsOneLine) {
  start_over(one_set);
  fs::remove(dir / "genes.bed");
  const std::string before = tree_state(dir.path());
  // The feeder's open of the pipe returns once the program has opened it.
  const run_result result = run_in(
      dir.path(), "mkfifo genes.bed && { (touch opened; sleep 5) > genes.bed & } && feeder=$! && { " +
                      prepare_program() + " --bim a.bim --ld a.ld --genes genes.bed --chromosome 9 & } && program=$! "
                      "&& tries=0 && while [ ! -e opened ] && [ $tries -lt 400 ]; do sleep 0.05; "
                      "tries=$((tries + 1)); done; kill -TERM $program; wait $program; echo \"status $?\"; "
                      "kill $feeder; rm -f opened genes.bed");
  EXPECT_EQ(result.output, "status 143\n");
  EXPECT_EQ(first_line(result.errors), "weighted_ld_prepare: interrupted by SIGTERM; no file written");
  EXPECT_EQ(tree_state(dir.path()), before);
}

// The folders made for a failed run go, with the parents made for them.
TEST_F(OutputsProgramTest, AFailedSplitRunRemovesTheFoldersMadeForIt) {
  snp_chain chain = chain_of_snps(2100);
  write_file(dir / "big.bim", chain.bim);
  write_file(dir / "big.ld", chain.ld + "9 1 s1 9 2 nowhere 0.5\n");
  const std::string before = tree_state(dir.path());
  const run_result result =
      run_in(dir.path(), prepare_program() + " --bim big.bim --ld big.ld --genes genes.bed --chromosome 9 --split "
                                             "--output-dir new/a/b");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "weighted_ld_prepare: big.ld:2101: SNP 'nowhere' is not listed in big.bim on the "
                           "chromosome\n");
  EXPECT_EQ(tree_state(dir.path()), before);
}

// weighted_ld's output in the folder was not made from the new set: it goes
// in the same commit, and the summary line says so, whether or not the files
// it was made from are there.
TEST_F(OutputsProgramTest, AnEarlierNetworkInTheFolderIsRemovedWithTheCommit) {
  fs::create_directory(dir / "loc");
  ASSERT_EQ(prepare("--output-dir loc").status, 0);
  ASSERT_EQ(run_in(dir / "loc", weighted_ld_program()).status, 0);
  ASSERT_TRUE(fs::exists(dir / "loc" / weighted_ld_file_name));

  // A run that fails leaves it with the files it was made from.
  EXPECT_EQ(prepare("--output-dir loc --region 1-150").status, 1);
  EXPECT_TRUE(fs::exists(dir / "loc" / weighted_ld_file_name));

  // Beside an earlier set, and alone (its inputs removed, or a copy).
  fs::create_directory(dir / "other");
  fs::copy_file(dir / "loc" / weighted_ld_file_name, dir / "other" / weighted_ld_file_name);
  for (const char* folder : {"loc", "other"}) {
    const run_result replaced = prepare(std::string("--output-dir ") + folder + " --region 1-250");
    EXPECT_EQ(replaced.status, 0) << replaced.errors;
    const std::string removal = std::string("; removed the earlier ") + folder +
                                "/chr9_LD_processed.txt, which was not made from the new files\n";
    ASSERT_GE(replaced.errors.size(), removal.size()) << folder;
    EXPECT_EQ(replaced.errors.substr(replaced.errors.size() - removal.size()), removal) << folder;
    EXPECT_FALSE(fs::exists(dir / folder / weighted_ld_file_name)) << folder;
    EXPECT_EQ(read_file(dir / folder / ld_pair_file_name), "rs1 rs2 0.5\n") << folder;
  }

  // With nothing to remove, the line says nothing of it.
  const run_result again = prepare("--output-dir other");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(again.errors.find("removed"), std::string::npos) << again.errors;
}
