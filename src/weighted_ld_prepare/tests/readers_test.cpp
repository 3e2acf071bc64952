// The readers of PLINK's LD table and .bim and of gene annotations, on
// in-memory text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bim_table.h"
#include "chromosome_name.h"
#include "gene_annotation.h"
#include "gzip_text.h"
#include "input_file.h"
#include "ld_table.h"
#include "prepare_test_support.h"
#include "node_table.h"
#include "test_support.h"
#include "text_source.h"

namespace {

// What a reader produced and how it ended: error is empty when the reading succeeded, so the tests
// compare it with "" first. Output and error can be looked at together, because a fault doesn't
// discard the result.
struct copy_result {
  std::string output;
  std::string error;
};

// The counts are assigned only when read_ld_pairs returns. After a fault they keep their initial
// values, while output still holds the pairs that reached the sink before it.
struct ld_result : copy_result {
  ld_pair_counts counts;
};

// The .bim of the LD tests: chromosome 9 holds a, b, c, rs1 to rs3, rs5,
// rs9, a name too long for weighted_ld and one that starts with a
// byte-order mark, at positions 100, 200, ...
bim_table test_bim() {
  // One record is reused for all ten SNPs, so the chromosome and the alleles set here carry over
  // from one add to the next and only the name and the position change.
  bim_table bim;
  variant_record variant;
  variant.chromosome = "9";
  variant.allele_1 = "A";
  variant.allele_2 = "G";
  for (const char* name : {"a", "b", "c", "rs1", "rs2", "rs3", "rs5", "rs9", "rs12345678901234567890",
                           "\xef\xbb\xbfrs7"}) {
    variant.id = name;
    // The step comes before add, so the first SNP, a, gets 100 and not 0. By the same count b is
    // at 200, c at 300 and rs1 at 400. The region filters of the tests rest on these numbers, so a
    // new name belongs at the end of the list.
    variant.position += 100;
    bim.add(variant);
  }
  // Called after the last add and before any lookup, as the table is handed out only in its
  // finished state. x.bim is the file name that the expected messages repeat.
  bim.finish("x.bim");
  return bim;
}

// Reads text as the table x.ld. The filter's fields are, in order: the chromosome, the value
// column (empty for the table's usual one), whether there is a region with its first and last
// position, and whether there is a minimum with its value. The default therefore keeps each pair
// of chromosome 9 that has a finite value.
ld_result read_ld(const std::string& text, const pair_filter& filter = {"9", "", false, 0, 0, false, 0}) {
  ld_result result;
  const bim_table bim = test_bim();
  pair_text sink;
  text_source source(text);
  // The sink lies outside the lambda, so the pairs added before a fault are still there when the
  // next line copies them.
  result.error = error_of([&] { result.counts = read_ld_pairs(source, "x.ld", filter, bim, "x.bim", sink); });
  result.output = sink.text;
  return result;
}

const std::string plink_header = " CHR_A         BP_A        SNP_A  CHR_B         BP_B        SNP_B           R2 \n";

// One row under plink_header, padded with blanks on both sides as PLINK 1.9 writes it. The value
// is passed as text, so a test can give forms such as nan, 1e-05 or a broken number and see
// exactly that text come back.
std::string plink_row(const char* chromosome_a, const char* a, const char* chromosome_b, const char* b,
                      const char* value) {
  // A row with short fields takes 80 bytes: seven padded fields of 72 characters together, seven
  // blanks and the line end. The buffer leaves 120 more for long fields. snprintf cuts what goes
  // beyond it, and the line end would be lost first.
  char line[200];
  // The positions are 100 and 200 whichever SNPs are named. That does no harm to the region tests,
  // since the reader takes a SNP's position from the .bim and not from these columns.
  std::snprintf(line, sizeof line, "%6s %12d %12s %6s %12d %12s %12s \n", chromosome_a, 100, a, chromosome_b, 200, b,
                value);
  return line;
}

} // namespace

// The output is compared as text, so a value that was parsed and printed again would fail: .5 must
// not become 0.5, nor 6.51678e-05 gain or lose a digit. Without a named value column the reader
// takes R2 or R, or PLINK 2's UNPHASED_R2 or PHASED_R, and passes over the D and D' columns beside
// them.
TEST(LdTableTest, KeepsPairsOfTheChromosomeWithTheirValueTextUnchanged) {
  struct {
    const char* name;
    std::string text;
    std::string output;
    // Each data row adds to one of these three counts. In the nan case three rows are not finite
    // and one is kept. In the case of other chromosomes, one foreign SNP is enough to drop the
    // pair, and 19 must not pass for 9, which makes three.
    long long kept, other_chromosome, not_finite;
  } cases[] = {
      {"plain r2 table", plink_header + plink_row("9", "rs1", "9", "rs2", "0.123457") +
                             plink_row("9", "rs1", "9", "rs3", "1e-05"),
       "rs1 rs2 0.123457\nrs1 rs3 1e-05\n", 2, 0, 0},
      {"r table with negative values", " CHR_A BP_A SNP_A CHR_B BP_B SNP_B R\n9 1 a 9 2 b -0.5\n", "a b -0.5\n", 1, 0,
       0},
      {"dprime and with-freqs columns",
       " CHR_A BP_A SNP_A MAF_A CHR_B BP_B SNP_B MAF_B R2 DP \n9 1 a 0.1 9 2 b 0.2 0.0211274 0.366928 \n",
       "a b 0.0211274\n", 1, 0, 0},
      {"nan and inf skipped", plink_header + plink_row("9", "a", "9", "b", "nan") + plink_row("9", "a", "9", "b", "-inf") +
                                  plink_row("9", "a", "9", "b", "INF") + plink_row("9", "a", "9", "c", "0.5"),
       "a c 0.5\n", 1, 0, 3},
      {"other chromosomes skipped", plink_header + plink_row("1", "a", "9", "b", "0.5") +
                                        plink_row("9", "a", "10", "b", "0.5") + plink_row("19", "a", "19", "b", "0.5"),
       "", 0, 3, 0},
      {"chr prefix in any case", plink_header + plink_row("chr9", "a", "CHR9", "b", "0.5") +
                                     plink_row("Chr9", "b", "9", "c", "0.25"),
       "a b 0.5\nb c 0.25\n", 2, 0, 0},
      {"tabs, CR LF and blank lines", "CHR_A\tBP_A\tSNP_A\tCHR_B\tBP_B\tSNP_B\tR2\r\n\r\n9\t1\ta\t9\t2\tb\t.5\r\n",
       "a b .5\n", 1, 0, 0},
      {"header only", plink_header, "", 0, 0, 0},
      {"PLINK 2's default columns, %g values",
       "#CHROM_A\tPOS_A\tID_A\tCHROM_B\tPOS_B\tID_B\tUNPHASED_R2\n9\t1\ta\t9\t2\tb\t0.0910081\n"
       "9\t1\ta\t9\t3\tc\t6.51678e-05\n9\t1\ta\t10\t3\tc\t1\n",
       "a b 0.0910081\na c 6.51678e-05\n", 2, 1, 0},
      {"PLINK 2's wide columns: alleles, frequencies, D and D'",
       "#CHROM_A\tPOS_A\tID_A\tREF_A\tALT_A\tPROVISIONAL_REF_A?\tMAJ_A\tNONMAJ_A\tNONMAJ_FREQ_A\t"
       "CHROM_B\tPOS_B\tID_B\tREF_B\tALT_B\tPROVISIONAL_REF_B?\tMAJ_B\tNONMAJ_B\tNONMAJ_FREQ_B\t"
       "PHASED_R\tD\tDPRIME\n"
       "9\t1\ta\tA\tG\tN\tA\tG\t0.1\t9\t2\tb\tC\tT\tN\tT\tC\t0.3\t-0.25\t-0.01\t-0.5\n",
       "a b -0.25\n", 1, 0, 0},
  };
  for (const auto& c : cases) {
    const ld_result result = read_ld(c.text);
    // The error is checked ahead of the output, so that a failing case shows the reader's message
    // and not only a text that is too short. The case's name tells which table it was.
    EXPECT_EQ(result.error, "") << c.name;
    EXPECT_EQ(result.output, c.output) << c.name;
    EXPECT_EQ(result.counts.kept, c.kept) << c.name;
    EXPECT_EQ(result.counts.other_chromosome, c.other_chromosome) << c.name;
    EXPECT_EQ(result.counts.not_finite, c.not_finite) << c.name;
  }
}

