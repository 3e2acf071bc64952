// The built weighted_ld_prepare in a temporary directory on small files:
// output bytes, exit status and stderr, then weighted_ld on the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gzip_text.h"
#include "network_parts.h"
#include "prepare_test_support.h"
#include "test_support.h"

namespace {

// Runs the built program through a shell in a temporary directory and compares its output files,
// exit status and messages byte for byte. The fixture fills the directory with four small inputs,
// and the expected texts beside them are worked out from those inputs, so a change to one input
// has to be carried through to the outputs, the summary and the counts in the error cases. Tests
// of failures first put earlier files under the output names and then check that these are
// unchanged. Later tests feed the program through a pipe and signal it while it waits for more
// pairs.
const char* const ld_text =
    " CHR_A         BP_A        SNP_A  CHR_B         BP_B        SNP_B           R2 \n"
    "     9          100          rs1      9          200          rs2     0.123457 \n"
    "     9          100          rs1      9          300          rs3          nan \n"
    "     9          200          rs2      1          300          rs9          0.5 \n"
    "     9          200          rs2      9          300          rs3            1 \n";
// rs9 is on another chromosome, and rs4 is on chromosome 9 but in no pair of the LD table. Neither
// may reach the SNP list, yet rs4 still counts for the range 100-400 that the error about SNPs
// outside every gene reports.
const char* const bim_text = "9\trs1\t0\t100\tA\tG\n1\trs9\t0\t300\tC\tT\n9\trs2\t0\t200\tC\tT\n"
                             "9\trs3\t0\t300\tG\tT\n9\trs4\t0\t400\tG\tT\n";
const char* const gtf_text =
    "##provider: GENCODE\n"
    "chr9\tHAVANA\tgene\t150\t250\t.\t+\t.\tgene_id \"ENSG1.1\"; gene_type \"protein_coding\"; gene_name \"G1\";\n"
    "chr9\tHAVANA\texon\t150\t250\t.\t+\t.\tgene_id \"ENSG1.1\";\n"
    "chr1\tHAVANA\tgene\t1\t1000\t.\t+\t.\tgene_id \"ENSG2.1\";\n";
// The same gene as a BED line.
const char* const bed_text = "track name=genes\nchr9\t149\t250\tG1\t0\t+\n";

// Only SNPs named by a kept pair are listed, with position and alleles taken from the .bim.
const char* const snp_list = "rs1 100 A/G\nrs2 200 C/T\nrs3 300 G/T\n";
// Two of the four pairs remain: the one with nan and the one that reaches chromosome 1 are
// dropped. The values keep the spelling of the LD table, so 1 stays 1.
const char* const ld_pairs = "rs1 rs2 0.123457\nrs2 rs3 1\n";
// The fields are ID, name, type, start and end, whatever the order of the attributes in the GTF,
// where the type comes before the name.
const char* const gtf_genes = "ENSG1.1 G1 protein_coding 150 250\n";
// The summary line, with the annotation records skipped.
std::string summary(const std::string& annotation_skipped) {
  // The pair counts add up to the LD table's four pairs: 2 kept, 1 on another chromosome and 1
  // nan. The three SNPs are those of the kept pairs, and only rs2 lies in the gene.
  return "weighted_ld_prepare: pairs kept: 2; pairs skipped: 1 on other chromosomes, 1 with value nan or inf, "
         "0 outside the region, 0 below the minimum value; value column: R2, 0 negative; SNPs: 3, 1 in genes; "
         "genes: 1; "
         "annotation records skipped: " + annotation_skipped + "\n";
}
// The exon on chr9 is the record that is not a gene. The gene on chr1 counts once, under the other
// chromosomes.
const char* const gtf_skipped = "1 on other chromosomes, 1 not genes";
// rs2 (200) is inside G1, rs1 and rs3 are not.
const char* const weighted = "rs1 rs2 0.123457\nrs2 rs1 0.523457\nrs2 rs3 1.400000\nrs3 rs2 1.000000\n";

// The names say chr9 whichever chromosome is prepared, as the cases for X and MT below show.
const char* const outputs[] = {"chr9_raw_processed.txt", "chr9_LD_unweighted.txt", "chr9_gene_processed.txt"};
// Differs from whatever a run writes under these names, so a file that was replaced cannot pass
// for one left alone.
const char* const earlier = "an earlier file\n";

class PrepareProgramTest : public ::testing::Test {
protected:
  // googletest calls this before each test, and tests that loop over cases call it again to undo
  // what a case did to the inputs. It rewrites just these four files: other files that a case
  // made, and the outputs, stay until the test removes them.
  void SetUp() override {
    write_file(dir / "a.ld", ld_text);
    write_file(dir / "a.bim", bim_text);
    write_file(dir / "genes.gtf", gtf_text);
    write_file(dir / "genes.bed", bed_text);
  }
  // The arguments become part of a shell command without any quoting. Cases can therefore use
  // quotes and $(printf ...) to pass a line end or ESC, and a name with a space would have to be
  // quoted by the caller.
  run_result prepare(const std::string& arguments) {
    return run_in(dir.path(), prepare_program() + " " + arguments);
  }
  // The chromosome is spelled chr9 while the LD table and the .bim say 9, so each run with these
  // arguments also relies on the two spellings being matched.
  std::string standard_arguments(const std::string& ld = "a.ld", const std::string& genes = "genes.gtf") {
    return "--bim a.bim --ld " + ld + " --genes " + genes + " --chromosome chr9";
  }
  // Only the gene list and the skipped-record counts vary between callers; the SNP list and the
  // pairs must be the same for whichever form of the inputs was read. The summary is expected on
  // stderr and nothing on stdout. An empty where means the test directory itself.
  void expect_prepared(const run_result& result, const std::string& genes, const std::string& where = "",
                       const char* annotation_skipped = gtf_skipped) {
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, summary(annotation_skipped));
    EXPECT_EQ(result.output, "");
    const std::filesystem::path out = where.empty() ? dir.path() : dir / where;
    EXPECT_EQ(read_file(out / "chr9_raw_processed.txt"), snp_list);
    EXPECT_EQ(read_file(out / "chr9_LD_unweighted.txt"), ld_pairs);
    EXPECT_EQ(read_file(out / "chr9_gene_processed.txt"), genes);
  }
  // big.bim: 2500 SNPs s0, s1, ... at 1000, 1001, ...; big.ld: the pairs of
  // neighbours, whose text it returns.
  std::string write_snp_chain() {
    // 2500 SNPs are more than the 2000 that one set may hold and fewer than two full parts, so a
    // run with --split makes exactly two. SNP number i lies at 1000 + i, the last one at 3499.
    const snp_chain chain = chain_of_snps(2500);
    write_file(dir / "big.bim", chain.bim);
    write_file(dir / "big.ld", chain.ld);
    return chain.ld;
  }
  temp_dir dir;
};

} // namespace

