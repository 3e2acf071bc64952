// --region and --flank as people write them, on an in-memory annotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_error.h"
#include "region.h"
#include "test_support.h"

namespace {

// The ID comes before the name. Both are strings, so swapping them still compiles and "AB" would
// still be found, since a search matches either one; the list of matches for an ambiguous name,
// which quotes IDs, would change.
gene named(std::int32_t start, std::int32_t end, const std::string& id, const std::string& name) {
  return gene{start, end, id, name, ""};
}

// Takes the vector by value and moves from that copy, so a test can pass the same genes to several
// calls.
gene_annotation annotation_of(std::vector<gene> genes) {
  gene_annotation annotation;
  annotation.genes = std::move(genes);
  return annotation;
}

// The region's text, or the error.
std::string region_of(const std::string& text, const std::string& flank, const std::string& chromosome = "chr22",
                      const gene_annotation& annotation = annotation_of({named(19900001, 20000000, "ENSG1.1", "AB"),
                                                                        named(500, 600, "ENSG2.1", "Cd"),
                                                                        named(700, 800, "ENSG3.1", "cd2")})) {
  std::string result;
  // An empty error counts as success. "genes.gtf" is just the label that messages quote; the genes
  // come from memory.
  const std::string error =
      error_of([&] { result = region_text(find_region(text, flank, annotation, "genes.gtf", chromosome)); });
  return error.empty() ? result : error;
}

} // namespace

// A unit on the end alone covers the start too: "19.9-20.1Mb" begins at 19900000. Without a unit
// or fraction, commas may stand anywhere between digits, so "1,00" is 100. Chromosomes match
// across spellings: chr22, CHR22 and 22 are one, as are 23 and X, and M and MT. The largest
// position is 2147483647.
TEST(RegionTest, ReadsTheFormsPeopleWrite) {
  struct {
    const char* text;
    // Widens the region on both sides, for a gene and for typed bounds alike; empty leaves it as
    // found. The start stops at 1: "Cd" is 500-600, and 1.5kb gives 500 - 1500, below 1, so the
    // result is 1-2100.
    const char* flank;
    const char* chromosome;
    const char* region;
  } cases[] = {
      {"19900000-20000000", "", "22", "19900000-20000000"},
      {"19,900,000-20,000,000", "", "22", "19900000-20000000"},
      {"chr22:19,900,000-20,000,000", "", "22", "19900000-20000000"},
      {"22:19900000-20000000", "", "chr22", "19900000-20000000"},
      {"CHR22:19900000-20000000", "", "22", "19900000-20000000"},
      {"23:1-5", "", "chrX", "1-5"},
      {"X:1-5", "", "23", "1-5"},
      {"chrM:1-5", "", "MT", "1-5"},
      {"19.9Mb-20.1Mb", "", "22", "19900000-20100000"},
      {"19.9mb-20.1MB", "", "22", "19900000-20100000"},
      {"19.9-20.1Mb", "", "22", "19900000-20100000"},
      {"chr22:19.9-20.1Mb", "", "22", "19900000-20100000"},
      {"19900kb-20.1Mb", "", "22", "19900000-20100000"},
      {"19,900kb-20,100.0kb", "", "22", "19900000-20100000"},
      {"1,000,000.5kb-1,000,001kb", "", "22", "1000000500-1000001000"},
      {"1,00-3,00", "", "22", "100-300"},
      {"1,500.5kb-2Mb", "", "22", "1500500-2000000"},
      {"0.000001Mb-1.5kb", "", "22", "1-1500"},
      {"100bp-200.0", "", "22", "100-200"},
      {"1.10Mb-2147.483647Mb", "", "22", "1100000-2147483647"},
      {"AB", "", "22", "19900001-20000000"},
      {"ab", "", "22", "19900001-20000000"},
      {"ensg1.1", "", "22", "19900001-20000000"},
      {"Cd", "", "22", "500-600"},
      {"CD2", "", "22", "700-800"},
      {"AB", "0.5Mb", "22", "19400001-20500000"},
      {"AB", "1,000", "22", "19899001-20001000"},
      {"Cd", "1.5kb", "22", "1-2100"},
      {"1000-2000", "0.1kb", "22", "900-2100"},
  };
  for (const auto& c : cases) EXPECT_EQ(region_of(c.text, c.flank, c.chromosome), c.region) << c.text;
}

