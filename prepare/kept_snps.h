// The names of the SNPs that occur in the kept LD pairs, in order of first
// occurrence, and whether the .bim has listed each yet. Holds at most as
// many names as weighted_ld's SNP table.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class kept_snps {
public:
  enum class add_result { ok, name_too_long, table_full };

  // Adds name unless it is already held.
  add_result add(const std::string& name);

  // The index of name, or -1 when it is not held.
  int find(const std::string& name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
  }
  int count() const { return static_cast<int>(names_.size()); }
  const std::string& name(int index) const { return names_[index]; }

  // Marks a name as listed in the .bim; false when it was listed before.
  bool mark_listed(int index);
  // The first name in order of first occurrence that was never listed, or
  // -1 when every name was.
  int first_unlisted() const;

private:
  std::unordered_map<std::string, int> index_;
  std::vector<std::string> names_;
  std::vector<bool> listed_;
};
