// Writes the kept pairs as weighted_ld's three input files: one set in the
// output directory, or with --split, consecutive parts of at most 2000 SNPs
// each in DIR/part-0001/, DIR/part-0002/, ... Each part holds the pairs in
// table order, the SNP list of its SNPs in .bim order and the whole gene
// list; a SNP's weight depends only on its position and the genes, so the
// parts' weighted outputs, joined in part order, are the weighted list of
// all the pairs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bim_table.h"
#include "block_writer.h"
#include "ld_table.h"
#include "output_set.h"
#include "signal_removals.h"

class network_parts : public kept_pair_sink {
public:
  // With split, directory must be new or empty (it is created when missing);
  // throws a bad-input conversion_error otherwise. gene_list is the gene
  // list's text, written into every part. ld_name locates the error of
  // more than 2000 SNPs without split.
  network_parts(const bim_table& bim, const std::string& gene_list, const std::string& directory, bool split,
                const char* ld_name);
  // Unless finish() has run: removes every part and a directory it created.
  ~network_parts();
  network_parts(const network_parts&) = delete;
  network_parts& operator=(const network_parts&) = delete;

  void add(const kept_pair& pair) override;

  // Writes the last part's files, once the pairs are all added.
  void close();
  // Puts every part in place; returns the number of parts.
  int finish();

  // Whether each SNP of the .bim is in a kept pair, and how many are.
  const std::vector<bool>& in_network() const { return in_network_; }
  int snp_count() const { return snp_count_; }

  // The name of part number (1-based) of count: part-0001 and on, all with
  // the same number of digits, at least four.
  static std::string part_name(int number, int count);

private:
  void start_part();
  // Writes the part's SNP and gene lists; commit puts its files in place.
  void end_part(bool commit);
  void commit_part();
  std::string part_directory(int number) const;

  const bim_table& bim_;
  const std::string& gene_list_;
  std::string directory_;
  bool split_;
  const char* ld_name_;
  bool created_directory_ = false;
  bool finished_ = false;

  int parts_ = 0;                  // parts started
  std::vector<std::int32_t> part_of_; // the last part each SNP was in, 0 for none
  std::vector<int> part_snps_;     // the current part's SNPs
  std::vector<bool> in_network_;
  int snp_count_ = 0;

  // What a terminating signal removes: the directory made, the parts'
  // hidden directories and the files put in them.
  std::vector<signal_removal*> removals_;
  void forget_removals();

  std::optional<output_set> outputs_; // the current part's files
  std::string pairs_path_;
  std::optional<block_writer> pairs_;
};
