/*
 * Streams kept pairs into a pair file as they arrive, and writes the SNP list, alias table and
 * gene list that go with them once their set ends. add() opens a set for the first pair and, with
 * split, ends it and opens the next when a pair would take it past max_snps; close() ends the last
 * one. finish() comes after that, because the final folder names depend on how many parts there
 * are. parts_ numbers the current set, and a SNP belongs to it when its entry in part_of_ equals
 * that number.
 */
#include "network_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "conversion_error.h"
#include "weighted_ld_files.h"

namespace fs = std::filesystem;

namespace {

// Carries the system's reason under exit_io_failure; a directory that can be listed but is not
// empty gets exit_bad_input instead.
[[noreturn]] void directory_failure(const fs::path& path, const char* what, const std::error_code& error) {
  throw conversion_error(exit_io_failure, located_message(path.string().c_str(), 0, what + (": " + error.message())));
}

} // namespace

// Pads every number to the width of count, so that sorting by name gives part order: part 7 of
// 9999 is part-0007, and part 7 of 10000 is part-00007.
std::string network_parts::part_name(int number, int count) {
  int digits = 4;
  for (int limit = 10000; count >= limit && digits < 10; limit *= 10) ++digits;
  char name[32];
  std::snprintf(name, sizeof name, "part-%0*d", digits, number);
  return name;
}

network_parts::network_parts(const bim_table& bim, const char* bim_name, const std::string& gene_list,
                             staged_outputs& outputs, const std::string& directory, bool split, const char* ld_name)
    : bim_(bim), bim_name_(bim_name), gene_list_(gene_list), outputs_(outputs), directory_(directory), split_(split),
      ld_name_(ld_name),
      part_of_(static_cast<std::size_t>(bim.size()), 0), in_network_(static_cast<std::size_t>(bim.size()), false) {
  std::error_code error;
  // Without split, files already in the directory are accepted. With split, a directory that does
  // not exist yet passes as new.
  if (!split_ || !fs::exists(directory_, error)) return;
  fs::directory_iterator entries(directory_, error);
  // A path that exists but is not a directory also ends here, as it cannot be iterated.
  if (error) directory_failure(directory_, "cannot list", error);
  std::string first; // named in the message: the first by name, the same every time
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (first.empty() || name < first) first = name;
  }
  if (!first.empty()) {
    throw conversion_error(exit_bad_input, located_message(directory_.c_str(), 0,
                                                           "the output directory of --split must be new or empty, "
                                                           "and it holds " + first +
                                                               ": parts of an earlier run would mix with this run's"));
  }
}

// The total is unknown while parts are being written, so parts_ stands in for it: part 3 is named
// part-0003 here, even if finish() places it as part-00003 among 10000 or more.
std::string network_parts::path_of(const char* name) const {
  const fs::path directory = split_ ? fs::path(directory_) / part_name(parts_, parts_) : fs::path(directory_);
  return (directory / name).string();
}

std::FILE* network_parts::create(const char* name) {
  return split_ ? outputs_.create_in(folders_.back(), name, path_of(name)) : outputs_.create(path_of(name));
}

// Raising parts_ makes every entry of part_of_ differ from the current number, so each part starts
// with no members without a pass over a vector as long as the .bim.
void network_parts::start_part() {
  ++parts_;
  part_snps_.clear();
  if (split_) folders_.push_back(outputs_.create_folder(directory_, "part-" + std::to_string(parts_)));
  pairs_path_ = path_of(ld_pair_file_name);
  pairs_file_ = create(ld_pair_file_name);
  pairs_.emplace(pairs_file_, pairs_path_.c_str());
}

// The order matters: the writer is flushed and destroyed while its file is still open, and the
// SNPs are sorted before the two lists that follow .bim order are written from them.
void network_parts::end_part() {
  pairs_->flush();
  pairs_.reset();
  outputs_.close(pairs_file_);
  std::sort(part_snps_.begin(), part_snps_.end()); // .bim order
  const std::string snp_list_path = path_of(snp_list_file_name);
  {
    std::FILE* file = create(snp_list_file_name);
    block_writer out(file, snp_list_path.c_str());
    for (const int snp : part_snps_) {
      out.write(bim_.set_name(snp));
      out.write(" " + std::to_string(bim_.position(snp)) + " ");
      out.write(bim_.alleles(snp));
      out.write("\n");
    }
    out.flush();
    outputs_.close(file);
  }
  write_snp_names();
  const std::string gene_list_path = path_of(gene_list_file_name);
  {
    std::FILE* file = create(gene_list_file_name);
    block_writer out(file, gene_list_path.c_str());
    out.write(gene_list_);
    out.flush();
    outputs_.close(file);
  }
}

