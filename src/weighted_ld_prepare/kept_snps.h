// The names of the SNPs that occur in the kept LD pairs, in order of first
// occurrence, with the LD table's line of their first pair, and whether the
// .bim has listed each yet. Holds at most as
// many names as weighted_ld's SNP table, found through a fixed-size
// open-addressing index, since every LD pair looks up two names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class kept_snps {
public:
  kept_snps();

  enum class add_result { ok, name_too_long, table_full };

  // Adds name, first seen on line, unless it is already held.
  add_result add(std::string_view name, std::int64_t line);

  // The index of name, or -1 when it is not held.
  int find(std::string_view name) const { return slots_[slot_of(name)]; }
  int count() const { return static_cast<int>(names_.size()); }
  const std::string& name(int index) const { return names_[index]; }
  std::int64_t first_line(int index) const { return first_lines_[index]; }

  // Marks a name as listed in the .bim; false when it was listed before.
  bool mark_listed(int index);
  // The first name in order of first occurrence that was never listed, or
  // -1 when every name was.
  int first_unlisted() const;

private:
  // The slot that holds name, or the empty slot where it would go.
  std::size_t slot_of(std::string_view name) const;

  static constexpr std::size_t slot_count = 4096; // a power of two, over twice the names held
  std::vector<std::int16_t> slots_;                // an index into names_, or -1
  std::vector<std::string> names_;
  std::vector<std::int64_t> first_lines_;
  std::vector<bool> listed_;
};
