// Reading the SNP list and the gene list: one record per line, exactly its
// fields, and one-line errors that name the file and the line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tables.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

using snp_rows = std::vector<std::pair<std::string, std::int32_t>>;
using gene_rows = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Copies the filled part of the global table into a value that can be compared, since the next
// load overwrites the table. Malformed text throws out of the load, before any row is copied.
snp_rows load_snps(const std::string& text) {
  stream_ptr stream = text_stream(text);
  load_snp_table(stream.get(), "snps.txt");
  snp_rows rows;
  for (int s = 0; s < snp_table.snp_count; ++s) {
    rows.emplace_back(snp_table.snp_name[s], snp_table.snp_position[s]);
  }
  return rows;
}

// Pairs up the parallel start and end arrays by index. The three text fields of a gene record are
// not compared here.
gene_rows load_genes(const std::string& text) {
  stream_ptr stream = text_stream(text);
  load_gene_table(stream.get(), "genes.txt");
  gene_rows rows;
  for (int g = 0; g < gene_table.gene_count; ++g) {
    rows.emplace_back(gene_table.gene_start[g], gene_table.gene_end[g]);
  }
  return rows;
}

std::string repeated_lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

} // namespace

TEST(LoadSnpTable, ReadsOneRecordPerLine) {
  // A carriage return is accepted only directly before a line end or at the end of the text, and
  // vertical tab and form feed separate fields like blanks. The lowest position is written as
  // -2147483647 - 1 because 2147483648 does not fit in an int. The 19-byte name is the longest
  // that is accepted.
  struct { const char* why; std::string text; snp_rows rows; } cases[] = {
      {"plain", "rs1 100 A/G\nrs2 200 C/T\n", {{"rs1", 100}, {"rs2", 200}}},
      {"last line without line end", "rs1 100 A/G\nrs2 200 C/T", {{"rs1", 100}, {"rs2", 200}}},
      {"CR LF", "rs1 100 A/G\r\nrs2 200 C/T\r\n", {{"rs1", 100}, {"rs2", 200}}},
      {"CR LF, last line without LF", "rs1 100 A/G\r\nrs2 200 C/T\r", {{"rs1", 100}, {"rs2", 200}}},
      {"tabs and runs of blanks", "\trs1\t\t100 \t A/G \n  rs2   200\vC/T\f\n", {{"rs1", 100}, {"rs2", 200}}},
      {"blank and whitespace-only lines", "\n \t\nrs1 100 A/G\n\r\n\nrs2 200 C/T\n\n \n",
       {{"rs1", 100}, {"rs2", 200}}},
      {"empty file", "", {}},
      {"whitespace only", " \n\t\r\n\n", {}},
      {"duplicate names stay two SNPs", "rs1 100 x\nrs1 200 y\n", {{"rs1", 100}, {"rs1", 200}}},
      {"signed positions", "a -5 x\nb +7 x\nc -2147483648 x\nd 2147483647 x\n",
       {{"a", -5}, {"b", 7}, {"c", -2147483647 - 1}, {"d", 2147483647}}},
      {"19-byte name, bytes above 127", "rs12345678901234567 1 x\nrs\xc3\xa9 2 x\n",
       {{"rs12345678901234567", 1}, {"rs\xc3\xa9", 2}}},
      {"long third field", "rs1 1 " + std::string(200000, 'x') + "\n", {{"rs1", 1}}},
      {"byte-order mark at the start", "\xef\xbb\xbfrs1 100 A/G\n", {{"rs1", 100}}},
      {"byte-order mark alone", "\xef\xbb\xbf", {}},
      {"byte-order mark later is name bytes", "rs1 1 x\n\xef\xbb\xbfrs2 2 x\n", {{"rs1", 1}, {"\xef\xbb\xbfrs2", 2}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_snps(c.text), c.rows) << c.why;
  }
}

TEST(LoadSnpTable, ClearsTheSlotsItDoesNotFill) {
  // Three rows and then one: slots 1 and 2 hold "b" and 3 until the second load has to clear them.
  load_snps("a 1 x\nb 2 x\nc 3 x\n");
  load_snps("z 9 x\n");
  // These slots lie beyond the new count of 1, so the rows returned by the helper cannot show them
  // and the table is read directly.
  EXPECT_EQ(snp_table.snp_name[1][0], '\0');
  EXPECT_EQ(snp_table.snp_position[2], 0);
}

TEST(LoadSnpTable, RejectsMalformedRecords) {
  struct { std::string text; std::string error; } cases[] = {
      {"rs1 100\n", "snps.txt:1: expected 3 fields, found 2"},
      {"rs1 100 x\nrs2\n", "snps.txt:2: expected 3 fields, found 1"},
      {"rs1 100 x y\n", "snps.txt:1: expected 3 fields, found 4 (first extra: 'y')"},
      {"\n\nrs1 1x0 z\n", "snps.txt:3: position is not an integer: '1x0'"},
      {"rs1 1.5 z\n", "snps.txt:1: position is not an integer: '1.5'"},
      {"rs1 2147483648 z\n", "snps.txt:1: position is outside the signed 32-bit range: '2147483648'"},
      {"rs1 -2147483649 z\n", "snps.txt:1: position is outside the signed 32-bit range: '-2147483649'"},
      {"rs123456789012345678 1 z\n",
       "snps.txt:1: SNP name is longer than 19 bytes: 'rs12345678901234567'..."},
      {"rs1 1 z\nrs2 2 z\0\n"s, "snps.txt:2: NUL byte in the input"},
      {"rs1 1\0 z\n"s, "snps.txt:1: NUL byte in the input"},
      {"rs1 1 z\rrs2 2 z\r", "snps.txt:1: carriage return inside a line"},
      {"rs1 1 z\n\r \nrs2 2 z\n", "snps.txt:2: carriage return inside a line"},
      {repeated_lines("rs 1 x\n", 2001), "snps.txt:2001: more than 2000 SNPs; the table holds no more: keep only the SNPs that the LD file names, "
       "or split the pairs with weighted_ld_prepare --split"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of([&] { load_snps(c.text); });
    // Only as much of the message is compared as the case spells out. A shorter message does not
    // make substr throw; it just fails the comparison.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text.substr(0, 40);
  }
}

TEST(LoadSnpTable, TakesExactlyTheCapacity) {
  EXPECT_EQ(load_snps(repeated_lines("rs 1 x\n", max_snps)).size(), 2000u);
}

TEST(LoadGeneTable, ReadsStartAndEnd) {
  // The row "5 1" shows that a gene whose start lies after its end is stored as read, neither
  // swapped nor rejected. The name and the other text fields may be of any length, unlike SNP
  // names with their 19 bytes.
  struct { const char* why; std::string text; gene_rows rows; } cases[] = {
      {"plain", "G1 ENSG1 coding 100 200\nG2 ENSG2 coding 300 400\n", {{100, 200}, {300, 400}}},
      {"last line without line end, CR LF, tabs", "G1\tx\ty\t-10\t0\r\nG2 x y 5 1",
       {{-10, 0}, {5, 1}}},
      {"empty file", "", {}},
      {"blank lines", "\n\nG1 x y 1 2\n\n", {{1, 2}}},
      {"text fields of any length", std::string(100000, 'n') + " x " + std::string(70000, 'y') + " 1 2\n",
       {{1, 2}}},
      {"32-bit bounds", "G x y -2147483648 2147483647\n", {{-2147483647 - 1, 2147483647}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_genes(c.text), c.rows) << c.why;
  }
}

TEST(LoadGeneTable, RejectsMalformedRecords) {
  struct { std::string text; std::string error; } cases[] = {
      {"G1 x y 100\n", "genes.txt:1: expected 5 fields, found 4"},
      {"G1 x y 100 200 extra\n", "genes.txt:1: expected 5 fields, found 6 (first extra: 'extra')"},
      {"G1 x y start 200\n", "genes.txt:1: gene start is not an integer: 'start'"},
      {"G1 x y 1 99999999999\n", "genes.txt:1: gene end is outside the signed 32-bit range"},
      {repeated_lines("G x y 1 2\n", max_genes + 1),
       "genes.txt:100001: more than 100000 genes; the table holds no more"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of([&] { load_genes(c.text); });
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text.substr(0, 40);
  }
}

TEST(LoadGeneTable, ReportsAReadErrorInsteadOfLooping) {
  temp_dir dir;
  // On Linux a directory can be opened for reading, but each read from it fails. That sets the
  // stream's error flag and not its end-of-file flag, so a loop that waited only for the end of
  // the file would never stop.
  stream_ptr directory(std::fopen(dir.path().c_str(), "r"));
  ASSERT_NE(directory, nullptr);
  // Caught here by hand because the test checks the status as well as the message.
  try {
    load_gene_table(directory.get(), "genes.txt");
    FAIL() << "no error";
  } catch (const conversion_error& error) {
    // A failed read must be told apart from bad content by its status, and the message names no
    // line since no record was read.
    EXPECT_EQ(error.status(), exit_io_failure);
    EXPECT_STREQ(error.what(), "genes.txt: cannot read: Is a directory");
  }
}