TEST(LdTableTest, FiltersByRegionValueColumnAndMinimum) {
  // a, b and c lie at 100, 200 and 300.
  const std::string table = " CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2 DP\n"
                            "9 1 a 9 2 b 0.5 -0.25\n"
                            "9 1 b 9 2 c 0.125 0.75\n"
                            "9 1 a 9 2 c 0.2 1\n";
  // The BP columns of this table hold 1 and 2 in each row, so a region such as 100 to 250 can keep
  // a pair only through the .bim's positions. It keeps a with b, and both pairs with c, at 300,
  // count as outside.
  struct {
    const char* name;
    pair_filter filter;
    std::string output;
    // A dropped pair is counted once, for the first filter it fails, and the minimum comes first.
    // With region 1 to 200 and minimum 0.2, the pair b c (0.125) is below the minimum, a c (0.2)
    // passes it but fails on c at 300, and a b is kept. With minimum 0.6 all three fall below, so
    // none counts as outside.
    long long outside_region, below_min_value, negative;
  } cases[] = {
      {"region holding a and b", {"9", "", true, 100, 250, false, 0}, "a b 0.5\n", 2, 0, 0},
      {"region bounds inclusive", {"9", "", true, 200, 300, false, 0}, "b c 0.125\n", 2, 0, 0},
      {"minimum compared as a number", {"9", "", false, 0, 0, true, 0.2}, "a b 0.5\na c 0.2\n", 0, 1, 0},
      {"D' column", {"9", "DP", false, 0, 0, false, 0}, "a b -0.25\nb c 0.75\na c 1\n", 0, 0, 1},
      {"D' column with a minimum", {"9", "DP", false, 0, 0, true, -0.25}, "a b -0.25\nb c 0.75\na c 1\n", 0, 0, 1},
      {"minimum before region", {"9", "", true, 1, 200, true, 0.6}, "", 0, 3, 0},
      {"region after minimum", {"9", "", true, 1, 200, true, 0.2}, "a b 0.5\n", 1, 1, 0},
  };
  for (const auto& c : cases) {
    const ld_result result = read_ld(table, c.filter);
    EXPECT_EQ(result.error, "") << c.name;
    EXPECT_EQ(result.output, c.output) << c.name;
    EXPECT_EQ(result.counts.outside_region, c.outside_region) << c.name;
    EXPECT_EQ(result.counts.below_min_value, c.below_min_value) << c.name;
    // Negative values are counted, not dropped, and only in the column that was chosen: the -0.25
    // under DP counts in the D' cases and not in those that read R2.
    EXPECT_EQ(result.counts.negative, c.negative) << c.name;
    // An empty name in the filter must come back as the column that was really used, here R2, so a
    // caller can report it.
    EXPECT_EQ(result.counts.value_column, c.filter.value_column.empty() ? "R2" : c.filter.value_column) << c.name;
  }
  // A column name must match as a whole: asking for R doesn't settle for R2, although the reader
  // would have taken R2 if no name had been given.
  EXPECT_EQ(read_ld(table, {"9", "R", false, 0, 0, false, 0}).error,
            "x.ld:1: no 'R' column: expected the header of PLINK's --r2 or --r table");
  // Only a kept pair's SNPs must be in the .bim: the minimum drops a pair
  // before they are looked up.
  const std::string unlisted = table + "9 1 a 9 2 unlisted 0.01 1\n";
  const ld_result dropped = read_ld(unlisted, {"9", "", false, 0, 0, true, 0.2});
  EXPECT_EQ(dropped.error, "");
  EXPECT_EQ(dropped.output, "a b 0.5\na c 0.2\n");
  EXPECT_EQ(dropped.counts.below_min_value, 2);
  EXPECT_EQ(read_ld(unlisted).error, "x.ld:5: SNP 'unlisted' is not listed in x.bim on the chromosome");
}

// A skipped pair counts once, under the chromosome that kept it out: the first SNP's, or the
// second's when the first lies on the chosen one. So 9 with 10 counts for 10, and chrX with 23
// counts for chrX, spelled as in the table. The names stand in the order they first appear, and
// the second pair on 1 adds to the first entry.
TEST(LdTableTest, CountsTheOtherChromosomesPairs) {
  const ld_result result = read_ld(plink_header + plink_row("1", "a", "1", "b", "0.5") +
                                   plink_row("9", "a", "10", "b", "0.5") + plink_row("1", "a", "1", "b", "0.5") +
                                   plink_row("chrX", "a", "23", "b", "0.5"));
  // An ASSERT and not an EXPECT, because the lines below index the three entries and would read
  // past the end of a shorter vector.
  ASSERT_EQ(result.counts.other_chromosomes.size(), 3u);
  EXPECT_EQ(result.counts.other_chromosomes[0], (std::pair<std::string, long long>{"1", 2}));
  EXPECT_EQ(result.counts.other_chromosomes[1], (std::pair<std::string, long long>{"10", 1}));
  EXPECT_EQ(result.counts.other_chromosomes[2], (std::pair<std::string, long long>{"chrX", 1}));
}

TEST(LdTableTest, RejectsWhatWeightedLdCannotRead) {
  // The cases fall into files that are something else (a matrix, a .bim, a .pvar or VCF, binary
  // data), headers that lack or repeat a column, and rows that break a rule. For the first group
  // the message also says which form or option to use. Six fields that are all numbers are taken
  // for a matrix row, although a .bim has six fields too.
  struct {
    // A std::string and not a char pointer, since the binary case contains NUL bytes: it is built
    // with an explicit length of 8, where a C string would end at its first NUL.
    std::string text;
    std::string error;
  } cases[] = {
      {"", "x.ld: no header line: expected PLINK's --r2 or --r table"},
      {"1 0.5\n0.5 1\n", "x.ld:1: a matrix (PLINK's square or triangle shapes) has no header and is not read; "
                          "write the table form: PLINK 1.9's --r2 without 'square', or PLINK 2's --r2-unphased "
                          "without a matrix shape\n"},
      {"nan\t0.5\n", "x.ld:1: a matrix (PLINK's square or triangle shapes) has no header"},
      {"#CHROM_A\tPOS_A\tID_A\tCHROM_B\tPOS_B\tID_B\n",
       "x.ld:1: no UNPHASED_R2 or PHASED_R2 or UNPHASED_R or PHASED_R column: expected the header of PLINK 2's "
       "--r2-unphased, --r2-phased, --r-unphased or --r-phased table\n"},
      {"#CHROM_A\tPOS_A\tSNP_A\tCHROM_B\tPOS_B\tID_B\tUNPHASED_R2\n", "x.ld:1: no ID_A column"},
      {"9\trs1\t0\t100\tA\tG\n", "x.ld:1: this looks like a .bim (chromosome, name, cM, position, alleles), "
                                   "not an LD table; --ld takes the table that PLINK's --r2 writes, and the .bim goes "
                                   "to --bim"},
      {"chrX rs1 0.25 -5 AC G\n", "x.ld:1: this looks like a .bim"},
      {"1 0.5 0.25 1 0 0\n", "x.ld:1: a matrix"},
      {std::string("\0\0\x80\x3f\x9a\x99\x19\x3e", 8),
       "x.ld:1: NUL byte in the input: a binary matrix (PLINK's bin or bin4 shapes) is not read; write the table "
       "form: PLINK 1.9's --r2 without 'square', or PLINK 2's --r2-unphased without a matrix shape\n"},
      {"CHR_A BP_A SNP_A CHR_B BP_B SNP_B\n", "x.ld:1: no R2 or R column"},
      {"CHR_A SNP_A CHR_B SNP_B R2 R2\n", "x.ld:1: more than one R2 or R column"},
      {plink_header + "9 1 a 9 2 b\n", "x.ld:2: expected 7 fields, found 6"},
      {plink_header + plink_row("9", "a", "9", "b", "0.5") + "9 1 a 9 2 b 0.5 x\n",
       "x.ld:3: expected 7 fields, found 8 (first extra: 'x')"},
      {plink_header + plink_row("9", "a", "9", "b", "0x1p-2"), "x.ld:2: R2 value is not a decimal number: '0x1p-2'"},
      {plink_header + plink_row("9", "a", "9", "b", "1e39"), "x.ld:2: R2 value is beyond the single-precision range"},
      {plink_header + plink_row("9", "a", "9", "rs404", "0.5"),
       "x.ld:2: SNP 'rs404' is not listed in x.bim on the chromosome\n"},
      {"#CHROM\tPOS\tID\tREF\tALT\n9\t1\ta\tA\tG\n",
       "x.ld:1: this looks like PLINK 2's .pvar (a variant list) or a VCF, not an LD table; --ld takes the table that "
       "PLINK's --r2 or PLINK 2's --r2-unphased writes, and the .pvar goes to --bim\n"},
      {"##fileformat=VCFv4.3\n#CHROM\tPOS\tID\tREF\tALT\n", "x.ld:1: this looks like PLINK 2's .pvar"},
  };
  for (const auto& c : cases) {
    // The added line end lets the table ask for two kinds of match. An expected text that ends in
    // a line end must be the whole message, because only then does the line end match. One without
    // it, such as "x.ld:1: no ID_A column", need only be how the message starts.
    const std::string error = read_ld(c.text).error + "\n";
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text.substr(0, 200);
  }
}