TEST_F(PrepareProgramTest, PreparesFilesThatWeightedLdReads) {
  expect_prepared(prepare(standard_arguments()), gtf_genes);
  // weighted_ld gets no arguments: it finds the three files by their fixed names in the directory
  // it runs in.
  const run_result converted = run_in(dir.path(), weighted_ld_program());
  EXPECT_EQ(converted.status, 0) << converted.errors;
  // Each pair comes back in both directions, and the direction that starts at a SNP inside a gene
  // is 0.4 higher. For rs1 and rs2 that is 0.123457 from rs1 and 0.523457 from rs2; for rs2 and
  // rs3 it is 1.4 from rs2 and 1 from rs3.
  EXPECT_EQ(read_file(dir / "chr9_LD_processed.txt"), weighted);
}

TEST_F(PrepareProgramTest, BedGenesGiveTheSameBoundsAsTheGtf) {
  // A BED start counts from 0 and its end is exclusive, so 149 to 250 becomes 150 to 250, the
  // bounds of the GTF gene. The BED name takes the place of the ID, and name and type are written
  // as dots. The track line is not counted as a skipped record.
  expect_prepared(prepare(standard_arguments("a.ld", "genes.bed")), "G1 . . 150 250\n", "",
                  "0 on other chromosomes, 0 not genes");
}

TEST_F(PrepareProgramTest, ReadsGzipCompressedInputsIntoAnOutputDirectory) {
  // gzip replaces each file with its .gz, so the plain inputs are gone and the run cannot succeed
  // by reading them instead.
  ASSERT_EQ(run_in(dir.path(), "gzip a.ld a.bim genes.gtf && mkdir out").status, 0);
  expect_prepared(prepare("--bim a.bim.gz --ld a.ld.gz --genes genes.gtf.gz --chromosome 9 --output-dir out"),
                  gtf_genes, "out");
}

// A quote escaped inside a GTF value hides neither the value's end nor the
// attributes after it; weighted_ld reads the gene list that results.
TEST_F(PrepareProgramTest, GtfValuesWithEscapedQuotesAreReadWhole) {
  // In the file the value reads x\" y. It stands before gene_id and gene_type on purpose: a reader
  // that ended the value at the escaped quote would lose its place and miss the attributes after
  // it.
  write_file(dir / "genes.gtf", "chr9\tHAVANA\tgene\t150\t250\t.\t+\t.\tgene_name \"x\\\" y\"; "
                                "gene_id \"ENSG1.1\"; gene_type \"protein_coding\";\n");
  // The backslash and the quote are kept, and the space becomes an underscore, because spaces
  // separate the fields of the gene list.
  expect_prepared(prepare(standard_arguments()), "ENSG1.1 x\\\"_y protein_coding 150 250\n", "",
                  "0 on other chromosomes, 0 not genes");
  const run_result converted = run_in(dir.path(), weighted_ld_program());
  EXPECT_EQ(converted.status, 0) << converted.errors;
  // The weights are those of the plain annotation, since the bounds are the same and the odd name
  // has no effect on them.
  EXPECT_EQ(read_file(dir / "chr9_LD_processed.txt"), weighted);
}

// The annotation is read before the .bim and the LD table, so that its
// errors come at once, not after a long LD table: here the LD table is a
// pipe that nothing writes, which the run never reads.
TEST_F(PrepareProgramTest, AnnotationErrorsComeBeforeTheLdTableIsRead) {
  // A record with four fields in the first line, so that the annotation fails as soon as it is
  // read.
  write_file(dir / "genes.gtf", "chr9\tx\tgene\t150\n");
  const run_result result =
      run_in(dir.path(), "mkfifo never.ld && timeout 10 " + prepare_program() + " " + standard_arguments("never.ld"));
  // Opening a pipe that has no writer blocks. If the LD table were opened first, timeout would end
  // the run after 10 seconds with a status of its own, so a wrong order fails here instead of
  // hanging the tests.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "weighted_ld_prepare: genes.gtf:1: expected 9 tab-separated fields, found 4\n");
}

TEST_F(PrepareProgramTest, HelpPrintsTheUsage) {
  const run_result result = prepare("--help");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  // rfind with position 0 can match only at the start of the text, so this checks the first words
  // of the usage and leaves the rest free to change.
  EXPECT_EQ(result.output.rfind("usage: weighted_ld_prepare --bim FILE --ld FILE --genes FILE --chromosome NAME", 0),
            0u);
}

