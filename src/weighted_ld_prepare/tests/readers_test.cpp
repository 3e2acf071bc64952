// The readers of PLINK's LD table and .bim and of gene annotations, on
// in-memory text.
#include <gtest/gtest.h>

#include <string>

#include "bim_file.h"
#include "chromosome_name.h"
#include "gene_annotation.h"
#include "ld_table.h"
#include "test_support.h"

namespace {

class text_source : public byte_source {
public:
  explicit text_source(std::string text) : text_(std::move(text)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = text_.copy(buffer, size, pos_);
    pos_ += n;
    return n;
  }

private:
  std::string text_;
  std::size_t pos_ = 0;
};

struct copy_result {
  std::string output;
  std::string error;
};

// Runs copy(source, writer) on text; collects what it wrote or its error.
template <class F>
copy_result run_copy(const std::string& text, F&& copy) {
  text_source source(text);
  stream_ptr out = empty_stream();
  copy_result result;
  result.error = error_of([&] {
    block_writer writer(out.get(), "out");
    copy(source, writer);
    writer.flush();
  });
  result.output = stream_text(out.get());
  return result;
}

struct ld_result : copy_result {
  ld_pair_counts counts;
  kept_snps snps;
};

ld_result read_ld(const std::string& text) {
  ld_result result;
  static_cast<copy_result&>(result) = run_copy(text, [&](byte_source& source, block_writer& writer) {
    result.counts = copy_ld_pairs(source, "x.ld", "9", writer, result.snps);
  });
  return result;
}

const std::string plink_header = " CHR_A         BP_A        SNP_A  CHR_B         BP_B        SNP_B           R2 \n";

std::string plink_row(const char* chromosome_a, const char* a, const char* chromosome_b, const char* b,
                      const char* value) {
  char line[200];
  std::snprintf(line, sizeof line, "%6s %12d %12s %6s %12d %12s %12s \n", chromosome_a, 100, a, chromosome_b, 200, b,
                value);
  return line;
}

} // namespace

TEST(LdTableTest, KeepsPairsOfTheChromosomeWithTheirValueTextUnchanged) {
  struct {
    const char* name;
    std::string text;
    std::string output;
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
  };
  for (const auto& c : cases) {
    const ld_result result = read_ld(c.text);
    EXPECT_EQ(result.error, "") << c.name;
    EXPECT_EQ(result.output, c.output) << c.name;
    EXPECT_EQ(result.counts.kept, c.kept) << c.name;
    EXPECT_EQ(result.counts.other_chromosome, c.other_chromosome) << c.name;
    EXPECT_EQ(result.counts.not_finite, c.not_finite) << c.name;
  }
}

TEST(LdTableTest, KeepsTheSnpNamesInOrderOfFirstOccurrenceWithTheirLine) {
  const ld_result result = read_ld(plink_header + plink_row("9", "rs5", "9", "rs2", "0.5") +
                                   plink_row("1", "rs7", "1", "rs8", "0.5") + plink_row("9", "rs2", "9", "rs9", "nan") +
                                   plink_row("9", "rs2", "9", "rs1", "0.5"));
  ASSERT_EQ(result.snps.count(), 3);
  EXPECT_EQ(result.snps.name(0), "rs5");
  EXPECT_EQ(result.snps.name(1), "rs2");
  EXPECT_EQ(result.snps.name(2), "rs1");
  // The line of each name's first kept pair, for the error when the .bim lacks it.
  EXPECT_EQ(result.snps.first_line(1), 2);
  EXPECT_EQ(result.snps.first_line(2), 5);
}

