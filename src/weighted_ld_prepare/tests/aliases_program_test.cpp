// The built weighted_ld_prepare on variant lists with every kind of ID: the
// sets it writes (the aliases and their table), what weighted_ld makes of
// them, and the renamed variant list of --renamed-bim.
#include <gtest/gtest.h>

#include <string>

#include "gzip_text.h"
#include "prepare_test_support.h"
#include "test_support.h"

namespace {

const std::string indel = "chr9:16001031:CGACGGCAGC:A"; // 26 bytes
// A long indel ID, two '.', an rsID listed twice and a site split in two
// records of one ID and position; a variant of chromosome 1 between.
const std::string study_bim = "9\trs1\t0\t100\tA\tG\n"
                              "9\t" + indel + "\t0\t200\tA\tCGACGGCAGC\n"
                              "9\t.\t0\t300\tC\tT\n"
                              "1\trs5\t0\t300\tC\tT\n"
                              "9\t.\t0\t350\tC\tT\n"
                              "9\trs5\t0\t400\tA\tG\n"
                              "9\trs5\t0\t500\tA\tC\n"
                              "9\tsplit\t0\t600\tA\tG\n"
                              "9\tsplit\t0\t600\tA\tT\n";
const std::string table_header = "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n";
// PLINK's table on the list as it is: the '.' and rs5 by position.
const std::string study_ld = table_header + "9 100 rs1 9 200 " + indel + " 0.5\n"
                                            "9 200 " + indel + " 9 300 . 0.25\n"
                                            "9 300 . 9 400 rs5 0.125\n"
                                            "9 350 . 9 500 rs5 1\n";
const char* const genes_bed = "chr9\t150\t320\tG1\n";

class AliasesProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    write_file(dir / "study.bim", study_bim);
    write_file(dir / "study.ld", study_ld);
    write_file(dir / "genes.bed", genes_bed);
  }
  run_result prepare(const std::string& arguments) {
    return run_in(dir.path(), prepare_program() + " " + arguments);
  }
  temp_dir dir;
};

} // namespace

// The set names each SNP by its study name, or by an alias where the name
// is longer than 19 bytes; the alias table maps it back, and weighted_ld
// converts the set as any other.
TEST_F(AliasesProgramTest, WritesStudyNamesAndAliasesThatWeightedLdConverts) {
  const run_result result =
      prepare("--bim study.bim --ld study.ld --genes genes.bed --chromosome 9 --output-dir set");
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors,
            "weighted_ld_prepare: pairs kept: 4; pairs skipped: 0 on other chromosomes, 0 with value nan or inf, 0 "
            "outside the region, 0 below the minimum value; value column: R2, 0 negative; SNPs: 6, 2 in genes; "
            "genes: 1; annotation records skipped: 0 on other chromosomes, 0 not genes; SNPs renamed (ID '.' or "
            "listed more than once): 4, aliased in weighted_ld's files: 1\n");
  EXPECT_EQ(read_file(dir / "set/chr9_raw_processed.txt"),
            "rs1 100 A/G\n@200 200 A/CGACGGCAGC\n9:300:T:C 300 C/T\n9:350:T:C 350 C/T\nrs5~1 400 A/G\n"
            "rs5~2 500 A/C\n");
  EXPECT_EQ(read_file(dir / "set/chr9_snp_names.txt"), "@200\t" + indel + "\n");
  EXPECT_EQ(read_file(dir / "set/chr9_LD_unweighted.txt"),
            "rs1 @200 0.5\n@200 9:300:T:C 0.25\n9:300:T:C rs5~1 0.125\n9:350:T:C rs5~2 1\n");
  const run_result converted = run_in(dir / "set", weighted_ld_program());
  EXPECT_EQ(converted.status, 0) << converted.errors;
  EXPECT_EQ(read_file(dir / "set/chr9_LD_processed.txt"),
            "rs1 @200 0.500000\n@200 rs1 0.900000\n@200 9:300:T:C 0.250000\n9:300:T:C @200 0.250000\n"
            "9:300:T:C rs5~1 0.525000\nrs5~1 9:300:T:C 0.125000\n9:350:T:C rs5~2 1.400000\nrs5~2 9:350:T:C 1.400000\n");
  // The node table shows the study names.
  ASSERT_EQ(prepare("--bim study.bim --ld study.ld --genes genes.bed --chromosome 9 --output-dir set2 "
                    "--node-table nodes.tsv")
                .status,
            0);
  EXPECT_EQ(read_file(dir / "nodes.tsv"),
            "snp\tposition\tweight\tgenes\tdegree\tvalue_sum\tgene_keys\nrs1\t100\t0.4\t.\t1\t0.500000\t.\n" + indel +
                "\t200\t0.8\tG1\t2\t0.750000\tG1\n9:300:T:C\t300\t0.8\tG1\t2\t0.375000\tG1\n9:350:T:C\t350\t0.4\t.\t1\t"
                "1.000000\t.\nrs5~1\t400\t0.4\t.\t1\t0.125000\t.\nrs5~2\t500\t0.4\t.\t1\t1.000000\t.\n");
  // A set without an alias has an empty alias table.
  write_file(dir / "plain.ld", table_header + "9 100 rs1 9 300 . 0.5\n");
  ASSERT_EQ(prepare("--bim study.bim --ld plain.ld --genes genes.bed --chromosome 9 --output-dir set3").status, 0);
  EXPECT_EQ(read_file(dir / "set3/chr9_snp_names.txt"), "");
}

