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

[[noreturn]] void directory_failure(const fs::path& path, const char* what, const std::error_code& error) {
  throw conversion_error(exit_io_failure, located_message(path.string().c_str(), 0, what + (": " + error.message())));
}

// A part is written under a hidden name until every part is complete, so
// that a glob of part-* never lists an unfinished run.
std::string staging_name(int number) { return ".part-" + std::to_string(number) + ".partial"; }

} // namespace

std::string network_parts::part_name(int number, int count) {
  int digits = 4;
  for (int limit = 10000; count >= limit && digits < 10; limit *= 10) ++digits;
  char name[32];
  std::snprintf(name, sizeof name, "part-%0*d", digits, number);
  return name;
}

network_parts::network_parts(const bim_table& bim, const std::string& gene_list, const std::string& directory,
                             bool split, const char* ld_name)
    : bim_(bim), gene_list_(gene_list), directory_(directory), split_(split), ld_name_(ld_name),
      part_of_(static_cast<std::size_t>(bim.size()), 0), in_network_(static_cast<std::size_t>(bim.size()), false) {
  if (!split_) return;
  std::error_code error;
  if (!fs::exists(directory_, error)) {
    removals_.push_back(remove_on_signal(directory_, true));
    created_directory_ = fs::create_directories(directory_, error);
    if (error) directory_failure(directory_, "cannot create", error);
    return;
  }
  fs::directory_iterator entries(directory_, error);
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

network_parts::~network_parts() {
  pairs_.reset();
  outputs_.reset();
  if (finished_ || !split_) return;
  std::error_code ignored;
  for (int number = 1; number <= parts_; ++number) {
    fs::remove_all(fs::path(directory_) / staging_name(number), ignored);
    fs::remove_all(fs::path(directory_) / part_name(number, parts_), ignored);
  }
  if (created_directory_) fs::remove(directory_, ignored);
  forget_removals();
}

void network_parts::forget_removals() {
  for (signal_removal* removal : removals_) keep_on_signal(removal);
  removals_.clear();
}

std::string network_parts::part_directory(int number) const {
  return split_ ? (fs::path(directory_) / staging_name(number)).string() : directory_;
}

void network_parts::start_part() {
  ++parts_;
  part_snps_.clear();
  const std::string directory = part_directory(parts_);
  if (split_) {
    removals_.push_back(remove_on_signal(directory, true));
    std::error_code error;
    fs::create_directory(directory, error);
    if (error) directory_failure(directory, "cannot create", error);
  }
  outputs_.emplace(directory);
  pairs_path_ = outputs_->path_of(ld_pair_file_name);
  pairs_.emplace(outputs_->create(ld_pair_file_name), pairs_path_.c_str());
}

void network_parts::end_part(bool commit) {
  pairs_->flush();
  pairs_.reset();
  std::sort(part_snps_.begin(), part_snps_.end()); // .bim order
  const std::string snp_list_path = outputs_->path_of(snp_list_file_name);
  {
    block_writer out(outputs_->create(snp_list_file_name), snp_list_path.c_str());
    for (const int snp : part_snps_) {
      out.write(bim_.name(snp));
      out.write(" " + std::to_string(bim_.position(snp)) + " ");
      out.write(bim_.alleles(snp));
      out.write("\n");
    }
    out.flush();
  }
  const std::string gene_list_path = outputs_->path_of(gene_list_file_name);
  {
    block_writer out(outputs_->create(gene_list_file_name), gene_list_path.c_str());
    out.write(gene_list_);
    out.flush();
  }
  if (commit) commit_part();
}

void network_parts::add(const kept_pair& pair) {
  const int added = (part_of_[pair.snp_a] != parts_) + (pair.snp_b != pair.snp_a && part_of_[pair.snp_b] != parts_);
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
    if (parts_ > 0) end_part(true);
    start_part();
  }
  for (const int snp : {pair.snp_a, pair.snp_b}) {
    if (part_of_[snp] == parts_) continue;
    part_of_[snp] = parts_;
    part_snps_.push_back(snp);
    if (!in_network_[snp]) {
      in_network_[snp] = true;
      ++snp_count_;
    }
  }
  const std::size_t size = pair.name_a.size() + pair.name_b.size() + pair.value.size() + 3;
  char* p = pairs_->reserve(size);
  for (const auto& [text, after] : {std::pair{pair.name_a, ' '}, std::pair{pair.name_b, ' '}, std::pair{pair.value, '\n'}}) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = after;
  }
  pairs_->commit(p);
}

void network_parts::close() {
  if (parts_ > 0) end_part(false);
}

// The part's files in place in its hidden directory, where a signal still
// removes them.
void network_parts::commit_part() {
  outputs_->commit();
  outputs_.reset();
  if (!split_) return;
  for (const char* name : {ld_pair_file_name, snp_list_file_name, gene_list_file_name}) {
    removals_.push_back(remove_on_signal((fs::path(part_directory(parts_)) / name).string(), false));
  }
}

int network_parts::finish() {
  if (outputs_) commit_part();
  const signals_held held;
  if (split_) {
    for (int number = 1; number <= parts_; ++number) {
      const fs::path from = fs::path(directory_) / staging_name(number);
      const fs::path to = fs::path(directory_) / part_name(number, parts_);
      std::error_code error;
      fs::rename(from, to, error);
      if (error) directory_failure(to, "cannot rename into place", error);
    }
  }
  finished_ = true;
  forget_removals();
  return parts_;
}