TEST(LdTableTest, RejectsWhatWeightedLdCannotRead) {
  // Rows with the SNPs s0 to s1999, then one with a 2001st SNP.
  std::string two_thousand;
  for (int i = 0; i < 2000; ++i) two_thousand += plink_row("9", ("s" + std::to_string(i)).c_str(), "9", "s0", "0.5");
  const std::string two_thousand_and_one = two_thousand + plink_row("9", "s2000", "9", "s0", "0.5");
  struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "x.ld: no header line: expected PLINK's --r2 or --r table"},
      {"1 0.5\n0.5 1\n", "x.ld:1: a square matrix (--r2 square) has no header and is not read"},
      {"nan\t0.5\n", "x.ld:1: a square matrix (--r2 square) has no header"},
      {"9\trs1\t0\t100\tA\tG\n", "x.ld:1: this looks like a .bim (chromosome, name, cM, position, alleles), "
                                   "not an LD table; --ld takes the table that PLINK's --r2 writes, and the .bim goes "
                                   "to --bim"},
      {"chrX rs1 0.25 -5 AC G\n", "x.ld:1: this looks like a .bim"},
      {"1 0.5 0.25 1 0 0\n", "x.ld:1: a square matrix"},
      {"#CHROM_A\tPOS_A\tID_A\tCHROM_B\tPOS_B\tID_B\tUNPHASED_R2\n",
       "x.ld:1: a PLINK 2 LD table (.vcor), which is not read yet; write the table with PLINK 1.9's --r2 instead"},
      {"CHROM_A POS_A ID_A CHROM_B POS_B ID_B PHASED_R\n", "x.ld:1: a PLINK 2 LD table (.vcor)"},
      {"CHR_A BP_A SNP_A CHR_B BP_B SNP_B\n", "x.ld:1: no R2 or R column"},
      {"CHR_A SNP_A CHR_B SNP_B R2 R2\n", "x.ld:1: more than one R2 or R column"},
      {plink_header + "9 1 a 9 2 b\n", "x.ld:2: expected 7 fields, found 6"},
      {plink_header + plink_row("9", "a", "9", "b", "0.5") + "9 1 a 9 2 b 0.5 x\n",
       "x.ld:3: expected 7 fields, found 8 (first extra: 'x')"},
      {plink_header + plink_row("9", "a", "9", "b", "0x1p-2"), "x.ld:2: R2 value is not a decimal number: '0x1p-2'"},
      {plink_header + plink_row("9", "a", "9", "b", "1e39"), "x.ld:2: R2 value is beyond the single-precision range"},
      {plink_header + plink_row("9", "rs12345678901234567890", "9", "b", "0.5"),
       "x.ld:2: SNP name 'rs12345678901234567890' is longer than 19 bytes"},
      {plink_header + two_thousand_and_one, "x.ld:2002: more than 2000 SNPs in the pairs of the chromosome"},
  };
  for (const auto& c : cases) {
    const std::string error = read_ld(c.text).error;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text.substr(0, 200);
  }
  // Names too long for the table matter only on the chromosome.
  EXPECT_EQ(read_ld(plink_header + plink_row("1", "rs12345678901234567890", "1", "b", "0.5")).error, "");
  EXPECT_EQ(read_ld(plink_header + two_thousand).error, "");
}

TEST(ChromosomeNameTest, MatchesWithOrWithoutChrInAnyCase) {
  struct {
    const char* name;
    const char* chosen;
    bool same;
  } cases[] = {{"9", "9", true},      {"chr9", "9", true},   {"CHR9", "chr9", true}, {"cHr9", "Chr9", true},
               {"19", "9", false},    {"chr19", "9", false}, {"9", "chr", false},    {"chrX", "x", true},
               {"chr", "chr", true},  {"chrchr9", "9", false}};
  for (const auto& c : cases) EXPECT_EQ(same_chromosome(c.name, c.chosen), c.same) << c.name << " " << c.chosen;
}

namespace {

copy_result read_bim(const std::string& text, std::initializer_list<const char*> kept) {
  kept_snps snps;
  for (const char* name : kept) snps.add(name, 7);
  return run_copy(text, [&](byte_source& source, block_writer& writer) {
    copy_kept_snps(source, "x.bim", "9", snps, "x.ld", writer);
  });
}

} // namespace

TEST(BimFileTest, ListsTheKeptSnpsOfTheChromosomeInBimOrder) {
  const copy_result result = read_bim("9\trs3\t0\t300\tA\tG\n"
                                     "1 rs1 0 100 C T\n"
                                     "chr9 rs9 0.5 900 C T\n"
                                     "9  rs1  0  100  ACGT  A \r\n"
                                     "\n"
                                     "9\t.\t0\t50\tA\tG\n"
                                     "9\t.\t0\t60\tA\tG\n"
                                     "9 rs2 0 -5 C T\n",
                                     {"rs1", "rs2", "rs3"});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output, "rs3 300 A/G\nrs1 100 ACGT/A\nrs2 -5 C/T\n");
}

