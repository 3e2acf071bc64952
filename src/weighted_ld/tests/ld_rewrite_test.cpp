// The LD pair rewrite: two directed lines per pair, each value shifted by the
// weight of the line's second SNP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gene_weighting.h"
#include "ld_rewrite.h"
#include "snp_index.h"
#include "tables.h"
#include "test_support.h"

namespace {

// rs1 lies outside every gene (0.4), rs2 inside one (0.8).
const char* const snp_list = "rs1 100 x\nrs2 200 y\nrs1 150 z\nrs3 300 w\n";
const char* const gene_list = "G1 a b 150 250\n";

std::string rewrite(const std::string& ld_pairs, const char* snps = snp_list) {
  stream_ptr snp_stream = text_stream(snps);
  stream_ptr gene_stream = text_stream(gene_list);
  load_snp_table(snp_stream.get(), "snps.txt");
  load_gene_table(gene_stream.get(), "genes.txt");
  assign_gene_weights();
  stream_ptr in = text_stream(ld_pairs);
  stream_ptr out = empty_stream();
  rewrite_ld_pairs(in.get(), "ld.txt", out.get(), "out.txt");
  return stream_text(out.get());
}

} // namespace

TEST(RewriteLdPairs, GivesTheWorkedExamples) {
  struct { const char* in; const char* out; } cases[] = {
      {"rs1 rs2 0.25\n", "rs1 rs2 0.250000\nrs2 rs1 0.650000\n"},
      {"rs2 rs1 0.25\n", "rs2 rs1 0.650000\nrs1 rs2 0.250000\n"},
      {"rs1 rs1 0.5\n", "rs1 rs1 0.900000\nrs1 rs1 0.900000\n"},
      {"rs2 rs2 0.0\n", "rs2 rs2 0.000000\nrs2 rs2 0.000000\n"},
      {"rs1 rs2 1.0\n", "rs1 rs2 1.000000\nrs2 rs1 1.400000\n"},
      // The LD value passes through single precision.
      {"rs2 rs2 0.87162151\n", "rs2 rs2 0.871621\nrs2 rs2 0.871621\n"},
      {"rs2 rs1 0.1151025\n", "rs2 rs1 0.515102\nrs1 rs2 0.115102\n"},
      // No clamping; a small negative result keeps its sign.
      {"rs1 rs1 -0.4\n", "rs1 rs1 -0.000000\nrs1 rs1 -0.000000\n"},
      {"rs1 rs2 2.5e1\n", "rs1 rs2 25.000000\nrs2 rs1 25.400000\n"},
      {"rs1 rs3 0.5\n", "rs1 rs3 0.900000\nrs3 rs1 0.900000\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite(c.in), c.out) << c.in;
  }
}

TEST(RewriteLdPairs, KeepsInputOrderAndDuplicates) {
  EXPECT_EQ(rewrite("rs1 rs2 0.25\n\n\trs1 \t rs2\t0.25\r\nrs2 rs1 0.5"),
            "rs1 rs2 0.250000\nrs2 rs1 0.650000\n"
            "rs1 rs2 0.250000\nrs2 rs1 0.650000\n"
            "rs2 rs1 0.900000\nrs1 rs2 0.500000\n");
}

TEST(RewriteLdPairs, EmptyInputGivesEmptyOutput) {
  EXPECT_EQ(rewrite(""), "");
  EXPECT_EQ(rewrite(" \n\r\n\t\n"), "");
}

// The usual LD value's values are had from its digits when their rounding
// to six decimals is clear; here are values at the edges of that, each
// compared with printf's "%f" of the value computed from strtof's float.
TEST(RewriteLdPairs, AgreesWithTheDoubleArithmeticAtTheRoundingEdges) {
  std::vector<std::string> values = {
      "0.0", "0.9", "0.99999", "0.9999994", "0.9999995", "0.9999996", "0.99999947", "0.99999953",
      "0.99999999999999", "1.0", "1.00000000000001", "0.1234565", "0.12345647", "0.12345653",
      "0.123456469999999", "0.123456530000001", "0.12345646", "0.12345654", "0.0000005", "0.00000047",
      "0.00000053", "4.7e-07", "5.3e-07", "4.69e-07", "5.31e-07", "5e-07", "5.0e-07", "9.9999999e-01",
      "1.0e-00", "1.5e-16", "9.99999999999999e-07", "5.00000000000001e-07", "4.99999999999999e-07",
      "1.2345647e-01", "1.2345653e-01", "6.4e-05", "0.4000005", "0.6000005", "0.5999995",
      // rounding up carries through nines
      "0.0999999999", "0.19999953", "0.00999953", "0.59999999", "0.099999539",
      // exponents that move every digit, or none, past the sixth decimal
      "3.76171E-05", "4.7e-00", "0.5e-03", "1.2e-10", "9.9e-09", "5.4e-07", "9.99999999e-01", "1.0e-99"};
  // Random values of 7 to 14 decimals whose part below a millionth is near
  // a half, some with an exponent.
  std::mt19937_64 random(7);
  for (int i = 0; i < 3000; ++i) {
    const unsigned micro = static_cast<unsigned>(random() % 1000000);
    const int tail_digits = 1 + static_cast<int>(random() % 8);
    long tail = 5;
    for (int d = 1; d < tail_digits; ++d) tail = tail * 10 + static_cast<long>(random() % 10);
    char text[64];
    std::snprintf(text, sizeof text, "0.%06u%ld", micro, tail);
    values.push_back(text);
    std::snprintf(text, sizeof text, "%u.%05u%lde-0%d", micro % 10, micro / 10, tail, 1 + i % 9);
    values.push_back(text);
  }
  std::string pairs;
  for (const std::string& value : values) pairs += "rs1 rs2 " + value + "\nrs2 rs2 " + value + "\n";
  std::string expected;
  for (const std::string& value : values) {
    const double ld = std::strtof(value.c_str(), nullptr);
    char lines[256];
    std::snprintf(lines, sizeof lines, "rs1 rs2 %f\nrs2 rs1 %f\nrs2 rs2 %f\nrs2 rs2 %f\n", 0.8 - (0.8 - ld),
                  0.8 - (0.4 - ld), 0.8 - (0.8 - ld), 0.8 - (0.8 - ld));
    expected += lines;
  }
  const std::string output = rewrite(pairs);
  ASSERT_EQ(output.size(), expected.size());
  for (std::size_t line = 0, at = 0; at < output.size(); ++line) {
    const std::size_t end = output.find('\n', at) + 1;
    ASSERT_EQ(output.substr(at, end - at), expected.substr(at, end - at)) << values[line / 4];
    at = end;
  }
}

TEST(RewriteLdPairs, RejectsBadRecords) {
  struct { std::string in; std::string error; } cases[] = {
      {"rs1 rs2 0.25\nrs1 rs9 0.5\n", "ld.txt:2: SNP 'rs9' is not in the SNP list"},
      {"RS1 rs2 0.5\n", "ld.txt:1: SNP 'RS1' is not in the SNP list"},
      {"rs1 rs2\n", "ld.txt:1: expected 3 fields, found 2"},
      {"rs1 rs2 0.5 0.6\n", "ld.txt:1: expected 3 fields, found 4 (first extra: '0.6')"},
      {"rs1 rs2 abc\n", "ld.txt:1: LD value is not a decimal number: 'abc'"},
      {"rs1 rs2 0.5x\n", "ld.txt:1: LD value is not a decimal number: '0.5x'"},
      {"rs1 rs2 nan\n", "ld.txt:1: LD value is not a decimal number: 'nan'"},
      {"rs1 rs2 inf\n", "ld.txt:1: LD value is not a decimal number: 'inf'"},
      {"rs1 rs2 0x1p-2\n", "ld.txt:1: LD value is not a decimal number: '0x1p-2'"},
      {"rs1 rs2 1e39\n", "ld.txt:1: LD value is beyond the single-precision range: '1e39'"},
      {"rs1 rs12345678901234567890 0.5\n",
       "ld.txt:1: SNP name is longer than 19 bytes: 'rs12345678901234567'..."},
      {"rs1 rs2 0." + std::string(5000, '1') + "\n", "ld.txt:1: LD value is longer than 4095 bytes"},
      // The same with lines after it, so that the line is read whole.
      {"rs123456789012345678 rs1 0.5\n" + std::string(3, '\n') + "rs1 rs2 0.5\n" + "rs1 rs2 0.5\n" + "rs1 rs2 0.5\n",
       "ld.txt:1: SNP name is longer than 19 bytes: 'rs12345678901234567'..."},
      // A line of another format is reported by its field count, not by a
      // name or a value that happens to come first.
      {"CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n", "ld.txt:1: expected 3 fields, found 7 (first extra: 'CHR_B')"},
      {"rs1,rs2,0.25\n", "ld.txt:1: expected 3 fields, found 1"},
      {"rs9 rs1\n", "ld.txt:1: expected 3 fields, found 2"},
      {"rs1 rs2 0.5 " + std::string(50, 'x') + "\n",
       "ld.txt:1: expected 3 fields, found 4 (first extra: '" + std::string(40, 'x') + "'...)"},
      // The extra field straddles the end of the reader's block.
      {"rs1 rs2 0.5" + std::string(256 * 1024 - 13, ' ') + "extra\n",
       "ld.txt:1: expected 3 fields, found 4 (first extra: 'extra')"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of([&] { rewrite(c.in); });
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.in.substr(0, 40);
  }
}

TEST(FindSnp, FindsTheFirstSnpOfANameOrSnpCount) {
  rewrite("");
  index_snp_names();
  EXPECT_EQ(find_snp("rs1", 3), 0);
  EXPECT_EQ(find_snp("rs2", 3), 1);
  EXPECT_EQ(find_snp("rs3", 3), 3);
  EXPECT_EQ(find_snp("rs", 2), snp_table.snp_count);
  EXPECT_EQ(find_snp("rs10", 4), snp_table.snp_count);
  EXPECT_EQ(find_snp("", 0), snp_table.snp_count);
}

// Names of every length from 1 to 19 bytes, many sharing long prefixes, in
// a full table: each is found at its own index, and no prefix or extension
// of a name is taken for it.
TEST(FindSnp, FindsEveryNameOfAFullTable) {
  std::vector<std::string> names;
  for (int s = 0; s < max_snps; ++s) {
    std::string name = "rs" + std::to_string(s * 7919) + "abcdefghijklmnopq";
    names.push_back(name.substr(0, 1 + s % 19));
  }
  std::string snps;
  for (int s = 0; s < max_snps; ++s) snps += names[s] + " " + std::to_string(s) + " x\n";
  rewrite("", snps.c_str());
  index_snp_names();
  for (int s = 0; s < max_snps; ++s) {
    const int first = static_cast<int>(std::find(names.begin(), names.end(), names[s]) - names.begin());
    ASSERT_EQ(find_snp(names[s].c_str(), names[s].size()), first) << names[s];
    // The padded lookup, with the blank and the next name's bytes past the end.
    const std::string padded = names[s] + " " + names[(s + 1) % max_snps] + std::string(24, 'z');
    ASSERT_EQ(find_padded_snp(padded.data(), names[s].size()), first) << names[s];
    const std::string longer = names[s] + "z";
    if (std::find(names.begin(), names.end(), longer) == names.end()) {
      ASSERT_EQ(find_snp(longer.c_str(), longer.size()), max_snps) << longer;
      ASSERT_EQ(find_padded_snp((longer + " " + std::string(24, 'y')).data(), longer.size()), max_snps) << longer;
    }
  }
}

namespace {

// Names made against a hash that adds two words before mixing them: three
// letters, the middle, then three letters whose byte by byte sums with the
// first three are the same in every name.
std::string crafted_sums(int i, const std::string& middle, const std::string& end) {
  const int digits[] = {i % 26, i / 26 % 26, i / 676};
  std::string name;
  for (const int d : digits) name += static_cast<char>('A' + d);
  name += middle;
  for (const int d : digits) name += static_cast<char>('z' - d);
  return name + end;
}

} // namespace

// Names as pipelines write them, 2000 of a kind: each is found, the next
// name of its kind is not, and the names spread over the index (a name lies
// on average less than one slot past its hash's slot), where a hash of a
// few of a name's bytes put plain indexes or names with a long shared
// prefix into a few slots, and one that added two words before mixing put
// names crafted to keep their sum into one.
TEST(FindSnp, FindsNamesOfEveryNamingSchemeInShortProbeRuns) {
  const auto padded = [](const char* format, int i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    return std::string(name);
  };
  struct { const char* scheme; std::string (*name)(int); } schemes[] = {
      {"rsID", [](int i) { return "rs" + std::to_string(1000 + i * 7919L % 999999000); }},
      {"chr:pos", [](int i) { return "9:" + std::to_string(84138 + i * 69197); }},
      {"chr:pos:ref:alt", [](int i) { return "chr9:" + std::to_string(84138 + i * 69197) + ":" + "ACGT"[i % 4] + ":G"; }},
      {"array AX-", [](int i) { return "AX-" + std::to_string(11000000 + i * 37717); }},
      {"array kgp", [](int i) { return "kgp" + std::to_string(2000000 + i * 5441); }},
      {"index", [](int i) { return std::to_string(i + 1); }},
      {"N_snp", [](int i) { return std::to_string(i + 1) + "_snp"; }},
      {"consecutive positions", [](int i) { return "chr9:" + std::to_string(130000000 + i); }},
      {"16-byte shared prefix", [](int i) { return "chr9_region_0001" + std::string(1, 'a' + i / 100) + std::to_string(100 + i % 100).substr(1); }},
      {"constant byte sums at 0-2 and 16-18", [](int i) { return crafted_sums(i, "_chr9_region_", ""); }},
      {"constant byte sums at 0-2 and 8-10", [](int i) { return crafted_sums(i, "_chr9_", "_region"); }},
  };
  struct { const char* scheme; const char* format; } printed_schemes[] = {
      {"zero-padded counter", "SNP%06d"},
      {"digits high in the first word", "snp_%04d"},
      {"digits high in the second word", "variant_1234%04d"},
      {"15-byte shared prefix", "1000G_chr9_snp_%04d"},
  };
  std::vector<std::pair<const char*, std::vector<std::string>>> name_sets;
  for (const auto& s : schemes) {
    std::vector<std::string> names;
    for (int i = 0; i <= max_snps; ++i) names.push_back(s.name(i));
    name_sets.emplace_back(s.scheme, names);
  }
  for (const auto& s : printed_schemes) {
    std::vector<std::string> names;
    for (int i = 0; i <= max_snps; ++i) names.push_back(padded(s.format, i));
    name_sets.emplace_back(s.scheme, names);
  }
  using namespace snp_index_detail;
  for (const auto& [scheme, names] : name_sets) {
    std::string snps;
    for (int s = 0; s < max_snps; ++s) snps += names[s] + " " + std::to_string(s) + " x\n";
    rewrite("", snps.c_str());
    index_snp_names();
    long slots_past_hash = 0;
    for (int s = 0; s <= max_snps; ++s) {
      const std::string field = names[s] + " " + std::string(24, 'z');
      ASSERT_EQ(find_padded_snp(field.data(), names[s].size()), s == max_snps ? max_snps : s) << scheme << " " << names[s];
      ASSERT_EQ(find_snp(names[s].data(), names[s].size()), s == max_snps ? max_snps : s) << scheme << " " << names[s];
      if (s < max_snps) {
        const name_key key = padded_key_of(field.data(), names[s].size());
        slots_past_hash += (find_slot(key) - slots - slot_of(key) + slot_count) % slot_count;
      }
    }
    EXPECT_LT(slots_past_hash, max_snps) << scheme;
  }
}
