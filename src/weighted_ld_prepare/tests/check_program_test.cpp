// The built weighted_ld_prepare --check: what it prints of an annotation, a
// .bim and the regions; each input that a conversion refuses, refused the
// same way, in one line; nothing written.
#include <gtest/gtest.h>

#include <string>

#include "gzip_text.h"
#include "prepare_test_support.h"
#include "test_support.h"

namespace {

std::string gtf_gene(const std::string& chromosome, int start, int end, const std::string& id,
                     const std::string& name) {
  return chromosome + "\tHAVANA\tgene\t" + std::to_string(start) + "\t" + std::to_string(end) +
         "\t.\t+\t.\tgene_id \"" + id + "\"; gene_name \"" + name + "\";\n" + chromosome +
         "\tHAVANA\ttranscript\t" + std::to_string(start) + "\t" + std::to_string(end) + "\t.\t+\t.\tgene_id \"" +
         id + "\";\n";
}

// Genes on chr9 (CDKN2A, two named DUP, Abc), on chr22 (abc) and on chrX.
const std::string gtf = gtf_gene("chr9", 1000, 2000, "ENSG1", "CDKN2A") + gtf_gene("chr9", 3000, 4000, "ENSG2", "DUP") +
                        gtf_gene("chr9", 5000, 6000, "ENSG3", "DUP") + gtf_gene("chr9", 7000, 8000, "ENSG4", "Abc") +
                        gtf_gene("chr22", 100, 200, "ENSG5", "abc") + gtf_gene("chrX", 10, 20, "ENSG6", "XG");
// SNPs on 9, 22, X coded 23, and the pseudo-autosomal XY coded 25.
const std::string bim = "9\trs1\t0\t1500\tA\tG\n9\trs2\t0\t900\tA\tG\n9\trs3\t0\t1999\tA\tG\n9\trs4\t0\t9000\tA\tG\n"
                        "22\trs5\t0\t150\tA\tG\n23\trs6\t0\t15\tA\tG\n25\trs7\t0\t5\tA\tG\n";

class CheckProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    write_file(dir / "genes.gtf", gtf);
    write_file(dir / "genes.gtf.gz", gzip_text(gtf, 6));
    write_file(dir / "study.bim", bim);
  }
  run_result check(const std::string& arguments) {
    return run_in(dir.path(), prepare_program() + " --check " + arguments);
  }
  temp_dir dir;
};

} // namespace

// Each chromosome of the annotation with its genes; each of the .bim with
// its SNPs, their range and the genes its conversion reads (XY: X's); the
// chromosomes asked for by their codes; each region's chromosome, bounds
// and SNPs. The same from a gzipped annotation.
TEST_F(CheckProgramTest, PrintsWhatTheFilesHold) {
  const std::string expected = "genes\tchr9\t9\t4\n"
                               "genes\tchr22\t22\t1\n"
                               "genes\tchrX\tX\t1\n"
                               "snps\t9\t9\t4\t900\t9000\t4\n"
                               "snps\t22\t22\t1\t150\t150\t1\n"
                               "snps\t23\tX\t1\t15\t15\t1\n"
                               "snps\t25\tXY\t1\t5\t5\t1\n"
                               "chromosome\tchr9\t9\n"
                               "chromosome\t23\tX\n"
                               "region\tcdkn2a\tchr9\t9\t1000\t2000\t2\n"
                               "region\tENSG5\tchr22\t22\t100\t200\t1\n"
                               "region\tchr9:1,000-1,500\tchr9\t9\t1000\t1500\t1\n"
                               "region\tAbc\tchr9\t9\t7000\t8000\t0\n";
  for (const char* genes : {"genes.gtf", "genes.gtf.gz"}) {
    const run_result result = check(std::string("--genes ") + genes +
                                    " --bim study.bim --chromosome chr9 --chromosome=23 --region cdkn2a "
                                    "--region ENSG5 --region chr9:1,000-1,500 --region Abc");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, expected) << genes;
  }
  // Without the .bim, no SNP is counted; --flank widens every region.
  const run_result result = check("--genes genes.gtf --region CDKN2A --region 22:1-10 --flank 1kb");
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.output, "genes\tchr9\t9\t4\ngenes\tchr22\t22\t1\ngenes\tchrX\tX\t1\n"
                           "region\tCDKN2A\tchr9\t9\t1\t3000\t-\nregion\t22:1-10\t22\t22\t1\t1010\t-\n");
}