TEST(BimFileTest, RejectsAmbiguousOrMissingSnps) {
  struct {
    std::string text;
    std::initializer_list<const char*> kept;
    std::string error;
  } cases[] = {
      {"9 . 0 50 A G\n9 rs1 0 60 A G\n9 . 0 70 A G\n", {".", "rs1"}, "x.bim:3: SNP '.' is listed more than once on the chromosome"},
      {"9 rs1 0 60 A G\n1 rs2 0 70 A G\n", {"rs1", "rs2"}, "x.ld:7: SNP 'rs2' is not listed in x.bim on the chromosome"},
      {"9 rs1 0 99999999999 A G\n", {"rs1"}, "x.bim:1: position is outside the signed 32-bit range: '99999999999'"},
      {"9 rs1 0 1e5 A G\n", {"rs1"}, "x.bim:1: position is not an integer: '1e5'"},
      {"9 rs1 0 60 A\n", {"rs1"}, "x.bim:1: expected 6 fields, found 5"},
  };
  for (const auto& c : cases) {
    const std::string error = read_bim(c.text, c.kept).error;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
}

namespace {

copy_result read_genes(const std::string& text, annotation_format format) {
  return run_copy(text, [&](byte_source& source, block_writer& writer) {
    copy_genes(source, "x", format, "chr9", writer);
  });
}

} // namespace

TEST(GeneAnnotationTest, GtfGenesKeepTheirBoundsAndTextFields) {
  const std::string gtf =
      "##description: evidence-based annotation\n"
      "##provider: GENCODE\n"
      "chr9\tHAVANA\tgene\t12134\t13783\t.\t+\t.\tgene_id \"ENSG00000236875.6\"; gene_type \"lncRNA\"; "
      "gene_name \"DDX11L5\"; level 2;\n"
      "chr9\tHAVANA\ttranscript\t12134\t13783\t.\t+\t.\tgene_id \"ENSG00000236875.6\";\n"
      "chr1\tHAVANA\tgene\t1\t2\t.\t+\t.\tgene_id \"ENSG1\";\n"
      "9\tensembl\tgene\t+500\t400\t.\t-\t.\tgene_id \"ENSG2\"; gene_biotype \"protein_coding\";\r\n"
      "9\tensembl\tgene\t1\t2\t.\t-\t.\tgene_name \"two words\"; gene_id \"\";\n";
  const copy_result result = read_genes(gtf, annotation_format::gtf);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output, "ENSG00000236875.6 DDX11L5 lncRNA 12134 13783\n"
                           "ENSG2 . protein_coding +500 400\n"
                           ". two_words . 1 2\n");
}

// An escaped quote stays in the value as written, and the attributes after
// it are still found.
TEST(GeneAnnotationTest, GtfValuesWithEscapedQuotesAreReadWhole) {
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
  const std::string bed = "browser position chr9:1-1000\n"
                          "track name=genes\n"
                          "# a comment\n"
                          "chr9\t0\t100\tGENE1\t0\t+\n"
                          "chr9\t999\t2000\n"
                          "chr1\t5\t10\tOTHER\n"
                          "9 2147483645 2147483647 G3\n"
                          "chr9\t10\t20\tG4\t0\t+\t10\t20\t0\t1\t10\t0\n";
  const copy_result result = read_genes(bed, annotation_format::bed);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output, "GENE1 . . 1 100\n. . . 1000 2000\nG3 . . 2147483646 2147483647\nG4 . . 11 20\n");
}

// A file saved by a Windows editor starts with a UTF-8 byte-order mark,
// which must not hide its first gene's chromosome.
TEST(GeneAnnotationTest, AByteOrderMarkIsSkipped) {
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
  };
  for (const auto& c : cases) {
    const std::string error = read_genes(c.text, c.format).error;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
}

TEST(GeneAnnotationTest, FormatComesFromTheExtension) {
  EXPECT_EQ(annotation_format_of("gencode.v44.annotation.gtf.gz"), annotation_format::gtf);
  EXPECT_EQ(annotation_format_of("a/genes.GTF"), annotation_format::gtf);
  EXPECT_EQ(annotation_format_of("genes.bed"), annotation_format::bed);
  EXPECT_EQ(annotation_format_of("genes.bed.gz"), annotation_format::bed);
  EXPECT_EQ(annotation_format_of("genes.gtf.zst"), annotation_format::gtf);
  for (const char* name : {"genes.gff3", "genes.txt", "gtf", "genes.gz", "genes.zst", "genes.gtf.zst.gz"}) {
    EXPECT_NE(error_of([&] { annotation_format_of(name); }).find("gene annotation of unknown format"),
              std::string::npos)
        << name;
  }
}
