// The built weighted_ld_prepare on awkward inputs: every set it writes with
// exit 0 loads in weighted_ld; an annotation from a pipe; --gene-types; and
// absurdly long lines under a memory limit.
#include <gtest/gtest.h>

#include <string>

#include "prepare_test_support.h"
#include "test_support.h"

namespace {

// rs1, rs2 and rs3 at 100, 200 and 300, in two pairs.
const char* const ld_text = "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 100 rs1 9 200 rs2 0.5\n9 200 rs2 9 300 rs3 1\n";
const char* const bim_text = "9 rs1 0 100 A G\n9 rs2 0 200 C T\n9 rs3 0 300 G T\n";
const char* const arguments = "--bim a.bim --ld a.ld --chromosome 9 --genes ";

class InputsProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    write_file(dir / "a.ld", ld_text);
    write_file(dir / "a.bim", bim_text);
  }
  temp_dir dir;
};

std::string gtf_gene(const std::string& start, const std::string& end, const std::string& attributes) {
  return "chr9\tx\tgene\t" + start + "\t" + end + "\t.\t+\t.\t" + attributes + "\n";
}

} // namespace

// Whatever the companion writes with exit 0, weighted_ld reads; what it
// would not read is refused at its input line.
TEST_F(InputsProgramTest, EverySetWrittenLoadsInWeightedLd) {
  const std::string zeros(5000, '0');
  struct {
    const char* name;
    const char* file;
    std::string text;
    std::string genes; // the gene list written, or the error
  } cases[] = {
      {"GTF bounds with leading zeros", "genes.gtf", gtf_gene(zeros + "150", "+0250", "gene_id \"G1\";"),
       "G1 . . 150 250\n"},
      {"BED bounds with leading zeros", "genes.bed", "chr9\t" + zeros + "149\t" + zeros + "250\tG1\n",
       "G1 . . 150 250\n"},
      {"a gene_id that is a byte-order mark", "genes.gtf", gtf_gene("150", "250", "gene_id \"\xef\xbb\xbf\";"),
       "genes.gtf:1: gene_id '\\xef\\xbb\\xbf' starts with the bytes of a UTF-8 byte-order mark (EF BB BF), which "
       "weighted_ld would drop from the start of its file"},
      {"a CR before a record", "genes.gtf",
       gtf_gene("150", "250", "gene_id \"G1\";") + "\r" + gtf_gene("280", "320", "gene_id \"G3\";"),
       "genes.gtf:2: carriage return inside a line (only LF and CR LF line ends are read)"},
      {"a CR inside a BED line", "genes.bed", "chr9\t149\t250\tG\r1\n",
       "genes.bed:1: carriage return inside a line (only LF and CR LF line ends are read)"},
      // Written as its alias, @100.
      {"a SNP named with a byte-order mark first", "a.bim", "9 \xef\xbb\xbfrs1 0 100 A G\n9 rs2 0 200 C T\n",
       "G1 . . 150 250\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    write_file(dir / "genes.gtf", gtf_gene("150", "250", "gene_id \"G1\";"));
    write_file(dir / "genes.bed", "chr9\t149\t250\tG1\n");
    write_file(dir / c.file, c.text);
    if (std::string(c.file) == "a.bim") {
      write_file(dir / "a.ld", "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 200 rs2 9 100 \xef\xbb\xbfrs1 0.5\n");
    }
    const std::string genes = std::string(c.file) == "genes.bed" ? "genes.bed" : "genes.gtf";
    const run_result result = run_in(dir.path(), prepare_program() + " " + arguments + genes);
    if (c.genes.find(':') != std::string::npos) {
      EXPECT_EQ(result.status, 1) << c.name;
      EXPECT_EQ(result.errors, "weighted_ld_prepare: " + c.genes + "\n") << c.name;
      continue;
    }
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.errors;
    EXPECT_EQ(read_file(dir / "chr9_gene_processed.txt"), c.genes) << c.name;
    const run_result converted = run_in(dir.path(), weighted_ld_program());
    EXPECT_EQ(converted.status, 0) << c.name << ": " << converted.errors;
  }
}

// A pipe's name, such as /dev/fd/63 from <(zcat genes.gtf.gz | grep ...),
// tells no format: the first record does.
TEST_F(InputsProgramTest, AnAnnotationFromAPipeIsToldByItsContent) {
  write_file(dir / "genes.gtf", "#!genome-build GRCh38\n" + gtf_gene("150", "250", "gene_id \"G1\";"));
  write_file(dir / "genes.bed", "track name=genes\nchr9\t149\t250\tG1\n");
  for (const char* genes : {"genes.gtf", "genes.bed"}) {
    const run_result result =
        run_in(dir.path(), "cat " + std::string(genes) + " | " + prepare_program() + " " + arguments + "/dev/stdin");
    EXPECT_EQ(result.status, 0) << genes << ": " << result.errors;
    EXPECT_EQ(read_file(dir / "chr9_gene_processed.txt"), "G1 . . 150 250\n") << genes;
  }
}