// A file the conversion reads, --check reads alike: a BED9 or BED12 file
// whose name tells no format is told by its first record.
TEST_F(CheckProgramTest, ReadsAnAnnotationAsTheConversionDoes) {
  write_file(dir / "bed9.txt", "chr9\t999\t2000\tG1\t0\t+\t999\t2000\t0\n");
  write_file(dir / "bed12.txt", "chr9\t999\t2000\tG1\t0\t+\t999\t2000\t0\t1\t1001,\t0,\n");
  write_file(dir / "a.ld", "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 1500 rs1 9 1999 rs3 0.5\n");
  for (const char* genes : {"bed9.txt", "bed12.txt"}) {
    const run_result result = check(std::string("--genes ") + genes + " --region G1");
    EXPECT_EQ(result.status, 0) << genes << ": " << result.errors;
    EXPECT_EQ(result.output, "genes\tchr9\t9\t1\nregion\tG1\tchr9\t9\t1000\t2000\t-\n") << genes;
    const run_result converted =
        run_in(dir.path(), prepare_program() + " --bim study.bim --ld a.ld --chromosome 9 --genes " + genes);
    EXPECT_EQ(converted.status, 0) << genes << ": " << converted.errors;
  }
}

// Each mistake is one line and a nonzero status, the conversion's own where
// it has one, and nothing is written.
TEST_F(CheckProgramTest, EachMistakeIsOneLine) {
  std::string truncated = gzip_text(gtf + gtf + gtf, 1);
  truncated.resize(truncated.size() / 2);
  write_file(dir / "cut.gtf.gz", truncated);
  write_file(dir / "bad.bim", bim + "22\trs9\t0\t1e3\tA\tG\n");
  struct {
    std::string arguments;
    int status;
    std::string error;
  } cases[] = {
      {"--genes study.bim", 1,
       "study.bim:1: the annotation's name does not end in .gtf or .bed, and its first record is neither a GTF "
       "record (9 tab-separated fields, start and end the 4th and 5th) nor a BED record (chromosome, start, end, "
       "...)"},
      {"--genes cut.gtf.gz", 1, "cut.gtf.gz: broken gzip data: unexpected end of file"},
      {"--genes missing.gtf", 2, "missing.gtf: cannot open: No such file or directory"},
      {"--genes genes.gtf --bim bad.bim", 1,
       "bad.bim:8: position is not an integer: '1e3'; weighted_ld reads positions as signed 32-bit integers: check "
       "the .bim's fourth column"},
      {"--genes genes.gtf --region NOPE", 1, "option --region 'NOPE': no gene in genes.gtf has that name or ID"},
      {"--genes genes.gtf --region ABC", 1,
       "option --region 'ABC': genes of that name or ID lie on chromosomes 'chr9', 'chr22'; give one's ID, or its "
       "range C:START-END"},
      {"--genes genes.gtf --region dup", 1,
       "option --region 'dup': 2 genes of chromosome 'chr9' match: 'ENSG2' (3000-4000), 'ENSG3' (5000-6000); give "
       "one's ID or its bounds as START-END"},
      {"--genes genes.gtf --region 100-200", 1,
       "option --region '100-200': name the range's chromosome, as in C:START-END"},
      {"--genes genes.gtf --region 9:2Mb-1Mb", 1, "option --region '9:2Mb-1Mb': the start is after the end"},
      {"--genes genes.gtf --gene-types lncRNA", 1,
       "genes.gtf: no gene of the types 'lncRNA' (--gene-types); its 6 genes have types ''"},
      {"--genes genes.gtf --ld a.ld", 1,
       "option --check takes --genes, --gene-types, --bim, --chromosome, --region and --flank alone (see --help)"},
      {"--bim study.bim", 1, "missing option --genes (see --help)"},
      {"--genes genes.gtf --flank 1kb", 1, "option --flank needs --region (see --help)"},
  };
  const std::string before = tree_state(dir.path());
  for (const auto& c : cases) {
    const run_result result = check(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments;
    EXPECT_EQ(result.errors, "weighted_ld_prepare: " + c.error + "\n") << c.arguments;
    EXPECT_EQ(result.output, "") << c.arguments;
  }
  EXPECT_EQ(tree_state(dir.path()), before);
}
