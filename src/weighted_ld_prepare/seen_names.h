// The first few names a file held (chromosomes, features), each once, for a
// message that says what the file held instead of what was asked for.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "name_list.h"

class seen_names {
public:
  // Notes name, unless it is held or listed_names are. Records mostly
  // repeat the last name, which is compared first.
  void note(std::string_view name) {
    if (name == last_) return;
    last_.assign(name);
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    if (names_.size() < listed_names) {
      names_.emplace_back(name);
    } else {
      more_ = true;
    }
  }
  bool empty() const { return names_.empty(); }
  // "'a', 'b', 'c'", and " and others" when there were more.
  std::string text() const { return quoted_names(names_, names_.size()) + (more_ ? " and others" : ""); }

private:
  std::vector<std::string> names_;
  std::string last_ = "\n"; // no field holds a line end
  bool more_ = false;
};