TEST_F(InputsProgramTest, GeneTypesKeepTheGenesOfThoseTypes) {
  write_file(dir / "genes.gtf", gtf_gene("150", "250", "gene_id \"G1\"; gene_type \"protein_coding\";") +
                                    gtf_gene("280", "320", "gene_id \"G3\"; gene_type \"lncRNA\";") +
                                    gtf_gene("1", "50", "gene_id \"G4\"; gene_biotype \"miRNA\";"));
  struct {
    const char* option;
    const char* genes;
    const char* skipped; // the end of the summary line
  } cases[] = {
      {"", "G1 . protein_coding 150 250\nG3 . lncRNA 280 320\nG4 . miRNA 1 50\n",
       "0 on other chromosomes, 0 not genes\n"},
      {" --gene-types protein_coding", "G1 . protein_coding 150 250\n",
       "0 on other chromosomes, 0 not genes, 2 of other gene types\n"},
      {" --gene-types=lncRNA,miRNA,snRNA", "G3 . lncRNA 280 320\nG4 . miRNA 1 50\n",
       "0 on other chromosomes, 0 not genes, 1 of other gene types\n"},
  };
  for (const auto& c : cases) {
    const run_result result = run_in(dir.path(), prepare_program() + " " + arguments + "genes.gtf" + c.option);
    ASSERT_EQ(result.status, 0) << c.option << ": " << result.errors;
    EXPECT_EQ(read_file(dir / "chr9_gene_processed.txt"), c.genes) << c.option;
    const std::string skipped = c.skipped;
    EXPECT_EQ(result.errors.substr(result.errors.size() - std::min(result.errors.size(), skipped.size())), skipped)
        << c.option;
  }
}

// A field it does not keep is passed over, a name too long for weighted_ld
// is refused at its line, and memory that runs out is one line, exit 2:
// each input is fed through a pipe under a 100 MB limit on the address
// space. AddressSanitizer reserves far more address space than that, and
// a checker such as valgrind runs inside the limit too.
TEST_F(InputsProgramTest, AbsurdLinesStayWithinAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under a limit on the address space (ulimit -v)";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer cannot run under a limit on the address space (ulimit -v)";
#endif
#endif
  if (!program_checker().empty()) {
    GTEST_SKIP() << "a limit on the address space (ulimit -v) would bind " << program_checker() << " too";
  }
  write_file(dir / "genes.gtf", gtf_gene("150", "250", "gene_id \"G1\";"));
  const std::string allele = "head -c 200000000 /dev/zero | tr '\\0' A";
  const std::string gene_ids = "for i in $(seq 100); do printf 'chr9\\tx\\tgene\\t1\\t2\\t.\\t+\\t.\\tgene_id \"'; "
                               "head -c 1000000 /dev/zero | tr '\\0' x; printf '\";\\n'; done";
  struct {
    const char* name;
    const char* fifo;
    std::string feed; // writes the fifo's text on stdout
    int status;
    std::string error; // the first line on stderr
  } cases[] = {
      {"a 200 MB allele on another chromosome, the .bim's first line", "a.bim",
       "printf '1 rs0 0 5 '; " + allele + "; printf ' G\\n'; cat b.bim", 0,
       "weighted_ld_prepare: pairs kept: 2; "},
      {"a 200 MB allele of a SNP of the chromosome", "a.bim",
       "cat b.bim; printf '9 rs4 0 5 '; " + allele + "; printf ' G\\n'", 2,
       "weighted_ld_prepare: a.bim:4: out of memory"},
      {"100 genes of a 1 MB gene_id", "genes.gtf", gene_ids, 1,
       "weighted_ld_prepare: genes.gtf:1: gene_id is longer than 255 bytes: "
       "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'..."},
  };
  write_file(dir / "b.bim", bim_text);
  for (const auto& c : cases) {
    std::filesystem::remove(dir / c.fifo);
    write_file(dir / "feed.sh", c.feed);
    const run_result result = run_in(
        dir.path(), std::string("mkfifo ") + c.fifo + " && { timeout 60 sh feed.sh > " + c.fifo + " & } && " +
                        "(ulimit -v 100000 && " + prepare_program() + " " + arguments + "genes.gtf); status=$?; "
                        "wait; exit $status");
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.errors;
    EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')).substr(0, c.error.size()), c.error) << c.name;
    std::filesystem::remove(dir / c.fifo);
    write_file(dir / "genes.gtf", gtf_gene("150", "250", "gene_id \"G1\";"));
  }
}
