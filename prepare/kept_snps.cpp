/*
 * Gives each new name the next index, which the map, the names and the listed flags share, so the
 * three must grow together.
 */
#include "kept_snps.h"

#include "tables.h"

kept_snps::add_result kept_snps::add(const std::string& name) {
  // Comes first, so a held name is ok even in a full table.
  if (index_.count(name) != 0) return add_result::ok;
  if (name.size() > snp_name_size - 1) return add_result::name_too_long;
  if (count() == max_snps) return add_result::table_full;
  index_.emplace(name, count());
  names_.push_back(name);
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