// The advice to give another .bim fits only a .bim that lists no SNP of
// the table: not when the pair's other SNP, or a later pair's, is listed.
TEST(LdTableTest, AdvisesAnotherBimOnlyWhenItListsNoSnpOfTheTable) {
  const std::string missing = "x.ld:2: SNP 'rs404' is not listed in x.bim on the chromosome";
  const std::string advice = ": give the .bim of the fileset the LD table was computed on";
  std::string many_unlisted = plink_header;
  for (int i = 0; i < 1100; ++i) many_unlisted += plink_row("9", "rs404", "9", "rs405", "0.5");
  struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"the first SNP missing, the other listed", plink_header + plink_row("9", "rs404", "9", "a", "0.5"), missing},
      {"the second SNP missing after a listed one", plink_header + plink_row("9", "a", "9", "rs404", "0.5"), missing},
      {"both missing, a later pair listed",
       plink_header + plink_row("9", "rs404", "9", "rs405", "0.5") + plink_row("1", "x", "1", "y", "0.5") +
           plink_row("9", "rs406", "9", "c", "0.5"),
       missing},
      {"a later pair listed past a later fault",
       plink_header + plink_row("9", "rs404", "9", "rs405", "0.5") + "9 1 x 9 2 y\n" +
           plink_row("9", "a", "9", "b", "0.5"),
       missing + ", nor is any other SNP of the LD table through line 2" + advice},
      {"none listed",
       plink_header + plink_row("9", "rs404", "9", "rs405", "0.5") + plink_row("9", "x", "9", "y", "0.5"),
       missing + ", nor is any other SNP of the LD table" + advice},
      {"none listed in the pairs looked at", many_unlisted + plink_row("9", "a", "9", "b", "0.5"),
       missing + ", nor is any other SNP of the LD table through line 1002" + advice},
  };
  for (const auto& c : cases) EXPECT_EQ(read_ld(c.text).error, c.error) << c.name;
}

// --value naming a column of the pair's SNPs: the column is there, but it
// holds no values.
TEST(LdTableTest, AValueColumnOfNamesOrPositionsIsRefusedAsSuch) {
  // Whether a name is refused as a SNP column or as absent depends on the header at hand: ID_B is
  // a column of PLINK 2 and simply missing from a PLINK 1.9 table. The value columns offered as
  // examples follow the same split. The texts end with the header, so the fault must be found
  // before any pair is read.
  struct {
    const char* value_column;
    std::string text;
    std::string error;
  } cases[] = {
      {"SNP_B", plink_header,
       "x.ld:1: option --value 'SNP_B': that column holds the second SNP's names, not LD values; --value takes a "
       "value column, such as R2, R or DP"},
      {"BP_A", plink_header, "x.ld:1: option --value 'BP_A': that column holds the first SNP's positions, not LD "
                             "values; --value takes a value column, such as R2, R or DP"},
      {"#CHROM_A", "#CHROM_A\tPOS_A\tID_A\tCHROM_B\tPOS_B\tID_B\tUNPHASED_R2\n",
       "x.ld:1: option --value '#CHROM_A': that column holds the first SNP's chromosomes, not LD values; --value takes "
       "a value column, such as UNPHASED_R2, D or DPRIME"},
      {"ID_B", plink_header, "x.ld:1: no 'ID_B' column: expected the header of PLINK's --r2 or --r table"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_ld(c.text, {"9", c.value_column, false, 0, 0, false, 0}).error, c.error) << c.value_column;
  }
}

namespace {

// text as one gzip member, in a temporary file.
std::FILE* gzip_file(const std::string& text) {
  const std::string compressed = gzip_text(text, 1);
  // tmpfile opens for both writing and reading and removes the file once it is closed, so the test
  // has no path to clean up.
  std::FILE* file = std::tmpfile();
  std::fwrite(compressed.data(), 1, compressed.size(), file);
  // The caller reads from the first byte. C also asks for a positioning call between writing to a
  // stream and reading from it, which this is.
  std::rewind(file);
  return file;
}

} // namespace

// A fault near the start of a long compressed table is reported without
// decompressing the rest: a little more is read, for a checksum that
// close, and no more.
TEST(LdTableTest, AFaultInCompressedInputStopsTheReading) {
  std::string table = plink_header + plink_row("9", "a", "9", "b", "0.5x");
  std::uint32_t random = 1;
  // At 80 bytes a row this makes about 250000 rows, enough that the small amount a reader takes in
  // advance stays far below the quarter allowed at the end.
  while (table.size() < 20000000) {
    // A plain generator in 32-bit arithmetic, where overflow wraps by definition, so the table is
    // the same on each run. Changing digits keep the rows from compressing to almost nothing,
    // which would leave too small a file to measure. The first value is 1103527590 % 1000000 =
    // 527590; it needn't look like an LD value, as it isn't reached.
    random = random * 1103515245u + 12345u;
    table += plink_row("9", "a", "9", "b", std::to_string(random % 1000000).c_str());
  }
  std::FILE* file = gzip_file(table);
  std::fseek(file, 0, SEEK_END);
  // The position at the end is the compressed size, which the last check uses as its measure. The
  // rewind below then puts the stream back, or the reader would start at the end of the file.
  const long stored = std::ftell(file);
  std::rewind(file);
  input_file input(file, "x.ld.gz", input_role::ld_table);
  const bim_table bim = test_bim();
  pair_text sink;
  EXPECT_EQ(error_of([&] { read_ld_pairs(input, "x.ld.gz", {"9", "", false, 0, 0, false, 0}, bim, "x.bim", sink); }),
            "x.ld.gz:2: R2 value is not a decimal number: '0.5x'");
  // The input reads through this same stream, so its position tells how many compressed bytes were
  // taken, including those read in advance. Take it while input is still in scope. The size is
  // printed on failure to show what the quarter was.
  EXPECT_LT(std::ftell(file), stored / 4) << stored;
}