// The site split in two records of one ID and position cannot be told apart
// in a table of the list as it is; in a table of the renamed list it can.
TEST_F(AliasesProgramTest, ASplitSiteNeedsTheRenamedList) {
  write_file(dir / "split.ld", table_header + "9 100 rs1 9 600 split 0.5\n");
  const run_result ambiguous = prepare("--bim study.bim --ld split.ld --genes genes.bed --chromosome 9");
  EXPECT_EQ(ambiguous.status, 1);
  EXPECT_EQ(ambiguous.errors,
            "weighted_ld_prepare: split.ld:2: SNP 'split' at position 600: study.bim lists that ID 2 times at that "
            "position (a multi-allelic site split into records of one ID?), and the LD table cannot tell them apart; "
            "run PLINK on the variant list that weighted_ld_prepare --renamed-bim writes, whose IDs are unique, and "
            "give the LD table of that run\n");
  write_file(dir / "renamed.ld", table_header + "9 100 rs1 9 600 split~1 0.5\n9 100 rs1 9 600 split~2 0.25\n");
  const run_result result =
      prepare("--bim study.bim --ld renamed.ld --genes genes.bed --chromosome 9 --allow-intergenic");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(read_file(dir / "chr9_LD_unweighted.txt"), "rs1 split~1 0.5\nrs1 split~2 0.25\n");
}

// An alias that another SNP of the set has as its name is an error; a SNP
// of that name outside the set is no matter.
TEST_F(AliasesProgramTest, AnAliasThatIsAnotherSnpsNameInTheSetIsAnError) {
  write_file(dir / "at.bim", "9 rs1 0 100 A G\n9 @200 0 150 A G\n9 " + indel + " 0 200 A G\n");
  write_file(dir / "both.ld", table_header + "9 1 @200 9 1 " + indel + " 0.5\n");
  const run_result result = prepare("--bim at.bim --ld both.ld --genes genes.bed --chromosome 9");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "weighted_ld_prepare: at.bim: SNP '" + indel +
                               "' needs an alias in weighted_ld's files, '@200', and that is the name of another SNP "
                               "of the set; give that SNP another ID\n");
  write_file(dir / "one.ld", table_header + "9 1 rs1 9 1 " + indel + " 0.5\n");
  const run_result apart = prepare("--bim at.bim --ld one.ld --genes genes.bed --chromosome 9");
  EXPECT_EQ(apart.status, 0) << apart.errors;
  EXPECT_EQ(read_file(dir / "chr9_snp_names.txt"), "@200\t" + indel + "\n");
}

// A study name that starts with '@' reads as an alias, so it is written as
// one, with its row in the table; an alias that is its own study name is no
// matter, one that is another SNP's still an error.
TEST_F(AliasesProgramTest, AStudyNameThatStartsWithAnAtSignIsAliased) {
  struct {
    const char* name;
    std::string bim, ld;
    std::string snp_list, snp_names; // or the error, in snp_names
  } cases[] = {
      {"'@5' and a long ID", "9 rs1 0 100 A G\n9 @5 0 150 A G\n9 " + indel + " 0 200 A G\n",
       "9 1 rs1 9 1 @5 0.5\n9 1 @5 9 1 " + indel + " 0.25\n", "rs1 100 A/G\n@150 150 A/G\n@200 200 A/G\n",
       "@150\t@5\n@200\t" + indel + "\n"},
      {"'@5' at position 5: its alias is its name", "9 rs1 0 1 A G\n9 @5 0 5 A G\n", "9 1 rs1 9 1 @5 0.5\n",
       "rs1 1 A/G\n@5 5 A/G\n", "@5\t@5\n"},
      {"'@7.1' first at 7, then a long ID", "9 @7.1 0 7 A G\n9 " + indel + " 0 7 A C\n",
       "9 1 @7.1 9 1 " + indel + " 0.5\n", "@7.1 7 A/G\n@7.2 7 A/C\n", "@7.1\t@7.1\n@7.2\t" + indel + "\n"},
      {"a long ID first at 7, then '@7.1'", "9 " + indel + " 0 7 A C\n9 @7.1 0 7 A G\n",
       "9 1 @7.1 9 1 " + indel + " 0.5\n", "",
       "weighted_ld_prepare: at.bim: SNP '" + indel +
           "' needs an alias in weighted_ld's files, '@7.1', and that is the name of another SNP of the set; give "
           "that SNP another ID\n"},
  };
  for (const auto& c : cases) {
    write_file(dir / "at.bim", c.bim);
    write_file(dir / "at.ld", table_header + c.ld);
    const run_result result =
        prepare("--bim at.bim --ld at.ld --genes genes.bed --chromosome 9 --allow-intergenic --output-dir set");
    if (c.snp_list.empty()) {
      EXPECT_EQ(result.status, 1) << c.name;
      EXPECT_EQ(result.errors, c.snp_names) << c.name;
      continue;
    }
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.errors;
    EXPECT_EQ(read_file(dir / "set/chr9_raw_processed.txt"), c.snp_list) << c.name;
    EXPECT_EQ(read_file(dir / "set/chr9_snp_names.txt"), c.snp_names) << c.name;
    const run_result converted = run_in(dir / "set", weighted_ld_program());
    EXPECT_EQ(converted.status, 0) << c.name << ": " << converted.errors;
    std::filesystem::remove_all(dir / "set");
  }
}