// Text that does not read as START-END is looked up as a gene, so a malformed range ends in the
// "no gene" message. With a unit, commas must part groups of three digits: "1,5Mb" could mean
// 1.5Mb and is refused, while "19,900kb" is read. A unit on the start does not carry to the end:
// "1Mb-2" is 1000000 to 2.
TEST(RegionTest, RefusesWhatItCannotReadExactly) {
  struct {
    const char* text;
    const char* flank;
    // The whole message, so a change of wording in the program has to be made here too. Fractions
    // must come out whole: 1.2345kb is 1234.5 base pairs and is refused.
    const char* error;
  } cases[] = {
      {"chr21:1-2", "",
       "option --region 'chr21:1-2': the region is on chromosome 'chr21', and --chromosome is 'chr22'"},
      {"1.5-3", "", "option --region '1.5-3': that is not a whole number of base pairs"},
      {"1.2345kb-2kb", "", "option --region '1.2345kb-2kb': that is not a whole number of base pairs"},
      {"0-100", "", "option --region '0-100': positions run from 1 to 2147483647"},
      {"1-2147483648", "", "option --region '1-2147483648': positions run from 1 to 2147483647"},
      {"1-2147.483648Mb", "", "option --region '1-2147.483648Mb': positions run from 1 to 2147483647"},
      {"1-9999999999999", "", "option --region '1-9999999999999': positions run from 1 to 2147483647"},
      {"2Mb-1Mb", "", "option --region '2Mb-1Mb': the start is after the end"},
      {"1Mb-2", "", "option --region '1Mb-2': the start is after the end"},
      {"1,5Mb-2Mb", "", "option --region '1,5Mb-2Mb': no gene of chromosome 'chr22' in genes.gtf has that name or ID"},
      {"1,5000kb-2Mb", "", "option --region '1,5000kb-2Mb': no gene of chromosome 'chr22' in genes.gtf has that name "
                           "or ID"},
      {"1-1,2.5kb", "", "option --region '1-1,2.5kb': no gene of chromosome 'chr22' in genes.gtf has that name or ID"},
      {"1-2cM", "", "option --region '1-2cM': no gene of chromosome 'chr22' in genes.gtf has that name or ID"},
      {",1-2", "", "option --region ',1-2': no gene of chromosome 'chr22' in genes.gtf has that name or ID"},
      {"AB", "5kbp", "option --flank '5kbp': expected base pairs such as 500000, 500kb, 0.5Mb or 1Mb, at most "
                     "2147483647"},
      {"AB", ".5Mb", "option --flank '.5Mb': expected base pairs such as 500000, 500kb, 0.5Mb or 1Mb, at most "
                     "2147483647"},
      {"AB", "0,5Mb", "option --flank '0,5Mb': expected base pairs such as 500000, 500kb, 0.5Mb or 1Mb, at most "
                      "2147483647"},
      {"AB", "0.0000001Mb", "option --flank '0.0000001Mb': that is not a whole number of base pairs"},
      {"AB", "3000Mb", "option --flank '3000Mb': positions run from 1 to 2147483647"},
  };
  // No chromosome is passed, so the default "chr22" applies, and messages quote it in that
  // spelling.
  for (const auto& c : cases) EXPECT_EQ(region_of(c.text, c.flank), c.error) << c.text;
}

// Several genes of a name: exact letter case first; a list of matches is
// quoted, escaped and cut after five.
TEST(RegionTest, AnAmbiguousGeneNameListsAFewMatchesQuoted) {
  // One gene is spelled "Dup" and two "DUP", so the same letters can give a single match or three,
  // depending on the case typed.
  std::vector<gene> genes = {named(1, 2, "E1", "Dup"), named(3, 4, "E2", "DUP"), named(5, 6, "E3", "DUP")};
  // One gene has exactly this spelling, and it wins over the two that differ in case.
  EXPECT_EQ(region_of("Dup", "", "22", annotation_of(genes)), "1-2");
  // No gene is spelled "dup", so all three match without regard to case, and the choice is left to
  // the user.
  EXPECT_EQ(region_of("dup", "", "22", annotation_of(genes)),
            "option --region 'dup': 3 genes of chromosome '22' match: 'E1' (1-2), 'E2' (3-4), 'E3' (5-6); give one's "
            "ID or its bounds as START-END");
  genes.clear();
  // The IDs hold an escape byte and a carriage return, which would act on a terminal if printed
  // raw. The number at the end tells the matches apart.
  for (int i = 0; i < 100000; ++i) genes.push_back(named(i + 1, i + 2, "G\x1b[2K\r " + std::to_string(i), "G1"));
  // Control bytes appear as \x1b and \x0d, while printable ones such as "[2K" stay. Five matches
  // are shown and the rest counted, 100000 - 5 = 99995, which keeps the message short however many
  // genes match.
  EXPECT_EQ(region_of("G1", "", "22", annotation_of(genes)),
            "option --region 'G1': 100000 genes of chromosome '22' match: 'G\\x1b[2K\\x0d 0' (1-2), "
            "'G\\x1b[2K\\x0d 1' (2-3), 'G\\x1b[2K\\x0d 2' (3-4), 'G\\x1b[2K\\x0d 3' (4-5), 'G\\x1b[2K\\x0d 4' (5-6) "
            "and 99995 more; give one's ID or its bounds as START-END");
}
