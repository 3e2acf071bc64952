// How variants are named: each kind of ID in a variant list, the names it
// gets and the aliases of weighted_ld's files; and how PLINK's table names
// them back, run on the list as it is or on the renamed list.
#include <gtest/gtest.h>

#include <string>

#include "bim_table.h"
#include "ld_table.h"
#include "prepare_test_support.h"
#include "test_support.h"
#include "text_source.h"

namespace {

// "STUDY_NAME SET_NAME" per SNP of chromosome 9, or the error.
std::string names_of(const std::string& bim_text) {
  text_source source(bim_text);
  std::string names;
  const std::string error = error_of([&] {
    // "x.bim" is the label that errors quote, as in "x.bim:3:". Rows of other chromosomes get no
    // index in the table, so the loop below sees chromosome 9 alone, in list order.
    const bim_table table = read_bim(source, "x.bim", "9");
    for (int snp = 0; snp < table.size(); ++snp) {
      names.append(table.name(snp)).append(" ").append(table.set_name(snp)).append("\n");
    }
  });
  // When reading fails, the error text stands in for the names, so one expected string serves both
  // outcomes.
  return error.empty() ? names : error;
}

const std::string name_19 = "rs12345678901234567";  // what weighted_ld's table holds
const std::string name_20 = "rs123456789012345678"; // a byte more
// 26 bytes, well over the 19 that stand without an alias. study_bim below is built from this
// string at startup, so the definition has to stay above it.
const std::string indel = "chr9:16001031:CGACGGCAGC:A";

} // namespace