// At most one chr is dropped, in any case of letters, and the rest is compared as a whole: chrchr9
// and 19 are not 9, and the zero in chr022 keeps it from being 22. PLINK's number codes equal
// their letters: 23 is X, 24 is Y, 25 is XY, and 26 is MT or M. 25 and X remain different
// chromosomes here.
TEST(ChromosomeNameTest, MatchesWithOrWithoutChrInAnyCase) {
  struct {
    const char* name;
    const char* chosen;
    bool same;
  } cases[] = {{"9", "9", true},      {"chr9", "9", true},   {"CHR9", "chr9", true}, {"cHr9", "Chr9", true},
               {"19", "9", false},    {"chr19", "9", false}, {"9", "chr", false},    {"chrX", "x", true},
               {"chr", "chr", true},  {"chrchr9", "9", false}, {"23", "X", true},   {"23", "chrX", true},
               {"chrX", "23", true},  {"24", "y", true},      {"26", "MT", true},    {"chrM", "26", true},
               {"M", "chrMT", true},  {"25", "XY", true},     {"25", "X", false},    {"chr022", "22", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(same_chromosome(c.name, c.chosen), c.same) << c.name << " " << c.chosen;
    // A new filter for each case, so that its first answer is worked out and not remembered from
    // an earlier pair of names.
    chromosome_filter filter(c.chosen);
    // Asked twice: the second answer comes from the filter's memory.
    EXPECT_EQ(filter(c.name), c.same) << c.name << " " << c.chosen;
    EXPECT_EQ(filter(c.name), c.same) << c.name << " " << c.chosen;
  }
  // The pseudo-autosomal SNPs take the genes of X, and only those of X.
  chromosome_filter genes_of_xy("25", true);
  // The second argument asks for the genes' chromosome rather than the SNPs'. It works one way: a
  // filter for 25 accepts X and also XY itself, while a filter for X turns XY away.
  EXPECT_TRUE(genes_of_xy("chrX"));
  EXPECT_TRUE(genes_of_xy("XY"));
  EXPECT_FALSE(genes_of_xy("Y"));
  EXPECT_FALSE(chromosome_filter("X", true)("XY"));
}

namespace {

// The table is assigned only if read_bim returns, so after an error it is the empty one it started
// as.
struct bim_result {
  bim_table table;
  std::string error;
};

// Chromosome 9 is fixed here: lines of other chromosomes in a test's text are there to be skipped.
bim_result read_bim_text(const std::string& text) {
  text_source source(text);
  bim_result result;
  result.error = error_of([&] { result.table = read_bim(source, "x.bim", "9"); });
  return result;
}

// "NAME POSITION A1/A2" for every SNP of the table, as the SNP list holds them.
std::string listed(const bim_table& table) {
  // The indexes run from 0 in the order of the table, so this text also shows the order in which
  // the SNPs are held, and a sorted table would fail the comparisons.
  std::string text;
  for (int snp = 0; snp < table.size(); ++snp) {
    text.append(table.name(snp)).append(" ").append(std::to_string(table.position(snp))).append(" ");
    text.append(table.alleles(snp)).append("\n");
  }
  return text;
}

} // namespace

TEST(BimTableTest, HoldsTheChromosomesSnpsInBimOrder) {
  // Far longer than any field limit the other tests name. It stands once on a line of chromosome
  // 1, which is skipped, and once as an allele of chromosome 9, which must be held to its last
  // byte.
  const std::string long_allele(100000, 'A');
  const bim_result result = read_bim_text("9\trs3\t0\t300\tA\tG\n"
                                          "1 rs1 0 100 C T\n"
                                          "chr9 rs9 0.5 900 C T\n"
                                          "9  rs1  0  100  ACGT  A \r\n"
                                          "\n"
                                          "9\t.\t0\t50\tA\tG\n"
                                          "9\t.\t0\t60\tA\tG\n"
                                          "9 rs2 0 -5 C T\n"
                                          "1 rs7 0 5 " + long_allele + " T\n"
                                          "9 rs8 0 7 C " + long_allele + "\n");
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(listed(result.table), "rs3 300 A/G\nrs9 900 C/T\nrs1 100 ACGT/A\n9:50:G:A 50 A/G\n9:60:G:A 60 A/G\n"
                                  "rs2 -5 C/T\nrs8 7 C/" + long_allele + "\n");
  // Indexes count only the SNPs held: rs3, rs9 and rs1 are 0 to 2, the two unnamed ones 3 and 4,
  // so rs2 is 5. rs7 exists only on chromosome 1 and isn't found.
  EXPECT_EQ(result.table.find("rs2"), 5);
  EXPECT_EQ(result.table.find("rs7"), -1);
  EXPECT_EQ(result.table.find("."), -1);
  // A SNP named . gets a name made of chromosome, position and alleles, such as 9:50:G:A, and is
  // found only by that. The name it had in the file still leads to all SNPs that shared it, here
  // the fourth and the fifth.
  EXPECT_EQ(*result.table.listed_as("."), (std::vector<int>{3, 4}));
}

// A name of any length is held whole; the fields of another chromosome's
// lines are not held, and an overlong position matters only on the
// chromosome.
TEST(BimTableTest, HoldsNamesOfAnyLengthAndNoOtherFieldItCannotUse) {
  // 5000 bytes is above the 4095 that a position may have, so the first line would be an error if
  // it were on chromosome 9.
  const std::string long_text(5000, 'A');
  const bim_result result = read_bim_text("1 rs0 0 " + long_text + " " + long_text + " " + long_text + "\n"
                                          "9 " + long_text + " 0 5 A G\n"
                                          "9 rs1 0 6 A G\n");
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(listed(result.table), long_text + " 5 A/G\nrs1 6 A/G\n");
  // The long text is the name of a header column that the reader has no use for, and the rows hold
  // only x there. It must not be taken for a fault.
  EXPECT_EQ(read_bim_text("#CHROM\t" + long_text + "\tPOS\tID\tREF\tALT\n9\tx\t6\trs1\tA\tG\n").error, "");
}

// PLINK 2's .pvar: ## meta lines, a #CHROM header naming the columns in
// any order after the first, and "REF/ALT" in the SNP list; without a
// header, the .bim's column order.
TEST(BimTableTest, ReadsPlink2VariantLists) {
  // With a header the alleles are found by column name, so REF comes first in the list even where
  // ALT stands before it in the file. Without one the fifth and sixth fields are taken as they
  // come: G A gives G/A. Several alternate alleles in one field, as in T,G, stay together.
  struct {
    const char* name;
    std::string text;
    std::string listed;
  } cases[] = {
      {"plink2 --make-pgen", "#CHROM\tPOS\tID\tREF\tALT\n9\t300\trs3\tA\tG\n1\t5\trs1\tC\tT\n9\t100\trs2\tC\tT,G\n",
       "rs3 300 A/G\nrs2 100 C/T,G\n"},
      {"meta lines and every column",
       "##fileformat=VCFv4.3\n##INFO=<ID=PR,Number=0,Type=Flag,Description=\"Provisional reference allele\">\n"
       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tCM\nchr9\t300\trs3\tA\tG\t.\t.\tPR\t0.5\n",
       "rs3 300 A/G\n"},
      {"columns in another order", "#CHROM\tID\tALT\tPOS\tREF\n9\trs3\tG\t300\tA\n", "rs3 300 A/G\n"},
      {"no header: the .bim's order", "9\trs3\t0\t300\tG\tA\n", "rs3 300 G/A\n"},
  };
  for (const auto& c : cases) {
    const bim_result result = read_bim_text(c.text);
    EXPECT_EQ(result.error, "") << c.name;
    EXPECT_EQ(listed(result.table), c.listed) << c.name;
  }
  // Three faults that only a .pvar can show: a needed column missing from the header, a row whose
  // length differs from the header's (five fields here, not the six of a .bim), and a bad
  // position, for which the advice names the POS column.
  EXPECT_EQ(read_bim_text("#CHROM\tPOS\tID\tREF\n9\t1\ta\tA\n").error,
            "x.bim:1: no ALT column in the .pvar header (#CHROM POS ID REF ALT ...)");
  EXPECT_EQ(read_bim_text("#CHROM\tPOS\tID\tREF\tALT\n9\t1\ta\tA\n").error, "x.bim:2: expected 5 fields, found 4");
  EXPECT_EQ(read_bim_text("#CHROM\tPOS\tID\tREF\tALT\n9\tx\ta\tA\tG\n").error,
            "x.bim:2: position is not an integer: 'x'; weighted_ld reads positions as signed 32-bit integers: check "
            "the .pvar's POS column");
}

TEST(BimTableTest, FindsEveryNameOfALargeChromosome) {
  std::string text;
  // The number in a name equals the SNP's index, so the lookups below need no second table of
  // expected answers.
  for (int i = 0; i < 20000; ++i) text += "9 rs" + std::to_string(i) + " 0 " + std::to_string(i + 1) + " A G\n";
  const bim_result result = read_bim_text(text);
  // The size is settled first: if names were lost, each later lookup could fail and bury the
  // cause.
  ASSERT_EQ(result.table.size(), 20000);
  // A step of 7 gives 2858 lookups spread over the whole range. rs20000, checked after them, is
  // the first name that was not written and must not lead to a neighbour.
  for (int i = 0; i < 20000; i += 7) EXPECT_EQ(result.table.find("rs" + std::to_string(i)), i);
  EXPECT_EQ(result.table.find("rs20000"), -1);
}

TEST(BimTableTest, RejectsBrokenRecords) {
  // The position with 5000 zeros has the value 60 and is still refused, because its length is
  // checked and not only its number. 99999999999 is short enough but too large, and 1e5 is a
  // number but not written as an integer. Each has its own message.
  struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"9 rs1 0 99999999999 A G\n", "x.bim:1: position is outside the signed 32-bit range: '99999999999'"},
      {"9 rs1 0 1e5 A G\n", "x.bim:1: position is not an integer: '1e5'"},
      {"9 rs1 0 60 A\n", "x.bim:1: expected 6 fields, found 5"},
      {"9 rs1 0 " + std::string(5000, '0') + "60 A G\n",
       "x.bim:1: position is longer than 4095 bytes; weighted_ld reads positions as signed 32-bit integers"},
      {" CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 1 a 9 2 b 0.5\n",
       "x.bim:1: this is the header of PLINK's LD table, not a variant list; --bim takes the .bim (or PLINK 2's "
       ".pvar), and the LD table goes to --ld"},
      {"#CHROM_A\tPOS_A\tID_A\tCHROM_B\tPOS_B\tID_B\tUNPHASED_R2\n", "x.bim:1: this is the header of PLINK's LD table"},
  };
  for (const auto& c : cases) {
    const std::string error = read_bim_text(c.text).error;
    // Only the start is compared, cut to the length of the expected text, so a case can leave out
    // advice that another one already spells out.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
}