TEST_F(PrepareProgramTest, AFailureIsOneLineAndLeavesEarlierFilesUntouched) {
  struct {
    const char* name;
    const char* file; // rewritten for the case, or nullptr
    // A std::string rather than a pointer, because some cases hold zero bytes and are built with
    // an explicit length. As a plain C string they would end at the first zero.
    std::string text;
    // Empty stands for the standard arguments. A case that needs other options gives the whole
    // command line.
    std::string arguments;
    // 1 for input or options that cannot be used, 2 when the file system refuses: a file that
    // cannot be opened or read, or a directory that cannot be created.
    int status;
    std::string error;
  } cases[] = {
      {"square matrix", "a.ld", "1\t0.5\n0.5\t1\n", "", 1,
       "a.ld:1: a matrix (PLINK's square or triangle shapes) has no header and is not read; write the table "
       "form: PLINK 1.9's --r2 without 'square', or PLINK 2's --r2-unphased without a matrix shape"},
      {".bim as --ld", "a.ld", bim_text, "", 1,
       "a.ld:1: this looks like a .bim (chromosome, name, cM, position, alleles), not an LD table; --ld takes the "
       "table that PLINK's --r2 writes, and the .bim goes to --bim"},
      {"SNP missing from the .bim", "a.bim", "9 rs1 0 100 A G\n9 rs3 0 300 G T\n", "", 1,
       "a.ld:2: SNP 'rs2' is not listed in a.bim on the chromosome"},
      {"one ID twice at one position", "a.bim", "9 rs1 0 100 A G\n9 rs2 0 200 A G\n9 rs2 0 200 A T\n9 rs3 0 300 G T\n",
       "", 1,
       "a.ld:2: SNP 'rs2' at position 200: a.bim lists that ID 2 times at that position (a multi-allelic site split "
       "into records of one ID?), and the LD table cannot tell them apart; run PLINK on the variant list that "
       "weighted_ld_prepare --renamed-bim writes, whose IDs are unique, and give the LD table of that run"},
      {"a .fam given as --bim", "a.bim", "F1 I1 0 0 1 -9\nF2 I2 0 0 2 -9\n", "", 1,
       "a.ld:2: SNP 'rs1' is not listed in a.bim, which lists no variant on chromosome 'chr9' (its first column holds "
       "'F1', 'F2'); it looks like PLINK's .fam (samples), not the .bim (variants) of the fileset"},
      {"no pair on the chromosome", nullptr, "", "--bim a.bim --ld a.ld --genes genes.gtf --chromosome 1", 1,
       "a.ld: no pair on chromosome '1'; the LD table holds chromosome '9' (4 pairs)"},
      {"no gene feature", "genes.gtf", "chr9\tx\ttranscript\t1\t5\t.\t+\t.\tgene_id \"a\";\n", "", 1,
       "genes.gtf: no record with the feature 'gene' (features: 'transcript')"},
      {"region removes every pair", nullptr, "", standard_arguments() + " --region 1-150", 1,
       "a.ld: no pair kept of the 3 pairs on chromosome 'chr9': 2 outside the region 1-150, 1 with value nan or inf"},
      {"minimum removes every pair", nullptr, "", standard_arguments() + " --min-value=2", 1,
       "a.ld: no pair kept of the 3 pairs on chromosome 'chr9': 2 below --min-value '2', 1 with value nan or inf"},
      {"region gene unknown", nullptr, "", standard_arguments() + " --region G2", 1,
       "option --region 'G2': no gene of chromosome 'chr9' in genes.gtf has that name or ID"},
      {"region backwards", nullptr, "", standard_arguments() + " --region 300-200", 1,
       "option --region '300-200': the start is after the end"},
      {"region on another chromosome", nullptr, "", standard_arguments() + " --region 10:100-200", 1,
       "option --region '10:100-200': the region is on chromosome '10', and --chromosome is 'chr9'"},
      {"flank unit unknown", nullptr, "", standard_arguments() + " --region G1 --flank 5kbp", 1,
       "option --flank '5kbp': expected base pairs such as 500000, 500kb, 0.5Mb or 1Mb, at most 2147483647"},
      {"value column missing", nullptr, "", standard_arguments() + " --value DP", 1,
       "a.ld:1: no 'DP' column: expected the header of PLINK's --r2 or --r table"},
      {"minimum not a number", nullptr, "", standard_arguments() + " --min-value 0.2x", 1,
       "option --min-value '0.2x': expected a finite number such as 0.2"},
      {"no SNP in a gene", "genes.gtf", "chr9\tx\tgene\t5000\t6000\t.\t+\t.\tgene_id \"A\";\n"
                                      "chr9\tx\tgene\t90\t99\t.\t+\t.\tgene_id \"B\";\n", "", 1,
       "genes.gtf: none of the 3 SNPs of the kept pairs lies in a gene: on chromosome 'chr9' the genes lie at 90-6000 "
       "and the SNPs of a.bim at 100-400; check that both files use the same genome build, or give "
       "--allow-intergenic for a locus known to lie outside every gene"},
      {"gene record late in the run", "genes.gtf", std::string(gtf_text) + "chr9\tx\tgene\t1\n", "", 1,
       "genes.gtf:5: expected 9 tab-separated fields, found 4"},
      {"gene format unknown", "genes.txt", "gene\tstart\tend\nG1\t150\t250\n",
       "--bim a.bim --ld a.ld --genes genes.txt --chromosome 9", 1,
       "genes.txt:1: the annotation's name does not end in .gtf or .bed, and its first record is neither a GTF "
       "record (9 tab-separated fields, start and end the 4th and 5th) nor a BED record (chromosome, start, end, "
       "...)"},
      {"gene types of a BED", nullptr, "", standard_arguments("a.ld", "genes.bed") + " --gene-types protein_coding", 1,
       "genes.bed: option --gene-types selects a GTF's genes by gene_type or gene_biotype, and this annotation is a "
       "BED file, which has no gene types"},
      {"gene types with an empty one", nullptr, "", standard_arguments() + " --gene-types protein_coding,", 1,
       "option --gene-types 'protein_coding,': expected gene types separated by commas, such as "
       "protein_coding,lncRNA (see --help)"},
      {"LD table as --bim", "a.bim", ld_text, "", 1,
       "a.bim:1: this is the header of PLINK's LD table, not a variant list; --bim takes the .bim (or PLINK 2's "
       ".pvar), and the LD table goes to --ld"},
      {".pvar as --ld", "a.ld", "#CHROM\tPOS\tID\tREF\tALT\n9\t100\trs1\tA\tG\n", "", 1,
       "a.ld:1: this looks like PLINK 2's .pvar (a variant list) or a VCF, not an LD table; --ld takes the table "
       "that PLINK's --r2 or PLINK 2's --r2-unphased writes, and the .pvar goes to --bim"},
      {"value column of names", nullptr, "", standard_arguments() + " --value SNP_B", 1,
       "a.ld:1: option --value 'SNP_B': that column holds the second SNP's names, not LD values; --value takes a "
       "value column, such as R2, R or DP"},
      {"the .bim's prefix", nullptr, "", "--bim a --ld a.ld --genes genes.gtf --chromosome 9", 2,
       "a: cannot open: No such file or directory; a.bim exists: give the file itself, not the fileset's prefix"},
      {"the LD table's prefix", "b.vcor.zst", "", "--bim a.bim --ld b --genes genes.gtf --chromosome 9", 2,
       "b: cannot open: No such file or directory; b.vcor.zst exists: give the file itself, not the fileset's prefix"},
      {"xz", "a.ld", std::string("\xfd" "7zXZ\0\0\x04\xe6\xd6\xb4\x46", 12), "", 1,
       "a.ld: this is xz-compressed data, which is not read; decompress it (xz -d) and give the result, plain or "
       "compressed with gzip or zstd"},
      {"bzip2", "a.ld", "BZh91AY&SY\x8b\x05", "", 1,
       "a.ld: this is bzip2-compressed data, which is not read; decompress it (bzip2 -d) and give the result, plain "
       "or compressed with gzip or zstd"},
      {"zstd data of a large window", "a.ld", std::string("\x28\xb5\x2f\xfd\xa0\x00\xa3\xe1\x11\x00", 10), "", 1,
       "a.ld: zstd data written with a window of 287 MiB (as zstd --long=29 writes), more than the 128 MiB this "
       "program decompresses with; decompress it first with zstd -d --long=29"},
      {"zstd data of a window no zstd writes", "a.ld", std::string("\x28\xb5\x2f\xfd\x00\xf8\x00", 7), "", 1,
       "a.ld: broken zstd data: Frame requires too much memory for decoding"},
      {"missing input", nullptr, "", "--bim b.bim --ld a.ld --genes genes.gtf --chromosome 9", 2,
       "b.bim: cannot open: No such file or directory"},
      {"input is a directory", nullptr, "", "--bim . --ld a.ld --genes genes.gtf --chromosome 9", 2,
       ".: cannot read: Is a directory"},
      {"broken gzip data", "a.ld.gz", std::string("\x1f\x8b\x08\x00", 4), standard_arguments("a.ld.gz"), 1,
       "a.ld.gz: broken gzip data: unexpected end of file"},
      {"output directory under a file", nullptr, "", standard_arguments() + " --output-dir a.bim/out", 2,
       "a.bim/out: cannot create the directory: Not a directory"},
      {"PLINK's .bed as --ld", "a.ld", std::string("\x6c\x1b\x01\xff\x00", 5), "", 1,
       "a.ld: this is PLINK's binary genotype file (.bed); --ld takes the table that PLINK's --r2 or --r writes "
       "(.ld or .ld.gz), or PLINK 2's --r2-unphased and its kin (.vcor)"},
      {"PLINK's .bed as --bim", "a.bim", std::string("\x6c\x1b\x01\xff\x00", 5), "", 1,
       "a.bim: this is PLINK's binary genotype file (.bed); --bim takes the .bim beside it, the text list of the "
       "variants (or PLINK 2's .pvar)"},
      {"PLINK's .bed as --genes", "genes.bed", std::string("\x6c\x1b\x01\xff\x00", 5),
       standard_arguments("a.ld", "genes.bed"), 1,
       "genes.bed: this is PLINK's binary genotype file (.bed); --genes takes a gene annotation: a GTF, or a BED "
       "text file of gene positions"},
      {"unknown option", nullptr, "", standard_arguments() + " --bed x", 1, "unknown option '--bed' (see --help)"},
      // Option text is quoted as input text is: a line end or ESC in it
      // neither splits the line nor acts on the terminal.
      {"a line end in --chromosome", nullptr, "",
       "--bim a.bim --ld a.ld --genes genes.gtf --chromosome \"$(printf '9\\nX')\"", 1,
       "genes.gtf: no gene on chromosome '9\\x0aX'; the annotation has chromosomes 'chr9', 'chr1'"},
      {"ESC in --chromosome", nullptr, "",
       "--bim a.bim --ld a.ld --genes genes.gtf --chromosome \"$(printf '\\033[2K9')\"", 1,
       "genes.gtf: no gene on chromosome '\\x1b[2K9'; the annotation has chromosomes 'chr9', 'chr1'"},
      {"a line end in --value", nullptr, "", standard_arguments() + " --value \"$(printf 'D\\nP')\"", 1,
       "a.ld:1: no 'D\\x0aP' column: expected the header of PLINK's --r2 or --r table"},
      {"a line end before --min-value", nullptr, "", standard_arguments() + " --min-value \"$(printf '\\n2')\"", 1,
       "a.ld: no pair kept of the 3 pairs on chromosome 'chr9': 2 below --min-value '\\x0a2', 1 with value nan or "
       "inf"},
      {"a line end in a file name", nullptr, "", "--bim \"$(printf 'a\\nb')\" --ld a.ld --genes genes.gtf --chromosome 9",
       2, "a\\x0ab: cannot open: No such file or directory"},
      {"a line end in --output-dir", nullptr, "", standard_arguments() + " --output-dir \"$(printf 'a.bim/\\nx')\"",
       2, "a.bim/\\x0ax: cannot create the directory: Not a directory"},
      {"missing option", nullptr, "", "--bim a.bim --ld a.ld --chromosome 9", 1,
       "missing option --genes (see --help)"},
  };
  for (const auto& c : cases) {
    // Restores the inputs that the case before may have overwritten, so that each message comes
    // from its own case's change alone.
    SetUp();
    // The earlier outputs are written anew for each case; otherwise damage done by one case would
    // be reported for the cases after it too.
    for (const char* output : outputs) write_file(dir / output, earlier);
    if (c.file != nullptr) write_file(dir / c.file, c.text);
    const run_result result = prepare(c.arguments.empty() ? standard_arguments() : c.arguments);
    EXPECT_EQ(result.status, c.status) << c.name;
    // The whole of stderr is compared, so a second line, a partial summary or a missing line end
    // fails the case as well.
    EXPECT_EQ(result.errors, "weighted_ld_prepare: " + c.error + "\n") << c.name;
    for (const char* output : outputs) {
      EXPECT_EQ(read_file(dir / output), earlier) << c.name << ": " << output;
      // Neither a .partial file beside the outputs nor the run's own hidden folder may be left
      // behind.
      EXPECT_FALSE(std::filesystem::exists(dir / (std::string(output) + ".partial"))) << c.name;
    }
    EXPECT_FALSE(holds_run_folder(dir.path())) << c.name;
  }
}