// The alias table: "ALIAS<TAB>NAME" for each aliased SNP of the part, in
// .bim order; empty when none is. An alias that is also the study name of
// another SNP of the part would leave the part's names ambiguous to a
// reader of the study names; a SNP whose alias is its own study name (@5
// at position 5) is no matter.
void network_parts::write_snp_names() {
  const std::string path = path_of(snp_names_file_name);
  std::FILE* file = create(snp_names_file_name);
  block_writer out(file, path.c_str());
  for (const int snp : part_snps_) {
    if (!bim_.aliased(snp)) continue;
    const std::string_view alias = bim_.set_name(snp), name = bim_.name(snp);
    const int other = bim_.find(alias);
    // The same name in another part does not matter, since each part has an alias table of its
    // own. The test needs parts_ and part_of_ to describe the part being ended, so it has to run
    // before the next start_part().
    if (other >= 0 && other != snp && part_of_[other] == parts_) {
      throw conversion_error(
          exit_bad_input,
          located_message(bim_name_, 0,
                          "SNP " + quoted(name.data(), name.size()) + " needs an alias in weighted_ld's files, " +
                              quoted(alias.data(), alias.size()) + ", and that is the name of another SNP of " +
                              (split_ ? "the part " + part_name(parts_, parts_) : std::string("the set")) +
                              "; give that SNP another ID"));
    }
    out.write(alias);
    out.write("\t");
    out.write(name);
    out.write("\n");
  }
  out.flush();
  outputs_.close(file);
}

void network_parts::add(const kept_pair& pair) {
  // The number of SNPs the pair would add to the current part, 0 to 2; a SNP paired with itself
  // counts once. Before the first part it is 0, because part_of_ and parts_ are then all 0, so
  // parts_ == 0 needs its own test below.
  const int added = (part_of_[pair.snp_a] != parts_) + (pair.snp_b != pair.snp_a && part_of_[pair.snp_b] != parts_);
  // With a limit of 2000 and 1999 SNPs in the part, a pair with one new SNP still fits, while a
  // pair with two makes 2001 and needs another part. A pair whose SNPs are both present fits even
  // in a full part.
  if (parts_ == 0 || static_cast<int>(part_snps_.size()) + added > max_snps) {
    if (parts_ > 0 && !split_) {
      throw conversion_error(
          exit_bad_input,
          located_message(ld_name_, pair.line,
                          "more than " + std::to_string(max_snps) +
                              " SNPs in the kept pairs, more than weighted_ld's SNP table holds; give --split to "
                              "write parts of at most " + std::to_string(max_snps) +
                              " SNPs that together make the whole network, or --region to keep one region"));
    }
    if (parts_ > 0) end_part();
    start_part();
  }
  for (const int snp : {pair.snp_a, pair.snp_b}) {
    // This runs after any change of part, so a SNP seen in an earlier part is entered again and
    // can be listed in several. in_network_ spans all the parts and keeps snp_count_ at one per
    // SNP.
    if (part_of_[snp] == parts_) continue;
    part_of_[snp] = parts_;
    part_snps_.push_back(snp);
    if (!in_network_[snp]) {
      in_network_[snp] = true;
      ++snp_count_;
    }
  }
  // The 3 covers two spaces and the line end, so the loop fills exactly the reserved bytes: rs1,
  // rs2 and 0.5 take 3 + 3 + 3 + 3 = 12.
  const std::size_t size = pair.name_a.size() + pair.name_b.size() + pair.value.size() + 3;
  char* p = pairs_->reserve(size);
  for (const auto& [text, after] : {std::pair{pair.name_a, ' '}, std::pair{pair.name_b, ' '}, std::pair{pair.value, '\n'}}) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = after;
  }
  pairs_->commit(p);
}

// With no kept pair no part was started, and nothing is written.
void network_parts::close() {
  if (parts_ > 0) end_part();
}

// A weighted_ld output in the directory was not made from this set, whether
// or not the files it was made from are there: it goes in the same commit.
// With split, the count of the parts goes in the same commit as the parts.
int network_parts::finish() {
  if (split_) {
    // Only now is parts_ the final count, so all the folders get numbers of one width. Parts count
    // from 1 and folders_ from 0.
    for (int number = 1; number <= parts_; ++number) {
      outputs_.place(folders_[static_cast<std::size_t>(number - 1)],
                     (fs::path(directory_) / part_name(number, parts_)).string());
    }
    const std::string count_path = (fs::path(directory_) / part_count_file_name).string();
    std::FILE* file = outputs_.create(count_path);
    block_writer out(file, count_path.c_str());
    out.write(std::to_string(parts_) + "\n");
    out.flush();
    outputs_.close(file);
    return parts_;
  }
  // Only a set written without split can meet such a file, since the constructor refuses a
  // directory with anything in it when split is on.
  outputs_.remove_on_commit((fs::path(directory_) / weighted_ld_file_name).string());
  return parts_;
}
