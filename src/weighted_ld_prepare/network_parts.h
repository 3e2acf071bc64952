// Writes the kept pairs as weighted_ld's three input files: one set in the
// output directory, or with --split, consecutive parts of at most 2000 SNPs
// each in DIR/part-0001/, DIR/part-0002/, ..., with their count in
// DIR/part_count.txt (weighted_ld_files.h). Each part holds the pairs in
// table order, the SNP list of its SNPs in .bim order, the whole gene list
// and the alias table of its SNPs (variant_names.h); a SNP's weight depends
// only on its position and the genes, so the parts' weighted outputs,
// joined in part order, are the weighted list of all the pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bim_table.h"
#include "block_writer.h"
#include "ld_table.h"
#include "staged_outputs.h"

class network_parts : public kept_pair_sink {
public:
  // With split, directory must be new or empty; throws a bad-input
  // conversion_error otherwise. gene_list is the gene list's text, written
  // into every part. ld_name locates the error of more than 2000 SNPs
  // without split. The files are made in outputs, which commits them.
  network_parts(const bim_table& bim, const char* bim_name, const std::string& gene_list, staged_outputs& outputs,
                const std::string& directory, bool split, const char* ld_name);
  network_parts(const network_parts&) = delete;
  network_parts& operator=(const network_parts&) = delete;

  void add(const kept_pair& pair) override;

  // Writes the last part's files, once the pairs are all added.
  void close();
  // Tells outputs where each part goes and writes their count, or tells it
  // that the set replaces weighted_ld's output in the directory; returns
  // the number of parts.
  int finish();

  // Whether each SNP of the .bim is in a kept pair, and how many are.
  const std::vector<bool>& in_network() const { return in_network_; }
  int snp_count() const { return snp_count_; }

  // The name of part number (1-based) of count: part-0001 and on, all with
  // the same number of digits, at least four.
  static std::string part_name(int number, int count);

private:
  void start_part();
  // Writes the part's SNP and gene lists and alias table and closes its files.
  void end_part();
  void write_snp_names();
  // The path of the current part's file name, for messages, and the file.
  std::string path_of(const char* name) const;
  std::FILE* create(const char* name);

  const bim_table& bim_;
  const char* bim_name_;
  const std::string& gene_list_;
  staged_outputs& outputs_;
  std::string directory_;
  bool split_;
  const char* ld_name_;

  int parts_ = 0;                  // parts started
  std::vector<std::int32_t> part_of_; // the last part each SNP was in, 0 for none
  std::vector<int> part_snps_;     // the current part's SNPs
  std::vector<bool> in_network_;
  int snp_count_ = 0;

  std::vector<std::string> folders_; // with split, each part's temporary folder
  std::FILE* pairs_file_ = nullptr;
  std::string pairs_path_;
  std::optional<block_writer> pairs_;
};