// The expected text spells out the version number, so a new project version needs a change here
// too.
TEST_F(PrepareProgramTest, VersionPrintsTheProjectVersion) {
  const run_result result = prepare("--version");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "weighted_ld_prepare 1.3.0\n");
}

// PLINK writes X as 23 in the .bim and the LD table; annotations say chrX.
TEST_F(PrepareProgramTest, ChromosomeCodesMatchTheAnnotationsNames) {
  // Three groups of pairs under PLINK's codes: 23 is X, 25 is the XY region shared by X and Y, and
  // 26 is the mitochondrion. Each group has a value of its own, so the pairs written show which
  // group was chosen.
  write_file(dir / "x.ld", " CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n23 100 rs1 23 200 rs2 0.5\n"
                           "25 300 rs3 25 400 rs4 0.25\n26 5 m1 26 6 m2 0.75\n");
  write_file(dir / "x.bim", "23 rs1 0 100 A G\n23 rs2 0 200 A G\n25 rs3 0 300 A G\n25 rs4 0 400 A G\n"
                            "26 m1 0 5 A G\n26 m2 0 6 A G\n");
  // The annotation has only chrX and chrM. XY has no name of its own there, so its SNPs at 300 and
  // 400 are expected to use the genes of chrX.
  write_file(dir / "x.gtf", "chrX\tx\tgene\t150\t350\t.\t+\t.\tgene_id \"GX\";\n"
                            "chrM\tx\tgene\t1\t5\t.\t+\t.\tgene_id \"GM\";\n");
  std::filesystem::create_directory(dir / "out");
  // Names with and without chr, letters and numbers must all lead to the same group: X, chrX and
  // 23 give the pair of code 23, while MT, chrM and 26 give that of code 26.
  struct {
    const char* chromosome;
    const char* pairs;
    const char* genes;
  } cases[] = {
      {"X", "rs1 rs2 0.5\n", "GX . . 150 350\n"},    {"chrX", "rs1 rs2 0.5\n", "GX . . 150 350\n"},
      {"23", "rs1 rs2 0.5\n", "GX . . 150 350\n"},   {"XY", "rs3 rs4 0.25\n", "GX . . 150 350\n"},
      {"chrXY", "rs3 rs4 0.25\n", "GX . . 150 350\n"}, {"MT", "m1 m2 0.75\n", "GM . . 1 5\n"},
      {"chrM", "m1 m2 0.75\n", "GM . . 1 5\n"},      {"26", "m1 m2 0.75\n", "GM . . 1 5\n"},
  };
  for (const auto& c : cases) {
    const run_result result =
        prepare("--bim x.bim --ld x.ld --genes x.gtf --output-dir out --chromosome " + std::string(c.chromosome));
    // Stops at the first failure: the cases share one output directory, so after a failed run the
    // files read below would be those of the case before.
    ASSERT_EQ(result.status, 0) << c.chromosome << ": " << result.errors;
    EXPECT_EQ(read_file(dir / "out" / "chr9_LD_unweighted.txt"), c.pairs) << c.chromosome;
    EXPECT_EQ(read_file(dir / "out" / "chr9_gene_processed.txt"), c.genes) << c.chromosome;
  }
}

