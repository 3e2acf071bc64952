// What the companion's fuzz targets share: its readers on in-memory files,
// in the order weighted_ld_prepare runs them (annotation, variant list, LD
// table), the set of weighted_ld's three files made from what they accept,
// and the two properties every run must have. An error is one line of
// printable bytes that names the file at fault (at a line inside it, when
// it gives one). A set written loads in weighted_ld's own readers, which
// read back the SNPs and genes that were written.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bim_table.h"
#include "fuzz_support.h"
#include "gene_annotation.h"
#include "gene_weighting.h"
#include "ld_rewrite.h"
#include "ld_table.h"
#include "tables.h"
#include "text_source.h"
#include "weighted_ld_files.h"

[[noreturn]] inline void finding(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// An error of the companion: one printable line, "FILE: what" or
// "FILE:LINE: what" with FILE one of the inputs and LINE inside its text
// (not checked for a text that is null: compressed); exit status 1, or 2
// for memory that ran out.
inline void check_companion_error(const conversion_error& error, const std::vector<std::string>& names,
                                  const std::vector<const std::string*>& texts) {
  const std::string message = error.what();
  for (const char c : message) {
    if (c < 0x20 || c > 0x7e) finding("a byte that cannot be printed in the message: " + message);
  }
  if (error.status() != exit_bad_input && message.find("out of memory") == std::string::npos) {
    finding("unexpected exit status " + std::to_string(error.status()) + ": " + message);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (message.compare(0, name.size(), name) != 0 || message.size() <= name.size()) continue;
    if (message.compare(name.size(), 2, ": ") == 0) return;
    if (message[name.size()] != ':') continue;
    const long line = std::strtol(message.c_str() + name.size() + 1, nullptr, 10);
    if (texts[i] == nullptr && line >= 1) return;
    long lines = 1;
    for (const char c : *texts[i]) lines += c == '\n';
    if (line >= 1 && line <= lines) return;
    finding("line number outside the file (" + std::to_string(lines) + " lines): " + message);
  }
  finding("the message names no input: " + message);
}

// The kept pairs as weighted_ld's LD pair list, and the SNPs they name.
struct pair_list : kept_pair_sink {
  std::string text;
  std::vector<bool> in_network;
  int snps = 0;

  explicit pair_list(const bim_table& bim) : in_network(static_cast<std::size_t>(bim.size()), false) {}
  void add(const kept_pair& pair) override {
    for (const int snp : {pair.snp_a, pair.snp_b}) {
      if (in_network[snp]) continue;
      // weighted_ld_prepare refuses more without --split, as here.
      if (snps == max_snps) throw conversion_error(exit_bad_input, located_message("ld", pair.line, "more SNPs"));
      in_network[snp] = true;
      ++snps;
    }
    text.append(pair.name_a).append(" ").append(pair.name_b).append(" ").append(pair.value).append("\n");
  }
};

// weighted_ld's three files as weighted_ld_prepare writes them (the SNP
// list "NAME POSITION ALLELES" in .bim order).
struct written_set {
  std::string snps, genes, pairs;
  std::vector<std::string> names;
  std::vector<std::int32_t> positions, starts, ends;
};

inline written_set set_of(const bim_table& bim, const pair_list& pairs, const gene_annotation& annotation) {
  written_set set;
  for (int snp = 0; snp < bim.size(); ++snp) {
    if (!pairs.in_network[snp]) continue;
    set.snps.append(bim.set_name(snp)).append(" " + std::to_string(bim.position(snp)) + " ");
    set.snps.append(bim.alleles(snp)).append("\n");
    set.names.emplace_back(bim.set_name(snp));
    set.positions.push_back(bim.position(snp));
  }
  for (const gene& g : annotation.genes) {
    set.genes += g.list_line;
    set.starts.push_back(g.start);
    set.ends.push_back(g.end);
  }
  set.pairs = pairs.text;
  return set;
}

// The set must load in weighted_ld's readers as it was written.
inline void check_loads(const written_set& set) {
  std::FILE* snps = memory_stream(set.snps);
  std::FILE* genes = memory_stream(set.genes);
  std::FILE* pairs = memory_stream(set.pairs);
  output_stream out;
  try {
    load_snp_table(snps, "snps");
    load_gene_table(genes, "genes");
    assign_gene_weights();
    rewrite_ld_pairs(pairs, "pairs", out.stream, "out");
  } catch (const conversion_error& error) {
    finding(std::string("weighted_ld refuses the set written: ") + error.what() + "\n--- snps:\n" +
            set.snps.substr(0, 2000) + "--- genes:\n" + set.genes.substr(0, 2000) + "--- pairs:\n" +
            set.pairs.substr(0, 2000));
  }
  std::fclose(snps);
  std::fclose(genes);
  std::fclose(pairs);
  out.close();
  bool same = snp_table.snp_count == static_cast<int>(set.names.size()) &&
              gene_table.gene_count == static_cast<int>(set.starts.size());
  for (int s = 0; same && s < snp_table.snp_count; ++s) {
    same = set.names[s] == snp_table.snp_name[s] && set.positions[s] == snp_table.snp_position[s];
  }
  for (int g = 0; same && g < gene_table.gene_count; ++g) {
    same = set.starts[g] == gene_table.gene_start[g] && set.ends[g] == gene_table.gene_end[g];
  }
  if (!same) finding("weighted_ld reads back other SNPs or genes than were written\n--- snps:\n" + set.snps);
}

// The annotation, the variant list and the LD table, as given.
struct companion_inputs {
  std::string genes, bim, ld;
  annotation_format format = annotation_format::by_content;
  std::vector<std::string> gene_types;
};

// Runs the readers on inputs as weighted_ld_prepare does for chromosome 9,
// each input from its source, and checks both properties. texts: the
// inputs' texts for the line numbers of errors, null for a compressed one.
inline void check_companion(const companion_inputs& inputs, byte_source& genes, byte_source& bim,
                            byte_source& ld, const std::vector<const std::string*>& texts) {
  try {
    const gene_annotation annotation = read_genes(genes, "genes", inputs.format, "9", inputs.gene_types);
    const bim_table table = read_bim(bim, "bim", "9");
    pair_list pairs(table);
    read_ld_pairs(ld, "ld", {"9", "", false, 0, 0, false, 0}, table, "bim", pairs);
    if (pairs.text.empty()) return; // the program's error: no pair kept
    check_loads(set_of(table, pairs, annotation));
  } catch (const conversion_error& error) {
    check_companion_error(error, {"genes", "bim", "ld"}, texts);
  }
}

inline void check_companion(const companion_inputs& inputs) {
  text_source genes(inputs.genes), bim(inputs.bim), ld(inputs.ld);
  check_companion(inputs, genes, bim, ld, {&inputs.genes, &inputs.bim, &inputs.ld});
}

// The fixed inputs beside the one a target fuzzes: SNPs inside and outside
// the gene, a name listed twice, one too long for weighted_ld and one that
// starts with a byte-order mark, and a SNP of another chromosome.
inline const std::string fixed_bim = "9 a 0 100 A G\n9 b 0 200 C T\n9 rs1 0 300 G T\n9 rs2 0 400 A C\n9 . 0 500 A G\n"
                                     "9 . 0 600 A G\n9 rs12345678901234567890 0 700 A G\n"
                                     "9 \xef\xbb\xbfrs7 0 800 A G\n1 c 0 100 A G\n";
inline const std::string fixed_genes = "chr9\t149\t450\tG1\nchr9\t600\t650\tG2\n";
inline const std::string fixed_ld = "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n9 1 a 9 2 b 0.5\n9 1 b 9 2 rs1 0.25\n"
                                    "9 1 rs1 9 2 rs2 1\n";