// A .fam given as --bim: the message says what the file looks like.
TEST(BimTableTest, TheMissingSnpMessageNamesALikelyWrongFile) {
  // A .fam has six fields a line, like a .bim, so the reading alone doesn't tell them apart. Its
  // family names land in the chromosome column, none of them is 9, and the message is built from
  // those names.
  const bim_result fam = read_bim_text("FAM1 ID1 0 0 1 -9\nFAM2 ID2 0 0 2 -9\n");
  EXPECT_EQ(missing_snp_message(fam.table, "study.fam", "9", "rs1", "the LD table"),
            "SNP 'rs1' is not listed in study.fam, which lists no variant on chromosome '9' (its first column holds "
            "'FAM1', 'FAM2'); it looks like PLINK's .fam (samples), not the .bim (variants) of the fileset");
  // A real .bim of another chromosome gets no guess about its kind. rs1 is in this file, but on
  // chromosome 1, so it is still missing for chromosome 9.
  const bim_result other = read_bim_text("1 rs1 0 5 A G\n");
  EXPECT_EQ(missing_snp_message(other.table, "x.bim", "9", "rs1", "the LD table"),
            "SNP 'rs1' is not listed in x.bim, which lists no variant on chromosome '9' (its first column holds '1')");
  // Listed names are quoted and escaped, and only the first few of them.
  const bim_result many = read_bim_text("1 a 0 5 A G\nX\x1b[2K a 0 5 A G\n2  a 0 5 A G\n3 a 0 5 A G\n4 a 0 5 A G\n"
                                        "5 a 0 5 A G\n6 a 0 5 A G\n");
  // Seven different names were in the first column and five are quoted before "and others". The
  // escape byte in the second shows as \x1b, so it can't act on the terminal that prints the
  // message.
  EXPECT_EQ(missing_snp_message(many.table, "x.bim", "9", "rs1", "the LD table"),
            "SNP 'rs1' is not listed in x.bim, which lists no variant on chromosome '9' (its first column holds '1', "
            "'X\\x1b[2K', '2', '3', '4' and others)");
}

namespace {

// The gene list's text, or the error.
copy_result read_genes(const std::string& text, annotation_format format, const char* chromosome = "chr9",
                       const std::vector<std::string>& gene_types = {}) {
  // The call below with a source goes to the reader under test, which this helper overloads: text
  // as the first argument means the helper, a source means the reader.
  text_source source(text);
  copy_result result;
  result.error = error_of([&] {
    // The loop is bound directly to a member of the returned object, which keeps the whole object
    // alive to the end of the loop. Going through a function that returns a reference would lose
    // that. The lines are joined in the order the reader gives the genes.
    for (const gene& g : read_genes(source, "x", format, chromosome, gene_types).genes) result.output += g.list_line;
  });
  return result;
}

} // namespace

TEST(GeneAnnotationTest, GtfGenesKeepTheirBoundsAndTextFields) {
  // Each expected line is ID, name, type, start and end, with . for what is missing or empty.
  // gene_biotype serves as the type where gene_type is absent. The bounds are written as plain
  // numbers, so +500 and 00400 become 500 and 400, and they are not swapped although the start is
  // the larger. The transcript and the gene on chr1 leave no line.
  const std::string gtf =
      "##description: evidence-based annotation\n"
      "##provider: GENCODE\n"
      "chr9\tHAVANA\tgene\t12134\t13783\t.\t+\t.\tgene_id \"ENSG00000236875.6\"; gene_type \"lncRNA\"; "
      "gene_name \"DDX11L5\"; level 2;\n"
      "chr9\tHAVANA\ttranscript\t12134\t13783\t.\t+\t.\tgene_id \"ENSG00000236875.6\";\n"
      "chr1\tHAVANA\tgene\t1\t2\t.\t+\t.\tgene_id \"ENSG1\";\n"
      "9\tensembl\tgene\t+500\t00400\t.\t-\t.\tgene_id \"ENSG2\"; gene_biotype \"protein_coding\";\r\n"
      "9\tensembl\tgene\t1\t2\t.\t-\t.\tgene_name \"two words\"; gene_id \"\";\n"
      "9\tensembl\tgene\t1\t2\t.\t-\t.\tgene_name \"a,b\"; gene_id \"ID,3\";\n";
  const copy_result result = read_genes(gtf, annotation_format::gtf);
  EXPECT_EQ(result.error, "");
  // Blanks and commas inside a field become '_': the node table joins a
  // SNP's genes with commas.
  EXPECT_EQ(result.output, "ENSG00000236875.6 DDX11L5 lncRNA 12134 13783\n"
                           "ENSG2 . protein_coding 500 400\n"
                           ". two_words . 1 2\n"
                           "ID_3 a_b . 1 2\n");
}

// An escaped quote stays in the value as written, and the attributes after
// it are still found.
TEST(GeneAnnotationTest, GtfValuesWithEscapedQuotesAreReadWhole) {
  // A quote after a single backslash belongs to the value; after two it closes it, because the
  // first backslash escapes the second. So the third case ends its name with both backslashes and
  // still finds gene_id. Where no closing quote follows, the value runs to the end of the line and
  // takes the semicolon with it.
  struct {
    const char* attributes;
    const char* genes;
  } cases[] = {
      {"gene_name \"x\\\"y\"; gene_id \"G\"; gene_type \"t\";", "G x\\\"y t 5 9\n"},
      {"gene_name \"say \\\"hi\\\" twice\"; gene_id \"G\";", "G say_\\\"hi\\\"_twice . 5 9\n"},
      {"gene_name \"ends in a backslash\\\\\"; gene_id \"G\";", "G ends_in_a_backslash\\\\ . 5 9\n"},
      {"gene_id \"G\"; gene_name \"never closed\\\";", "G never_closed\\\"; . 5 9\n"},
  };
  for (const auto& c : cases) {
    const copy_result result =
        read_genes(std::string("chr9\tx\tgene\t5\t9\t.\t+\t.\t") + c.attributes + "\n", annotation_format::gtf);
    EXPECT_EQ(result.error, "") << c.attributes;
    EXPECT_EQ(result.output, c.genes) << c.attributes;
  }
}