TEST_F(PrepareProgramTest, RegionsKeepThePairsInsideThem) {
  // rs1, rs2 and rs3 lie at 100, 200 and 300; G1 spans 150 to 250.
  struct {
    // Bounds are inclusive, commas in numbers are dropped and units may be fractions: 1,00-3,00 is
    // 100 to 300, and 0.0001Mb-0.25kb is 100 to 250. A gene is found by name in either case or by
    // ID, and --flank widens it on both sides: G1 with 50 is 100 to 300, which just takes in rs1
    // and rs3. A value equal to --min-value is kept.
    std::string arguments;
    // Empty for a run that must fail because no pair is left: G1 without a flank covers 150 to
    // 250, which holds rs2 alone, and a pair needs both its SNPs inside.
    const char* pairs;
  } cases[] = {
      {"--region 1-250", "rs1 rs2 0.123457\n"},
      {"--region=1,00-3,00", "rs1 rs2 0.123457\nrs2 rs3 1\n"},
      {"--region 200-300", "rs2 rs3 1\n"},
      {"--region G1 --flank 50", "rs1 rs2 0.123457\nrs2 rs3 1\n"},
      {"--region ENSG1.1 --flank 50bp", "rs1 rs2 0.123457\nrs2 rs3 1\n"},
      {"--region chr9:0.0001Mb-0.25kb", "rs1 rs2 0.123457\n"},
      {"--region g1 --flank 0.05kb", "rs1 rs2 0.123457\nrs2 rs3 1\n"},
      {"--region G1 --flank 0kb", "", },
      {"--min-value 0.5", "rs2 rs3 1\n"},
      {"--min-value 0.123457", "rs1 rs2 0.123457\nrs2 rs3 1\n"},
  };
  for (const auto& c : cases) {
    const run_result result = prepare(standard_arguments() + " " + c.arguments);
    if (*c.pairs == '\0') {
      EXPECT_EQ(result.status, 1) << c.arguments;
      // The failed run writes nothing, so the pairs file still holds the result of the case before
      // and is not compared.
      continue;
    }
    EXPECT_EQ(result.status, 0) << c.arguments << ": " << result.errors;
    EXPECT_EQ(read_file(dir / "chr9_LD_unweighted.txt"), c.pairs) << c.arguments;
  }
}

// The genes of each SNP by name, and by a key of their own: two genes
// named G1 stay two, a name with a comma stays one, and a gene without an
// ID is keyed by its bounds.
TEST_F(PrepareProgramTest, NodeTableListsTheNetworksSnpsWithTheirGenes) {
  // Four genes are added after the fixture's three records. rs2 at 200 then lies in three genes,
  // one of which covers only position 200, and rs3 at 300 lies in the gene with the comma in its
  // name and in the one with neither ID nor name.
  write_file(dir / "two.gtf", std::string(gtf_text) +
                                  "chr9\tx\tgene\t200\t200\t.\t+\t.\tgene_id \"ENSG3\"; gene_name \"G3\";\n"
                                  "chr9\tx\tgene\t190\t210\t.\t+\t.\tgene_id \"ENSG4\"; gene_name \"G1\";\n"
                                  "chr9\tx\tgene\t300\t300\t.\t+\t.\tgene_id \"ENSG5\"; gene_name \"A,B\";\n"
                                  "chr9\tx\tgene\t290\t310\t.\t+\t.\tgene_type \"x\";\n");
  std::filesystem::create_directory(dir / "out");
  const run_result result =
      prepare("--bim a.bim --ld a.ld --genes two.gtf --chromosome 9 --node-table out/nodes.tsv --output-dir out");
  ASSERT_EQ(result.status, 0) << result.errors;
  // Genes are listed in the order of the annotation, not by start: ENSG3 at 200 comes before ENSG4
  // at 190. The names and the keys run in parallel, so the second G1 can be told from the first by
  // its key. The comma in A,B becomes an underscore because commas separate the list. The weight
  // is 0.8 inside a gene and 0.4 outside, and three genes give no more than one.
  EXPECT_EQ(read_file(dir / "out" / "nodes.tsv"), "snp\tposition\tweight\tgenes\tdegree\tvalue_sum\tgene_keys\n"
                                                  "rs1\t100\t0.4\t.\t1\t0.123457\t.\n"
                                                  "rs2\t200\t0.8\tG1,G3,G1\t2\t1.123457\tENSG1.1,ENSG3,ENSG4\n"
                                                  "rs3\t300\t0.8\tA_B,290-310\t1\t1.000000\tENSG5,290-310\n");
}

// degree and value_sum count the kept pairs only, each pair once for each
// SNP it names (once for a pair of a SNP with itself), the values of every
// form PLINK writes added as numbers.
TEST_F(PrepareProgramTest, NodeTableCountsEachSnpsKeptPairsAndTheirValues) {
  // The value column is headed R here and is found without --value. The lines cover a negative
  // exponent, a plus sign, a repeated pair, a nan, a pair that reaches another chromosome and a
  // SNP paired with itself.
  write_file(dir / "r.ld", " CHR_A BP_A SNP_A CHR_B BP_B SNP_B R\n"
                           "9 100 rs1 9 200 rs2 0.123457\n"
                           "9 100 rs1 9 300 rs3 -1e-05\n"
                           "9 200 rs2 9 300 rs3 +0.5\n"
                           "9 100 rs1 9 200 rs2 1\n"
                           "9 100 rs1 9 300 rs3 nan\n"
                           "9 100 rs1 1 300 rs9 0.75\n"
                           "9 400 rs4 9 400 rs4 0.25\n");
  const run_result result = prepare("--bim a.bim --ld r.ld --genes genes.gtf --chromosome 9 --node-table nodes.tsv");
  ASSERT_EQ(result.status, 0) << result.errors;
  // rs1 has three kept pairs, the repeated one counted each time: 0.123457 - 0.00001 + 1 =
  // 1.123447. rs2 adds 0.123457 + 0.5 + 1 = 1.623457, and rs3 adds -0.00001 + 0.5 = 0.49999. rs4
  // is paired only with itself and counts that once. The nan and the pair with rs9 change neither
  // column.
  EXPECT_EQ(read_file(dir / "nodes.tsv"), "snp\tposition\tweight\tgenes\tdegree\tvalue_sum\tgene_keys\n"
                                          "rs1\t100\t0.4\t.\t3\t1.123447\t.\n"
                                          "rs2\t200\t0.8\tG1\t3\t1.623457\tENSG1.1\n"
                                          "rs3\t300\t0.4\t.\t2\t0.499990\t.\n"
                                          "rs4\t400\t0.4\t.\t1\t0.250000\t.\n");
}

