// The first few names a file held (chromosomes, features), each once, for a
// message that says what the file held instead of what was asked for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class seen_names {
public:
  // Notes name, unless it is held or ten are. Records mostly repeat the
  // last name, which is compared first.
  void note(std::string_view name) {
    if (name == last_) return;
    last_.assign(name);
    if (names_.size() < shown && std::find(names_.begin(), names_.end(), name) == names_.end()) {
      names_.emplace_back(name);
    }
  }
  bool empty() const { return names_.empty(); }
  // "a, b, c", and ", ..." after ten, when more may have been left out.
  std::string text() const {
    std::string text;
    for (const std::string& name : names_) text += (text.empty() ? "" : ", ") + name;
    if (names_.size() == shown) text += ", ...";
    return text;
  }

private:
  static constexpr std::size_t shown = 10;
  std::vector<std::string> names_;
  std::string last_ = "\n"; // no field holds a line end
};