TEST(GeneAnnotationTest, BedStartsMoveToOneBased) {
  // BED counts from 0 and excludes the end, so only the start moves: 0 to 100 becomes 1 to 100,
  // and 2147483645 becomes 2147483646 beside an end that is already the largest 32-bit value.
  // Zeros in front may be of any number here, unlike in a .bim position: 5000 of them and a 5 give
  // 6. A row of three columns has no name and gets a dot.
  const std::string bed = "browser position chr9:1-1000\n"
                          "track name=genes\n"
                          "# a comment\n"
                          "chr9\t0\t100\tGENE1\t0\t+\n"
                          "chr9\t999\t2000\n"
                          "chr1\t5\t10\tOTHER\n"
                          "9 2147483645 2147483647 G3\n"
                          "chr9 " + std::string(5000, '0') + "5 +0006 G5\n"
                          "chr9\t10\t20\tG4\t0\t+\t10\t20\t0\t1\t10\t0\n";
  const copy_result result = read_genes(bed, annotation_format::bed);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output,
            "GENE1 . . 1 100\n. . . 1000 2000\nG3 . . 2147483646 2147483647\nG5 . . 6 6\nG4 . . 11 20\n");
}

// A file saved by a Windows editor starts with a UTF-8 byte-order mark,
// which must not hide its first gene's chromosome.
TEST(GeneAnnotationTest, AByteOrderMarkIsSkipped) {
  // The mark is a literal of its own because a hex escape runs on through all hex digits that
  // follow: joined with chr9, the c would become part of the last byte. The same holds for the 9
  // below.
  EXPECT_EQ(read_genes("\xef\xbb\xbf" "chr9\t0\t100\tGENE1\n", annotation_format::bed).output, "GENE1 . . 1 100\n");
  EXPECT_EQ(read_genes("\xef\xbb\xbf" "9\tx\tgene\t5\t9\t.\t+\t.\tgene_id \"G\";\n", annotation_format::gtf).output,
            "G . . 5 9\n");
}

TEST(GeneAnnotationTest, RejectsBrokenRecords) {
  struct {
    std::string text;
    annotation_format format;
    std::string error;
  } cases[] = {
      {"chr9\tx\tgene\t1\t2\n", annotation_format::gtf, "x:1: expected 9 tab-separated fields, found 5"},
      {"#c\nchr9\tx\tgene\tone\t2\t.\t+\t.\tgene_id \"a\";\n", annotation_format::gtf,
       "x:2: gene start is not an integer: 'one'"},
      {"chr9\t1\n", annotation_format::bed, "x:1: expected 3 to 12 BED columns, found 2"},
      {"chr9\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n", annotation_format::bed,
       "x:1: expected 3 to 12 BED columns, found 13"},
      {"chr9\t-1\t5\n", annotation_format::bed, "x:1: BED start is outside 0 to 2147483646: '-1'"},
      {"chr9\t2147483647\t5\n", annotation_format::bed, "x:1: BED start is outside 0 to 2147483646"},
      {"chr9\t1\t3000000000\n", annotation_format::bed, "x:1: BED end is outside the signed 32-bit range"},
      // A CR that ends no line would hide the record's chromosome or split a field.
      {"chr9\t0\t5\tA\n\rchr9\t0\t5\tB\n", annotation_format::bed,
       "x:2: carriage return inside a line (only LF and CR LF line ends are read)"},
      {"\rchr9\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"a\";\n", annotation_format::gtf,
       "x:1: carriage return inside a line"},
      {"chr9\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"a\r\";\n", annotation_format::gtf,
       "x:1: carriage return inside a line"},
      {"chr9\t0\t5\tA\r\r\n", annotation_format::bed, "x:1: carriage return inside a line"},
      {std::string("chr9\t0\t5\tA\0\n", 12), annotation_format::bed, "x:1: NUL byte in the input"},
      // What weighted_ld would read back otherwise, or what is too long to hold.
      {"chr9\t0\t5\t\xef\xbb\xbf\n", annotation_format::bed,
       "x:1: BED name '\\xef\\xbb\\xbf' starts with the bytes of a UTF-8 byte-order mark (EF BB BF), which weighted_ld "
       "would drop from the start of its file"},
      {"chr9\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"a\"; gene_name \"\xef\xbb\xbf" "A\";\n", annotation_format::gtf,
       "x:1: gene_name '\\xef\\xbb\\xbfA' starts with the bytes of a UTF-8 byte-order mark"},
      {"chr9\t0\t5\t" + std::string(256, 'n') + "\n", annotation_format::bed,
       "x:1: BED name is longer than 255 bytes: 'nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn'...\n"},
      {"chr9\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"" + std::string(1000000, 'x') + "\";\n", annotation_format::gtf,
       "x:1: gene_id is longer than 255 bytes"},
      {"chr9\tx\tgene\t1\t2\t.\t+\t.\tgene_type \"" + std::string(300, 't') + "\";\n", annotation_format::gtf,
       "x:1: gene_type is longer than 255 bytes"},
  };
  for (const auto& c : cases) {
    // As in the LD table's test, a final line end in the expected text asks for the whole message.
    // Only the name of 256 bytes uses it here, to check that a long value is cut when quoted and
    // that nothing follows.
    const std::string error = read_genes(c.text, c.format).error + "\n";
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text.substr(0, 200);
  }
  // Text of other chromosomes and other features is not held: of any length.
  EXPECT_EQ(read_genes("chr1\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"" + std::string(1000000, 'x') + "\";\n"
                       "chr9\tx\texon\t1\t2\t.\t+\t.\tgene_id \"" + std::string(1000000, 'x') + "\";\n"
                       "chr9\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"" + std::string(255, 'x') + "\";\n",
                       annotation_format::gtf)
                .error,
            "");
}