TEST_F(PrepareProgramTest, MoreThan2000SnpsNeedSplit) {
  // The text of the LD table is kept, because two more tables are made from it below: one cut
  // short and one with a bad line at its end.
  const std::string ld = write_snp_chain();
  // --allow-intergenic is needed because the SNPs start at 1000 while the only gene on the
  // chromosome ends at 250.
  const std::string arguments = "--bim big.bim --ld big.ld --genes genes.gtf --chromosome 9 --allow-intergenic";
  const run_result whole = prepare(arguments);
  EXPECT_EQ(whole.status, 1);
  EXPECT_EQ(whole.errors, "weighted_ld_prepare: big.ld:2001: more than 2000 SNPs in the kept pairs, more than "
                          "weighted_ld's SNP table holds; give --split to write parts of at most 2000 SNPs that "
                          "together make the whole network, or --region to keep one region\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "chr9_LD_unweighted.txt.partial"));

  const run_result split = prepare(arguments + " --split --output-dir parts/new");
  ASSERT_EQ(split.status, 0) << split.errors;
  // s1999 is in both parts but counts once: the summary gives 2500 SNPs, not the 2501 that adding
  // up the parts would give.
  EXPECT_NE(split.errors.find("; SNPs: 2500, 0 in genes; genes: 1; "), std::string::npos) << split.errors;
  EXPECT_NE(split.errors.find("; parts: 2\n"), std::string::npos) << split.errors;
  // The first part ends where its 2001st SNP would come; the second
  // starts with the pair that brings it.
  const std::string first = read_file(dir / "parts/new/part-0001/chr9_LD_unweighted.txt");
  const std::string second = read_file(dir / "parts/new/part-0002/chr9_LD_unweighted.txt");
  // The last 16 bytes are exactly one line. With s1999 the first part holds s0 to s1999, which is
  // the full 2000 SNPs.
  EXPECT_EQ(first.substr(first.size() - 16), "s1998 s1999 0.5\n");
  EXPECT_EQ(second.substr(0, 16), "s1999 s2000 0.5\n");
  // A SNP that both parts use is listed in each of them. The position comes from the .bim: s1999
  // lies at 1000 + 1999 = 2999, and s2000, cut off here after its first digit, at 3000.
  EXPECT_EQ(read_file(dir / "parts/new/part-0002/chr9_raw_processed.txt").substr(0, 22), "s1999 2999 A/G\ns2000 3");
  // Each part gets the gene list in full, even though none of its SNPs lies in a gene, so that the
  // part can be converted on its own.
  EXPECT_EQ(read_file(dir / "parts/new/part-0002/chr9_gene_processed.txt"), gtf_genes);
  EXPECT_EQ(read_file(dir / "parts/new/part_count.txt"), "2\n");

  // A rerun of one part into the directory: refused while it holds
  // anything, an earlier count too, and left as it was; once emptied, the
  // new part and its count are all it holds.
  write_file(dir / "one_part.ld", ld.substr(0, ld.find("9 1 s1000 ")));
  const std::string one_part = "--bim big.bim --ld one_part.ld --genes genes.gtf --chromosome 9 --allow-intergenic "
                               "--split --output-dir parts/new";
  struct {
    // The cases build on each other and must keep their order: first the directory is full, then
    // the parts are gone but the count remains, then it is empty. The pattern goes to the shell
    // unquoted so that it is expanded.
    const char* remove; // from parts/new before the rerun
    std::string held;   // what the refusal names, "" for a run that writes the part
  } reruns[] = {{"", "part-0001"}, {"part-*", "part_count.txt"}, {"*", ""}};
  for (const auto& r : reruns) {
    if (*r.remove != '\0') {
      ASSERT_EQ(run_in(dir / "parts/new", std::string("rm -r ") + r.remove).status, 0);
    }
    const std::string before = tree_state(dir / "parts/new");
    const run_result again = prepare(one_part);
    if (!r.held.empty()) {
      EXPECT_EQ(again.status, 1) << r.remove;
      EXPECT_EQ(again.errors, "weighted_ld_prepare: parts/new: the output directory of --split must be new or empty, "
                              "and it holds " + r.held + ": parts of an earlier run would mix with this run's\n");
      // The refusal must leave the directory as it was, since the next case starts from what is in
      // it.
      EXPECT_EQ(tree_state(dir / "parts/new"), before) << r.remove;
      continue;
    }
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_NE(again.errors.find("; parts: 1\n"), std::string::npos) << again.errors;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "parts/new")) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared. Hidden entries are listed too, so a folder left over from the run would show up
    // here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"part-0001", "part_count.txt"}));
    EXPECT_EQ(read_file(dir / "parts/new/part_count.txt"), "1\n");
  }
  // A failure after the first part removes every part and the directory it made.
  write_file(dir / "bad.ld", ld + "9 1 s1 9 2 nowhere 0.5\n");
  const run_result failed =
      prepare("--bim big.bim --ld bad.ld --genes genes.gtf --chromosome 9 --split --output-dir parts/failed");
  EXPECT_EQ(failed.status, 1);
  // Only the directory made by this run goes. Its parent stays, because it holds the parts of the
  // runs above.
  EXPECT_FALSE(std::filesystem::exists(dir / "parts/failed")) << failed.errors;
}

// The SNPs in genes are counted over the whole network, across parts; when
// there is none, the network would carry no gene weighting at all, so the
// run stops unless --allow-intergenic says that is meant.
TEST_F(PrepareProgramTest, SnpsInGenesAreCountedAndNoneIsAnErrorUnlessAllowed) {
  write_snp_chain();
  // Two overlapping genes over both parts: 1500 to 2600 holds 1101 SNPs;
  // a third lies beyond the SNPs, as a gene of another build would.
  write_file(dir / "big.bed", "chr9\t1499\t2000\tA\nchr9\t1899\t2600\tB\nchr9\t9000\t9100\tC\n");
  // These become 4000 to 4500 and 4400 to 5100, wholly beyond the last SNP at 3499. The message
  // joins them into the range 4000-5100, from the lowest start to the highest end.
  write_file(dir / "shifted.bed", "chr9\t3999\t4500\tA\nchr9\t4399\t5100\tB\n");
  const std::string arguments = "--bim big.bim --ld big.ld --chromosome 9 --split --output-dir ";
  const run_result counted = prepare(arguments + "counted --genes big.bed");
  ASSERT_EQ(counted.status, 0) << counted.errors;
  // Genes are counted as the annotation lists them on the chromosome, so the one that holds no SNP
  // is among the three.
  EXPECT_NE(counted.errors.find("; SNPs: 2500, 1101 in genes; genes: 3; "), std::string::npos) << counted.errors;
  EXPECT_NE(counted.errors.find("; parts: 2\n"), std::string::npos) << counted.errors;

  const run_result refused = prepare(arguments + "refused --genes shifted.bed");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "weighted_ld_prepare: shifted.bed: none of the 2500 SNPs of the kept pairs lies in a "
                            "gene: on chromosome '9' the genes lie at 4000-5100 and the SNPs of big.bim at 1000-3499; "
                            "check that both files use the same genome build, or give --allow-intergenic for a locus "
                            "known to lie outside every gene\n");
  // A run refused for want of SNPs in genes must leave no output directory, the same as for a
  // failure while reading.
  EXPECT_FALSE(std::filesystem::exists(dir / "refused"));

  const run_result allowed = prepare(arguments + "allowed --genes shifted.bed --allow-intergenic");
  ASSERT_EQ(allowed.status, 0) << allowed.errors;
  // The option lifts only the error: the summary still reports that no SNP lies in a gene.
  EXPECT_NE(allowed.errors.find("; SNPs: 2500, 0 in genes; genes: 2; "), std::string::npos) << allowed.errors;
  EXPECT_TRUE(std::filesystem::exists(dir / "allowed/part-0002/chr9_LD_unweighted.txt"));
}

// The width follows the total, the second argument, and is at least four digits: part 1 of 10000
// gets five and part 12345 of 123456 gets six. With equal widths, sorting the names as text gives
// the order of the parts.
TEST(PartNameTest, AllPartsHaveTheSameNumberOfDigits) {
  EXPECT_EQ(network_parts::part_name(1, 1), "part-0001");
  EXPECT_EQ(network_parts::part_name(9999, 9999), "part-9999");
  EXPECT_EQ(network_parts::part_name(1, 10000), "part-00001");
  EXPECT_EQ(network_parts::part_name(12345, 123456), "part-012345");
}