// Naming runs in two steps. A '.' gets a name from its alleles and repeats get ~N; then a result
// that is over 19 bytes, or starts with a byte-order mark or '@', gets the alias @POS. Several
// aliases at one position become @POS.1, @POS.2. So an ID "@700.1" at 700, listed after a long
// name there, ends up as "@700.2", because the long name takes "@700.1".
TEST(VariantNamesTest, NamesEveryKindOfId) {
  struct {
    const char* name;
    // The first field is the chromosome, and rows off chromosome 9 neither count as repeats nor
    // clash with a ~N name.
    std::string bim;
    // Study name, then set name, per line; or the error when a ~N name is taken. The clash counts
    // even if the other holder is itself repeated: with "a" and "a~1" both listed twice, "a~1" is
    // refused although its holders would be renamed.
    std::string names;
  } cases[] = {
      {"IDs as listed", "9 rs1 0 100 A G\n9 rs2 0 200 C T\n", "rs1 rs1\nrs2 rs2\n"},
      {"'.': CHR:POS:REF:ALT, REF the .bim's A2", "chr9 . 0 100 A G\n9 . 0 200 C T\n",
       "chr9:100:G:A chr9:100:G:A\n9:200:T:C 9:200:T:C\n"},
      {"'.' in a .pvar: its REF and ALT", "#CHROM\tPOS\tID\tREF\tALT\n9\t100\t.\tA\tG,T\n",
       "9:100:A:G,T 9:100:A:G,T\n"},
      {"19 bytes stand, 20 need an alias", "9 " + name_19 + " 0 100 A G\n9 " + name_20 + " 0 200 A G\n",
       name_19 + " " + name_19 + "\n" + name_20 + " @200\n"},
      {"a long indel ID, and a '.' named long", "9 " + indel + " 0 16001031 A CGACGGCAGC\n9 . 0 5 ACGTACGTACGTAC A\n",
       indel + " @16001031\n9:5:A:ACGTACGTACGTAC @5\n"},
      {"a byte-order mark first: an alias", "9 \xef\xbb\xbfrs7 0 700 A G\n", "\xef\xbb\xbfrs7 @700\n"},
      {"'@' first, as an alias is: an alias", "9 @5 0 700 A G\n9 a@5 0 800 A G\n", "@5 @700\na@5 a@5\n"},
      {"'@' first, at the position it names: the same", "9 @5 0 5 A G\n", "@5 @5\n"},
      {"'@' first, with a long name at its position: numbered", "9 " + name_20 + " 0 700 A G\n9 @700.1 0 700 A G\n",
       name_20 + " @700.1\n@700.1 @700.2\n"},
      {"repeated at other positions: NAME~N in list order", "9 rs5 0 500 A G\n9 rs1 0 100 A G\n9 rs5 0 400 A C\n",
       "rs5~1 rs5~1\nrs1 rs1\nrs5~2 rs5~2\n"},
      {"repeated at one position (a split multi-allelic site)",
       "9 9:100:A:G 0 100 A G\n9 9:100:A:G 0 100 A T\n9 9:100:A:G 0 100 A C\n",
       "9:100:A:G~1 9:100:A:G~1\n9:100:A:G~2 9:100:A:G~2\n9:100:A:G~3 9:100:A:G~3\n"},
      {"'.' named as another variant's ID: both repeated", "9 9:100:G:A 0 100 A G\n9 . 0 100 A G\n",
       "9:100:G:A~1 9:100:G:A~1\n9:100:G:A~2 9:100:G:A~2\n"},
      {"repeats only on one chromosome", "9 rs1 0 100 A G\n1 rs1 0 100 A G\nchr9 rs2 0 200 A G\n",
       "rs1 rs1\nrs2 rs2\n"},
      {"several aliases at one position: numbered", "9 " + indel + " 0 100 A G\n9 rs1 0 100 A G\n9 " + name_20 +
                                                        " 0 100 A G\n9 " + name_20 + "x 0 200 A G\n",
       indel + " @100.1\nrs1 rs1\n" + name_20 + " @100.2\n" + name_20 + "x @200\n"},
      {"long names repeated: named, then aliased", "9 " + name_20 + " 0 100 A G\n9 " + name_20 + " 0 300 A G\n",
       name_20 + "~1 @100\n" + name_20 + "~2 @300\n"},
      {"NAME~N that another variant has", "9 rs1 0 100 A G\n9 rs1~2 0 150 A G\n9 rs1 0 200 A G\n",
       "x.bim:3: SNP 'rs1' is listed more than once on the chromosome, and its 2nd listing would be named "
       "'rs1~2', which is already another variant's name there; give one of them another ID"},
      {"NAME~N that a repeated name is", "9 a 0 1 A G\n9 a 0 2 A G\n9 a~1 0 3 A G\n9 a~1 0 4 A G\n",
       "x.bim:2: SNP 'a' is listed more than once on the chromosome, and its 1st listing would be named 'a~1', which "
       "is already another variant's name there; give one of them another ID"},
      {"NAME~N on another chromosome is no matter", "9 rs1 0 100 A G\n1 rs1~1 0 1 A G\n9 rs1 0 200 A G\n",
       "rs1~1 rs1~1\nrs1~2 rs1~2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(names_of(c.bim), c.names) << c.name;
}

namespace {

// The pairs as weighted_ld_prepare writes them, from the table, or the error.
std::string pairs_of(const std::string& bim_text, const std::string& ld_text) {
  // Collects the written pairs as text. They carry the set names, so the long indel ID shows up as
  // "@700".
  pair_text sink;
  text_source bim_source(bim_text);
  // Read outside error_of, so a fault in the variant list is not returned as text and cannot pass
  // for an LD table error.
  const bim_table bim = read_bim(bim_source, "x.bim", "9");
  text_source ld_source(ld_text);
  const std::string error = error_of(
      [&] { read_ld_pairs(ld_source, "x.ld", {"9", "", false, 0, 0, false, 0}, bim, "x.bim", sink); });
  // On an error, pairs already collected are dropped and the message alone is compared.
  return error.empty() ? sink.text : error;
}

// rs5 at 400 and 500; '.' at 200 and 300; 'm' twice at 600; a long ID at 700.
const std::string study_bim = "9 rs1 0 100 A G\n9 . 0 200 C T\n9 . 0 300 C T\n9 rs5 0 400 A G\n9 rs5 0 500 A C\n"
                              "9 m 0 600 A G\n9 m 0 600 A T\n9 " + indel + " 0 700 A CGACGGCAGC\n";
const std::string plink1 = "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n";

} // namespace

// PLINK run on the list as it is names a repeated ID or '.' as it is: the
// position tells which; PLINK run on the renamed list names each variant
// by its study name, which needs no position.
TEST(VariantNamesTest, FindsTheTablesSnpsByStudyNameOrByIdAndPosition) {
  // In study_bim, "9 300 ." is the '.' at 300, named 9:300:T:C, and "9 500 rs5" is the second
  // listing of rs5, so rs5~2. A study name is found even where the row gives position 1. Position
  // cannot settle 'm', listed twice at 600, and that row is refused rather than matched to either.
  struct {
    const char* name;
    std::string ld;
    // One line per pair in table order, with the R2 text at the end, or the error.
    std::string pairs;
  } cases[] = {
      {"'.' and a repeated ID by position", plink1 + "9 300 . 9 500 rs5 0.5\n9 200 . 9 400 rs5 0.25\n",
       "9:300:T:C rs5~2 0.5\n9:200:T:C rs5~1 0.25\n"},
      {"study names, whatever the positions", plink1 + "9 1 9:300:T:C 9 1 rs5~2 0.5\n9 1 m~2 9 1 " + indel + " 1\n",
       "9:300:T:C rs5~2 0.5\nm~2 @700 1\n"},
      {"PLINK 2's table", "#CHROM_A\tPOS_A\tID_A\tCHROM_B\tPOS_B\tID_B\tUNPHASED_R2\n9\t100\trs1\t9\t300\t.\t0.125\n",
       "rs1 9:300:T:C 0.125\n"},
      {"one ID twice at one position", plink1 + "9 100 rs1 9 600 m 0.5\n",
       "x.ld:2: SNP 'm' at position 600: x.bim lists that ID 2 times at that position (a multi-allelic site split "
       "into records of one ID?), and the LD table cannot tell them apart; run PLINK on the variant list that "
       "weighted_ld_prepare --renamed-bim writes, whose IDs are unique, and give the LD table of that run"},
      {"a repeated ID at a position it is not listed at", plink1 + "9 100 rs1 9 450 rs5 0.5\n",
       "x.ld:2: SNP 'rs5' at position 450: x.bim lists that ID 2 times on the chromosome, but none at that "
       "position"},
      {"no position column", "#CHROM_A\tID_A\tCHROM_B\tID_B\tUNPHASED_R2\n9\trs1\t9\trs5\t0.5\n",
       "x.ld:2: SNP 'rs5' names 2 variants of x.bim on the chromosome, and the LD table has no POS_B column to tell "
       "them apart; run PLINK on the variant list that weighted_ld_prepare --renamed-bim writes, whose IDs are "
       "unique, and give the LD table of that run"},
      {"a position that is no number", plink1 + "9 x . 9 100 rs1 0.5\n",
       "x.ld:2: BP_A is not an integer: 'x'"},
  };
  for (const auto& c : cases) EXPECT_EQ(pairs_of(study_bim, c.ld), c.pairs) << c.name;
}

// A table of names longer than a field of the other columns may be.
TEST(VariantNamesTest, ReadsTableNamesOfAnyLength) {
  // Far beyond 19 bytes, so the variant at 200 is written as "@200".
  const std::string long_name(100000, 'A');
  // The long name stands once as the second SNP of a row and once as the first, so both ID columns
  // are tried, with more fields to read after it.
  EXPECT_EQ(pairs_of("9 rs1 0 100 A G\n9 " + long_name + " 0 200 A G\n",
                     plink1 + "9 100 rs1 9 200 " + long_name + " 0.5\n9 200 " + long_name + " 9 100 rs1 0.25\n"),
            "rs1 @200 0.5\n@200 rs1 0.25\n");
}
