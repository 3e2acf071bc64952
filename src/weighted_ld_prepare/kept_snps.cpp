/*
 * Gives each distinct SNP name an index in order of arrival, through a hash table with linear
 * probing whose slots hold indexes into the parallel vectors names_, first_lines_ and listed_.
 */
#include "kept_snps.h"

#include "weighted_ld_files.h"

kept_snps::kept_snps() : slots_(slot_count, -1) {
  static_assert(slot_count >= 2 * max_snps && (slot_count & (slot_count - 1)) == 0);
}

std::size_t kept_snps::slot_of(std::string_view name) const {
  std::uint32_t hash = 2166136261u; // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Ends because at most half the slots are ever filled, so a search meets the name or an empty
  // slot.
  for (std::size_t slot = hash & (slot_count - 1);; slot = (slot + 1) & (slot_count - 1)) {
    if (slots_[slot] < 0 || names_[slots_[slot]] == name) return slot;
  }
}

kept_snps::add_result kept_snps::add(std::string_view name, std::int64_t line) {
  const std::size_t slot = slot_of(name);
  // A name already held is ok even when the table is full, and keeps its first line.
  if (slots_[slot] >= 0) return add_result::ok;
  if (name.size() > snp_name_size - 1) return add_result::name_too_long;
  if (count() == max_snps) return add_result::table_full;
  slots_[slot] = static_cast<std::int16_t>(count());
  names_.emplace_back(name);
  first_lines_.push_back(line);
  listed_.push_back(false);
  return add_result::ok;
}

bool kept_snps::mark_listed(int index) {
  if (listed_[index]) return false;
  listed_[index] = true;
  return true;
}

int kept_snps::first_unlisted() const {
  for (int i = 0; i < count(); ++i) {
    if (!listed_[i]) return i;
  }
  return -1;
}