TEST_F(PrepareProgramTest, CreatesAMissingOutputDirectoryWithItsParents) {
  expect_prepared(prepare(standard_arguments() + " --output-dir new/sub"), gtf_genes, "new/sub");
  // A directory that cannot be made takes back the parents made for it.
  const std::string too_long(300, 'x');
  const run_result result = prepare(standard_arguments() + " --output-dir made/" + too_long);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "weighted_ld_prepare: made/" + too_long + ": cannot create the directory: File name too long\n");
  // The parent was made for this run alone, so it must go when the run cannot use it.
  EXPECT_FALSE(std::filesystem::exists(dir / "made"));
}

namespace {

// The LD pairs of two SNPs, repeated: an output of about 12 bytes a pair.
std::string repeated_pairs(int count) {
  // Starts from the fixture's table, so the header and the three SNPs stay the same and only the
  // number of pairs grows. Repeated pairs are written each time, not merged, which is what makes
  // the output long.
  std::string text = ld_text;
  for (int i = 0; i < count; ++i) text += "9 100 rs1 9 200 rs2 0.5\n";
  return text;
}

} // namespace

// A rename that fails at the end (here: a directory holds one output's
// name) must leave the earlier three files, not a mix of old and new.
TEST_F(PrepareProgramTest, AFailedRenameLeavesTheEarlierSetWhole) {
  // Each of the three names is blocked in turn, so a failure is tried with each file of the set as
  // the one that cannot be replaced.
  for (const char* blocked : outputs) {
    SetUp();
    for (const char* output : outputs) {
      // remove_all rather than remove, because the name blocked in the round before is a directory
      // with something in it.
      std::filesystem::remove_all(dir / output);
      // Both pointers come from the same array, so comparing the addresses is enough to tell
      // whether this is the blocked name.
      if (output == blocked) {
        // A file cannot be renamed over a directory. The entry inside also keeps the directory
        // from being removed as an empty one to make room.
        std::filesystem::create_directories(dir / output / "a file's place");
      } else {
        write_file(dir / output, earlier);
      }
    }
    const run_result result = prepare(standard_arguments());
    EXPECT_EQ(result.status, 2) << blocked;
    EXPECT_EQ(result.errors, "weighted_ld_prepare: ./" + std::string(blocked) + ": cannot replace: Is a directory\n");
    for (const char* output : outputs) {
      if (output != blocked) {
        EXPECT_EQ(read_file(dir / output), earlier) << blocked << ": " << output;
      }
      // Both endings are checked, so that neither a new file nor a set-aside earlier one is left
      // beside the outputs.
      for (const char* ending : {".partial", ".earlier"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / (std::string(output) + ending))) << blocked << ": " << output;
      }
    }
    EXPECT_FALSE(holds_run_folder(dir.path())) << blocked;
  }
}

TEST_F(PrepareProgramTest, AFileSizeLimitIsAWriteErrorThatLeavesNoTemporaryFile) {
  // 20000 pairs of 12 bytes give about 240 KB of output. Shells count the limit of 100 in blocks
  // of 512 or 1024 bytes, so it is at most 102400 bytes and is passed either way.
  write_file(dir / "a.ld", repeated_pairs(20000));
  // The limit holds for this shell and the program it starts, not for the test, which has already
  // written its larger input.
  const run_result result = run_in(dir.path(), "ulimit -f 100 && " + prepare_program() + " " + standard_arguments());
  // On Linux a write past the limit also raises SIGXFSZ, which by default ends the process. Status
  // 2 and the message show that the program went on to report the error and clean up.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "weighted_ld_prepare: ./chr9_LD_unweighted.txt: cannot write: File too large\n");
  for (const char* output : outputs) {
    // No earlier files were put here, so after the failure none of the three names may exist.
    EXPECT_FALSE(std::filesystem::exists(dir / output)) << output;
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(output) + ".partial"))) << output;
  }
  EXPECT_FALSE(holds_run_folder(dir.path()));
}

namespace {

// Runs the program on the LD pairs of pairs.ld fed through a pipe that then
// stays open, and stops it by signal once a file matching partial_glob (in
// the run's folder of new files) exists: with its temporary files open,
// waiting for more pairs. pairs.ld must hold more than a read block. Prints
// "status N" on stdout.
run_result interrupt(const temp_dir& dir, const char* signal, const std::string& arguments,
                     const std::string& partial_glob) {
  // SetUp left a regular file under this name, and mkfifo fails when the name is taken.
  std::filesystem::remove(dir / "a.ld");
  // A background job of a script starts with SIGINT ignored, which the
  // program keeps; env gives it the default back.
  const run_result result = run_in(
      dir.path(), "mkfifo a.ld && { (cat pairs.ld; sleep 5) > a.ld & } && feeder=$! && { env --default-signal=INT " +
                      prepare_program() + " " + arguments + " & } && program=$! && tries=0 && while ! ls " +
                      partial_glob + " >/dev/null 2>&1 && [ $tries -lt 400 ]; do sleep 0.05; tries=$((tries + 1)); "
                      "done; kill -" + signal + " $program; wait $program; echo \"status $?\"; kill $feeder");
  // The pipe has to go before the next SetUp writes a.ld: opening a pipe for writing blocks while
  // nothing reads it.
  std::filesystem::remove(dir / "a.ld");
  return result;
}

void expect_interrupted(const run_result& result, const char* signal, int status) {
  EXPECT_EQ(result.output, "status " + std::to_string(status) + "\n") << signal;
  // The shell may add a line of its own about the signal.
  EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')),
            std::string("weighted_ld_prepare: interrupted by SIG") + signal + "; no file written");
}

} // namespace

// Into a new directory, which must go too, or beside an earlier run's
// files, which must stay as they were.
TEST_F(PrepareProgramTest, ASignalRemovesTheTemporaryFilesAndEndsTheRunByTheSignal) {
  struct {
    const char* signal;
    // What the shell reports for a process ended by a signal: 128 plus the signal's number on
    // Linux, such as 128 + 2 = 130 for INT and 128 + 15 = 143 for TERM. A program that caught the
    // signal and exited with 1 or 2 would fail here.
    int status;
    const char* output_dir;
  } cases[] = {{"INT", 130, "new/sub"}, {"TERM", 143, "."}, {"HUP", 129, "new"},
               {"USR1", 138, "."},      {"ALRM", 142, "new"}};
  for (const auto& c : cases) {
    SetUp();
    // Each round must find the directory missing, so that the run makes it and the check below
    // shows that it was taken away again.
    std::filesystem::remove_all(dir / "new");
    for (const char* output : outputs) write_file(dir / output, earlier);
    // 20000 pairs of 24 bytes are about 480 KB of input, enough for the program to have begun its
    // output before it waits for the rest of the pipe.
    write_file(dir / "pairs.ld", repeated_pairs(20000));
    const std::string output_dir = c.output_dir;
    // The pattern looks into the run's hidden folder, so the signal is sent only once the new LD
    // file exists there. The wait for it is bounded at 400 tries of 0.05 seconds, about 20
    // seconds.
    expect_interrupted(interrupt(dir, c.signal, standard_arguments() + " --output-dir " + output_dir,
                                 output_dir + "/.weighted_ld_prepare.*/chr9_LD_unweighted.txt"),
                       c.signal, c.status);
    EXPECT_FALSE(std::filesystem::exists(dir / "new")) << c.signal;
    // The earlier files in the test directory are checked for each signal, including those whose
    // run wrote into another directory.
    for (const char* output : outputs) {
      EXPECT_EQ(read_file(dir / output), earlier) << c.signal << ": " << output;
      EXPECT_FALSE(std::filesystem::exists(dir / (std::string(output) + ".partial"))) << c.signal << ": " << output;
    }
    EXPECT_FALSE(holds_run_folder(dir.path())) << c.signal;
  }
}