// A line may hold 1 MiB without its line end, LF or CR LF, and after a
// byte-order mark.
TEST(GeneAnnotationTest, ALineHoldsOneMebibyte) {
  // Gives a BED line of length bytes, not counting its end. The start takes 15 of them, so length
  // 100 is padded with 85 times x; a length under 15 would wrap the unsigned subtraction. The
  // padding sits in the seventh column, away from the name and its own limit of 255 bytes, so that
  // only the line's length can be at fault.
  const auto line_of = [](std::size_t length, const char* end) {
    const std::string start = "chr9\t0\t5\tA\t0\t+\t";
    return start + std::string(length - start.size(), 'x') + end;
  };
  // 1048576, the number in the messages. The cases stand at the limit and one byte above it for
  // LF, CR LF and no line end, and the ones with two lines show that the count starts again on
  // each line.
  const std::size_t limit = 1 << 20;
  struct {
    std::string text;
    std::string error;
  } cases[] = {
      {line_of(limit, "\n"), ""},
      {line_of(limit, "\r\n"), ""},
      {line_of(limit, ""), ""},
      {"\xef\xbb\xbf" + line_of(limit, "\r\n"), ""},
      {line_of(limit - 1, "\r\n") + line_of(limit, "\n"), ""},
      {line_of(limit + 1, "\n"), "x:1: line is longer than 1048576 bytes"},
      {line_of(limit + 1, "\r\n"), "x:1: line is longer than 1048576 bytes"},
      {line_of(limit + 1, ""), "x:1: line is longer than 1048576 bytes"},
      {line_of(100, "\n") + line_of(limit + 5, "\n"), "x:2: line is longer than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    // Prints the size and not the text, which would be a megabyte on the screen.
    EXPECT_EQ(read_genes(c.text, annotation_format::bed).error, c.error) << c.text.size();
  }
}

// Without --gene-types every gene record counts; with it, those whose
// gene_type (or gene_biotype) it lists.
TEST(GeneAnnotationTest, GeneTypesKeepTheGenesOfThoseTypes) {
  // D has no type, so it counts with an empty list and is left out by any other. E has a type that
  // is asked for but lies on chr1.
  const std::string gtf = "chr9\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"A\"; gene_type \"protein_coding\";\n"
                          "chr9\tx\tgene\t3\t4\t.\t+\t.\tgene_id \"B\"; gene_biotype \"lncRNA\";\n"
                          "chr9\tx\tgene\t5\t6\t.\t+\t.\tgene_id \"C\"; gene_type \"miRNA\";\n"
                          "chr9\tx\tgene\t7\t8\t.\t+\t.\tgene_id \"D\";\n"
                          "chr1\tx\tgene\t7\t8\t.\t+\t.\tgene_id \"E\"; gene_type \"protein_coding\";\n";
  struct {
    std::vector<std::string> types;
    std::string genes;
    long long other_type;
  } cases[] = {
      {{}, "A . protein_coding 1 2\nB . lncRNA 3 4\nC . miRNA 5 6\nD . . 7 8\n", 0},
      {{"protein_coding"}, "A . protein_coding 1 2\n", 3},
      {{"protein_coding", "lncRNA"}, "A . protein_coding 1 2\nB . lncRNA 3 4\n", 2},
      {{"lncRNA", "miRNA"}, "B . lncRNA 3 4\nC . miRNA 5 6\n", 2},
  };
  for (const auto& c : cases) {
    text_source source(gtf);
    const gene_annotation annotation = read_genes(source, "x.gtf", annotation_format::gtf, "9", c.types);
    std::string genes;
    for (const gene& g : annotation.genes) genes += g.list_line;
    EXPECT_EQ(genes, c.genes) << c.types.size();
    // For protein_coding alone the count is 3: B, C and D. E is not among them, since the
    // chromosome is looked at first, and it is the single other_chromosome of the next check
    // whatever the types are.
    EXPECT_EQ(annotation.skipped.other_type, c.other_type) << c.types.size();
    EXPECT_EQ(annotation.skipped.other_chromosome, 1) << c.types.size();
  }
  // An empty result is an error, and the message lists the types there are so that a misspelled
  // one shows. The fourth, '', is D's missing type. E on chr1 is not among the 4 genes.
  EXPECT_EQ(read_genes(gtf, annotation_format::gtf, "9", {"snRNA", "lincRNA"}).error,
            "x: no gene on chromosome '9' of the types 'snRNA', 'lincRNA' (--gene-types); its 4 genes have types "
            "'protein_coding', 'lncRNA', 'miRNA', ''");
  // Refused rather than ignored, as the choice of types would otherwise have no effect on a BED
  // without anyone noticing. The check after it does the same where the format is known only from
  // the content.
  EXPECT_EQ(read_genes("chr9\t0\t5\tA\n", annotation_format::bed, "9", {"protein_coding"}).error,
            "x: option --gene-types selects a GTF's genes by gene_type or gene_biotype, and this annotation is a BED "
            "file, which has no gene types");
  EXPECT_EQ(read_genes("#c\nchr9\t0\t5\tA\n", annotation_format::by_content, "9", {"protein_coding"}).error,
            "x: option --gene-types selects a GTF's genes by gene_type or gene_biotype, and this annotation is a BED "
            "file, which has no gene types");
}

// A name that tells no format (a pipe, another extension): the first
// record tells GTF from BED.
TEST(GeneAnnotationTest, FormatComesFromTheFirstRecordWhenTheNameTellsNone) {
  struct {
    const char* name;
    std::string text;
    std::string genes; // or the error
  } cases[] = {
      {"GTF after comments", "#!genome-build GRCh38\n\nchr9\tHAVANA\tgene\t5\t9\t.\t+\t.\tgene_id \"G\";\n",
       "G . . 5 9\n"},
      {"GTF whose first record is no gene",
       "chr9\tHAVANA\texon\t5\t9\t.\t+\t.\tgene_id \"G\";\nchr9\tHAVANA\tgene\t5\t9\t.\t+\t.\tgene_id \"G\";\n",
       "G . . 5 9\n"},
      {"BED of 3 columns after a track line", "track name=x\nchr9\t4\t9\n", ". . . 5 9\n"},
      {"BED of 12 columns", "chr9\t4\t9\tG\t0\t+\t4\t9\t0\t1\t5,\t0,\n", "G . . 5 9\n"},
      {"BED of 9 columns", "chr9\t4\t9\tG\t0\t+\t4\t9\t0\n", "G . . 5 9\n"},
      {"BED with blanks", "chr9 4 9 G\n", "G . . 5 9\n"},
      {"GFF3", "##gff-version 3\nchr9\tHAVANA\tgene\t5\t9\t.\t+\t.\tID=gene:G;Name=G\n",
       "x:2: this is a GFF3 record (key=value attributes), which is not read: give the annotation as a GTF (or a "
       "BED)"},
      {"neither", "gene\tstart\tend\nG\t5\t9\n",
       "x:1: the annotation's name does not end in .gtf or .bed, and its first record is neither a GTF record (9 "
       "tab-separated fields, start and end the 4th and 5th) nor a BED record (chromosome, start, end, ...)"},
  };
  for (const auto& c : cases) {
    // Each readable case describes the same gene, 5 to 9, which a BED writes as 4 to 9; a wrong
    // guess of the format would shift or lose it. Nine fields alone don't make a GTF: in the BED
    // of 9 columns the 4th and 5th are G and 0, not a start and an end.
    const copy_result result = read_genes(c.text, annotation_format::by_content);
    // An error takes the place of the output, so one column of the table serves both outcomes.
    EXPECT_EQ(result.error.empty() ? result.output : result.error, c.genes) << c.name;
  }
}

TEST(GeneAnnotationTest, FormatComesFromTheExtension) {
  // Case doesn't matter, and one compression ending, .gz or .zst, is looked through. A second one
  // is not, so genes.gtf.zst.gz tells nothing, and neither does a bare gtf without a dot. Those
  // names leave the decision to the content.
  EXPECT_EQ(annotation_format_of("gencode.v44.annotation.gtf.gz"), annotation_format::gtf);
  EXPECT_EQ(annotation_format_of("a/genes.GTF"), annotation_format::gtf);
  EXPECT_EQ(annotation_format_of("genes.bed"), annotation_format::bed);
  EXPECT_EQ(annotation_format_of("genes.bed.gz"), annotation_format::bed);
  EXPECT_EQ(annotation_format_of("genes.gtf.zst"), annotation_format::gtf);
  for (const char* name :
       {"genes.gff3", "genes.txt", "gtf", "genes.gz", "genes.zst", "genes.gtf.zst.gz", "/dev/fd/63"}) {
    EXPECT_EQ(annotation_format_of(name), annotation_format::by_content) << name;
  }
}

TEST(GeneAnnotationTest, CountsTheRecordsSkippedAndTakesXForXY) {
  const std::string gtf = "chrX\tx\tgene\t10\t20\t.\t+\t.\tgene_id \"GX\";\n"
                          "chrX\tx\texon\t10\t20\t.\t+\t.\tgene_id \"GX\";\n"
                          "chrY\tx\tgene\t10\t20\t.\t+\t.\tgene_id \"GY\";\n";
  // All five names must give the same result: three are spellings of X, and 25 and XY are the
  // pseudo-autosomal region, whose genes are listed under X.
  for (const char* chromosome : {"X", "chrX", "23", "25", "XY"}) {
    text_source source(gtf);
    const gene_annotation annotation = read_genes(source, "x.gtf", annotation_format::gtf, chromosome);
    // Stops the test if the gene was not found, since the next line takes the first element.
    ASSERT_EQ(annotation.genes.size(), 1u) << chromosome;
    EXPECT_EQ(annotation.genes[0].list_line, "GX . . 10 20\n");
    EXPECT_EQ(annotation.skipped.other_chromosome, 1) << chromosome;
    EXPECT_EQ(annotation.skipped.not_gene, 1) << chromosome;
  }
}

TEST(GeneAnnotationTest, AChromosomeWithoutGenesIsAnError) {
  // The message follows from what the file lacks: the feature gene altogether, or genes on the
  // chosen chromosome, or any record. Names are listed once each in the order of the file: chr3
  // stands there twice and is quoted once, and after five names the rest are "others". A blank
  // before a tab is part of the name, so 'chr1 ' is not chr1.
  struct {
    std::string text;
    annotation_format format;
    const char* chromosome;
    std::string error;
  } cases[] = {
      {"chr9\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"a\";\nchr10\tx\tgene\t1\t2\t.\t+\t.\tgene_id \"b\";\n",
       annotation_format::gtf, "22", "x: no gene on chromosome '22'; the annotation has chromosomes 'chr9', 'chr10'"},
      {"chr9\tx\ttranscript\t1\t2\t.\t+\t.\tgene_id \"a\";\nchr9\tx\texon\t1\t2\t.\t+\t.\tgene_id \"a\";\n",
       annotation_format::gtf, "9", "x: no record with the feature 'gene' (features: 'transcript', 'exon')"},
      {"chr9\t0\t5\tA\n", annotation_format::bed, "chr022", "x: no gene on chromosome 'chr022'; the annotation has "
                                                               "chromosomes 'chr9'"},
      // Names from the file are quoted and escaped, a blank at the end
      // shows, and the list stops after a few.
      {"chr1 \t0\t5\nchr\x1b[2K2\t0\t5\nchr3\t0\t5\nchr3\t0\t5\nchr4\t0\t5\nchr5\t0\t5\nchr6\t0\t5\n",
       annotation_format::bed, "9",
       "x: no gene on chromosome '9'; the annotation has chromosomes 'chr1 ', 'chr\\x1b[2K2', 'chr3', 'chr4', 'chr5' "
       "and others"},
      {"# nothing\n", annotation_format::bed, "9", "x: no gene on chromosome '9'; the annotation holds no gene record"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_genes(c.text, c.format, c.chromosome).error, c.error) << c.text;
}

TEST(NodeTableTest, FindsTheGenesThatContainAPosition) {
  // The last field, the line for the gene list, stays empty, as finding genes by position has no
  // need of it.
  auto make = [](std::int32_t start, std::int32_t end, const char* name) {
    return gene{start, end, "ID", name, ""};
  };
  // A long gene over two short ones, a reversed gene that holds nothing,
  // and one of a single position.
  const std::vector<gene> genes = {make(100, 1000, "LONG"), make(200, 300, "A"), make(250, 400, "B"),
                                   make(600, 500, "REVERSED"), make(2000, 2000, "POINT")};
  const gene_intervals intervals(genes);
  // Both bounds belong to the gene: 100 and 1000 are inside LONG, 99 and 1001 are not. At 250 all
  // three overlap, at 301 A has ended. At 550, between the bounds of REVERSED, only LONG answers.
  // The indexes are expected in ascending order.
  struct {
    std::int32_t position;
    std::vector<int> genes;
  } cases[] = {{99, {}},        {100, {0}},    {200, {0, 1}}, {250, {0, 1, 2}}, {301, {0, 2}},
               {550, {0}},      {1000, {0}},   {1001, {}},    {2000, {4}},      {2001, {}}};
  // One vector serves all the positions, so containing must replace what is in it: 1001 expects an
  // empty list right after 1000 has left LONG there.
  std::vector<int> found;
  for (const auto& c : cases) {
    intervals.containing(c.position, found);
    EXPECT_EQ(found, c.genes) << c.position;
  }
}

// Genes of one name, or of one ID, get keys of their own; a gene without an
// ID is keyed by its bounds.
TEST(NodeTableTest, EveryGeneGetsAKeyOfItsOwn) {
  // All genes get the name U6, so a key can differ only by the ID or the bounds, and the name must
  // have no influence on it.
  auto make = [](std::int32_t start, std::int32_t end, const char* id) { return gene{start, end, id, "U6", ""}; };
  const std::vector<gene> genes = {make(100, 200, "ENSG1"), make(300, 400, "ENSG2"), make(100, 200, ""),
                                   make(100, 200, "."),     make(500, 600, "U6"),    make(700, 800, "U6"),
                                   make(900, 950, "U6#2"),  make(1, 2, "ID,3"),     make(1, 2, "A#2"),
                                   make(1, 2, "A"),         make(1, 2, "A"),        make(1, 2, "A")};
  // Keys are given in order, and a number is raised until the result is free. The second U6
  // becomes U6#2, so the gene whose own ID is U6#2 has to become U6#2#2. Where A#2 was there
  // first, the repeats of A go on to A#3 and A#4. An empty ID and a dot both count as none, and a
  // comma becomes '_'.
  EXPECT_EQ(unique_gene_keys(genes), (std::vector<std::string>{"ENSG1", "ENSG2", "100-200", "100-200#2", "U6",
                                                                "U6#2", "U6#2#2", "ID_3", "A#2", "A", "A#3",
                                                                "A#4"}));
}

// The tree against a scan of every gene, on random genes: nested, reversed,
// equal, one over the whole range, at both ends of the 32-bit range.
TEST(NodeTableTest, FindsWhatAScanOfEveryGeneFinds) {
  // A fixed seed repeats the same genes on each run with one standard library. Another library may
  // draw others from it, as the standard leaves the method of the distributions open, so no
  // expected value may be written down here.
  std::mt19937 random(20);
  // From a single gene to a thousand, with a count one below a power of two (7) and one that is a
  // power of two (64), where the shape of a tree changes.
  for (const int count : {1, 2, 3, 7, 64, 1000}) {
    std::vector<gene> genes;
    // A length from -20 to -1 gives a reversed gene and 0 one of a single position. All ends lie
    // between -70 and 2300, far from the limits of the 32-bit range.
    std::uniform_int_distribution<std::int32_t> place(-50, 2000), length(-20, 300);
    for (int i = 0; i < count; ++i) {
      const std::int32_t start = place(random);
      genes.push_back(gene{start, start + length(random), "", "", ""});
    }
    // Replaces a gene in the middle and keeps the count. With one gene the index is 0 and the
    // whole-range gene is the only one.
    genes[count / 2] = gene{INT32_MIN, INT32_MAX, "", "", ""};
    const gene_intervals intervals(genes);
    std::vector<int> found, scanned;
    // No random gene reaches these positions, so the answer is the whole-range gene alone. They
    // would expose a search that steps past a bound, as adding 1 to INT32_MAX or taking 1 from
    // INT32_MIN overflows.
    for (std::int32_t position : {INT32_MIN, INT32_MAX, INT32_MAX - 1}) {
      intervals.containing(position, found);
      EXPECT_EQ(found, std::vector<int>{count / 2}) << count << " genes, at " << position;
      EXPECT_TRUE(intervals.any_containing(position)) << count << " genes, at " << position;
    }
    // No genes at all must give no, without touching a first element. In the loop below the
    // whole-range gene makes the answer yes at each position.
    EXPECT_FALSE(gene_intervals({}).any_containing(0));
    // Goes from below the smallest start to above the largest end, one position at a time, so that
    // each bound is tried on, just before and just after it.
    for (std::int32_t position = -80; position < 2400; ++position) {
      scanned.clear();
      for (int g = 0; g < count; ++g) {
        // The rule itself, both ends included; a reversed gene can't meet it. The scan goes
        // through the indexes upward, so the comparison also requires the tree to return its genes
        // in that order.
        if (genes[g].start <= position && position <= genes[g].end) scanned.push_back(g);
      }
      intervals.containing(position, found);
      // ASSERT ends the test at the first difference. A broken tree would otherwise report
      // failures for thousands of positions.
      ASSERT_EQ(found, scanned) << count << " genes, at " << position;
      ASSERT_EQ(intervals.any_containing(position), !scanned.empty()) << count << " genes, at " << position;
    }
  }
}