// The renamed list: only the IDs change, every other byte stays (the
// separators, a CR LF, a .pvar's ## lines and header), and PLINK's table of
// it names each variant by its study name.
TEST_F(AliasesProgramTest, WritesTheRenamedVariantList) {
  const std::string bim = "9 rs1 0 100 A G\r\n9  .  0.5  200  C  T\n\n9\trs1\t0\t300\tA\tG\n1 . 0 5 A G\n"
                          "1 x 0 6 A G\n1 x 0 6 A C";
  write_file(dir / "spaces.bim", bim);
  const run_result result = prepare("--bim spaces.bim --renamed-bim renamed.bim");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "weighted_ld_prepare: variants: 6; chromosomes: 2; renamed: 2 with ID '.', 4 listed more "
                           "than once on their chromosome; names held as an alias in weighted_ld's files: 0\n");
  EXPECT_EQ(read_file(dir / "renamed.bim"), "9 rs1~1 0 100 A G\r\n9  9:200:T:C  0.5  200  C  T\n\n9\trs1~2\t0\t300\tA\tG\n"
                                            "1 1:5:G:A 0 5 A G\n1 x~1 0 6 A G\n1 x~2 0 6 A C");
  // A .pvar, gzip-compressed, with its ID column last.
  const std::string pvar = "##fileformat=PVARv1.0\n##INFO=<ID=R2,Description=\"imputation  quality\">\n"
                           "#CHROM\tPOS\tREF\tALT\tID\n9\t100\tA\tG,T\t.\r\n9\t200\tC\tT\t" + indel + "\n";
  write_file(dir / "study.pvar.gz", gzip_text(pvar, 6));
  ASSERT_EQ(prepare("--bim study.pvar.gz --renamed-bim renamed.pvar").status, 0);
  std::string renamed = pvar;
  renamed.replace(renamed.find(".\r\n"), 1, "9:100:A:G,T");
  EXPECT_EQ(read_file(dir / "renamed.pvar"), renamed);
  // The renamed list renamed again is the same.
  ASSERT_EQ(prepare("--bim renamed.pvar --renamed-bim again.pvar").status, 0);
  EXPECT_EQ(read_file(dir / "again.pvar"), renamed);
}

TEST_F(AliasesProgramTest, TheRenamedListFailsWithoutAFile) {
  struct {
    const char* name;
    std::string bim;
    std::string arguments;
    int status;
    std::string error;
  } cases[] = {
      {"a chromosome split in two", "9 a 0 1 A G\n1 b 0 1 A G\nchr9 c 0 2 A G\n", "--bim in.bim --renamed-bim out.bim",
       1,
       "in.bim:3: chromosome 'chr9' comes again after other chromosomes; PLINK reads each chromosome's variants "
       "together: write the fileset again with plink --make-bed, which puts them so"},
      {"an ambiguous NAME~N", "9 a 0 1 A G\n9 a~1 0 2 A G\n9 a 0 3 A G\n", "--bim in.bim --renamed-bim out.bim", 1,
       "in.bim:3: SNP 'a' is listed more than once on the chromosome, and its 1st listing would be named 'a~1', "
       "which is already another variant's name there; give one of them another ID"},
      {"the output is the input", "9 a 0 1 A G\n", "--bim in.bim --renamed-bim ./in.bim", 2,
       "./in.bim: --renamed-bim is the same file as --bim in.bim; nothing written"},
      {"other options", "9 a 0 1 A G\n", "--bim in.bim --renamed-bim out.bim --chromosome 9", 1,
       "option --renamed-bim takes --bim alone: it writes the whole variant list renamed (see --help)"},
      {"a bad position", "9 a 0 1 A G\n9 b 0 x A G\n", "--bim in.bim --renamed-bim out.bim", 1,
       "in.bim:2: position is not an integer: 'x'; weighted_ld reads positions as signed 32-bit integers: check "
       "the .bim's fourth column"},
  };
  for (const auto& c : cases) {
    temp_dir case_dir;
    write_file(case_dir / "in.bim", c.bim);
    const run_result result = run_in(case_dir.path(), prepare_program() + " " + c.arguments);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.errors, "weighted_ld_prepare: " + c.error + "\n") << c.name;
    EXPECT_FALSE(std::filesystem::exists(case_dir / "out.bim")) << c.name;
    EXPECT_FALSE(holds_run_folder(case_dir.path())) << c.name;
  }
}