// With --split, a finished part waits in a hidden directory until the last
// one is done: a signal removes it, the part being written, and the
// directory the run made with its parents.
TEST_F(PrepareProgramTest, ASignalRemovesTheFinishedSplitPartsToo) {
  // The two texts are copies, so the pairs can be made longer. They are filled up to 400 KiB with
  // the last pair, which names no new SNP: the network still has two parts, and the second is
  // still open when the pipe runs dry.
  auto [bim, ld] = chain_of_snps(2500);
  while (ld.size() < 400 * 1024) ld += "9 1 s2498 9 2 s2499 0.5\n";
  write_file(dir / "big.bim", bim);
  write_file(dir / "pairs.ld", ld);
  // The wait is for a file of the second part, because by then the first part is finished. In the
  // hidden folder the part is called part-2, without the zeros of its final name.
  expect_interrupted(interrupt(dir, "TERM", "--bim big.bim --ld a.ld --genes genes.gtf --chromosome 9 --split "
                                            "--output-dir parts/new",
                               "parts/new/.weighted_ld_prepare.*/part-2/*"),
                     "TERM", 143);
  // Checks the parent, which the run made as well, so this covers both levels and what was in
  // them.
  EXPECT_FALSE(std::filesystem::exists(dir / "parts"));
}

TEST_F(PrepareProgramTest, CompressedInputsAreReadWholeOrReportedAsBroken) {
  // An LD table longer than a read with "rs3" changed to "r 3" on its third
  // line, inside the stored gzip data: that line has a field too many, but
  // the broken data is what explains it.
  std::string changed = gzip_text(repeated_pairs(30000), Z_NO_COMPRESSION);
  // The names can be found in the packed bytes only because the data is stored without
  // compression. One byte is replaced by one other, so the lengths still agree and only the
  // checksum at the end shows the change.
  changed[changed.find("rs3") + 1] = ' ';
  write_file(dir / "changed.ld.gz", changed);
  struct {
    const char* name;
    // The commands leave a.ld in place for the next case. Those that write two members or frames
    // split its five lines into three and two, so a reader that stopped after the first would miss
    // the last two pairs.
    const char* make; // shell command that writes x.ld.gz or x.ld.zst from a.ld
    const char* file;
    // A zstd frame written by the command-line tool ends with a checksum of the content, so 1
    // damages that checksum and leaves the data before it intact.
    int flip_from_end; // flips the bits of the byte this far from the end; 0: none
    std::string error;  // "" when the pairs are read whole
  } cases[] = {
      {"gzip members", "head -n 3 a.ld | gzip > x.ld.gz && tail -n +4 a.ld | gzip >> x.ld.gz", "x.ld.gz", 0, ""},
      {"zstd frames", "head -n 3 a.ld | zstd -q > x.ld.zst && tail -n +4 a.ld | zstd -q >> x.ld.zst", "x.ld.zst", 0,
       ""},
      {"zstd in its own name", "zstd -q -c a.ld > x.ld", "x.ld", 0, ""},
      {"gzip, then other bytes", "gzip -c a.ld > x.ld.gz && echo junk >> x.ld.gz", "x.ld.gz", 0,
       "x.ld.gz: bytes after the end of the gzip data are not gzip data"},
      {"zstd, then other bytes", "zstd -q -c a.ld > x.ld.zst && echo junk >> x.ld.zst", "x.ld.zst", 0,
       "x.ld.zst: bytes after the end of the zstd data are not zstd data"},
      {"gzip cut short", "gzip -c a.ld | head -c 60 > x.ld.gz", "x.ld.gz", 0,
       "x.ld.gz: broken gzip data: unexpected end of file"},
      {"zstd cut short", "zstd -q -c a.ld | head -c 60 > x.ld.zst", "x.ld.zst", 0,
       "x.ld.zst: broken zstd data: unexpected end of file"},
      {"gzip data changed", "cp changed.ld.gz x.ld.gz", "x.ld.gz", 0, "x.ld.gz: broken gzip data: incorrect data check"},
      {"zstd checksum changed", "zstd -q -c a.ld > x.ld.zst", "x.ld.zst", 1,
       "x.ld.zst: broken zstd data: Restored data doesn't match checksum"},
      {"zstd of a long window", "zstd -q --long=28 -c < a.ld > x.ld.zst", "x.ld.zst", 0,
       "x.ld.zst: zstd data written with a window of 256 MiB (as zstd --long=28 writes), more than the 128 MiB this "
       "program decompresses with; decompress it first with zstd -d --long=28"},
      {"gzip twice", "gzip -c a.ld | gzip -c > x.ld.gz", "x.ld.gz", 0,
       "x.ld.gz: this is gzip data that holds gzip data, compressed twice; decompress it once (gzip -d) and give the "
       "result"},
      {"zstd inside gzip", "zstd -q -c a.ld | gzip -c > x.ld.gz", "x.ld.gz", 0,
       "x.ld.gz: this is gzip data that holds zstd data, compressed twice; decompress it once (gzip -d) and give the "
       "result"},
  };
  for (const auto& c : cases) {
    // Stops the test if a tool is missing or fails, since the file of the case before might
    // otherwise be read under the same name.
    ASSERT_EQ(run_in(dir.path(), c.make).status, 0) << c.name;
    if (c.flip_from_end > 0) {
      std::string bytes = read_file(dir / c.file);
      bytes[bytes.size() - static_cast<std::size_t>(c.flip_from_end)] ^= 0xff;
      write_file(dir / c.file, bytes);
    }
    // The inputs are not reset between the cases, because only the compressed copy is changed. Its
    // name goes in as --ld in place of a.ld.
    const run_result result = prepare(standard_arguments(c.file));
    if (c.error.empty()) {
      // Whole means the same three files and the same summary as for the plain table, so nothing
      // may be lost where two members or frames meet.
      expect_prepared(result, gtf_genes);
    } else {
      // Broken or unsuitable data counts as bad input, status 1, and not as a failure to read the
      // file, which is 2.
      EXPECT_EQ(result.status, 1) << c.name;
      EXPECT_EQ(result.errors, "weighted_ld_prepare: " + c.error + "\n") << c.name;
    }
  }
}
