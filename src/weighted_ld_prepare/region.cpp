#include "region.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "conversion_error.h"
#include "lower_case.h"

namespace {

[[noreturn]] void fail(const char* option, const std::string& value, const std::string& what) {
  throw conversion_error(exit_bad_input, "option " + std::string(option) + " " +
                                             quoted(value.data(), value.size()) + ": " + what);
}

// Digits, with commas between them allowed; false for anything else.
bool read_count(std::string text, std::int64_t& value) {
  if (text.empty() || text.front() == ',' || text.back() == ',') return false;
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoll(text);
  return true;
}

bool read_coordinates(const std::string& text, region& r) {
  const std::size_t dash = text.find('-');
  std::int64_t start = 0, end = 0;
  if (dash == std::string::npos || !read_count(text.substr(0, dash), start) ||
      !read_count(text.substr(dash + 1), end)) {
    return false;
  }
  if (start < 1 || end > INT32_MAX) fail("--region", text, "positions run from 1 to 2147483647");
  if (start > end) fail("--region", text, "the start is after the end");
  r = {static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)};
  return true;
}

region gene_bounds(const std::string& name, const gene_annotation& annotation, const char* genes_name,
                   const std::string& chromosome) {
  std::vector<const gene*> matches;
  for (const gene& g : annotation.genes) {
    if (g.name == name || g.id == name) matches.push_back(&g);
  }
  if (matches.empty()) {
    fail("--region", name, "no gene of chromosome " + chromosome + " in " + genes_name + " has that name or ID");
  }
  if (matches.size() > 1) {
    std::string listed;
    for (const gene* g : matches) {
      listed += (listed.empty() ? "" : ", ") + g->id + " (" + std::to_string(g->start) + "-" +
                std::to_string(g->end) + ")";
    }
    fail("--region", name,
         std::to_string(matches.size()) + " genes of chromosome " + chromosome + " match: " + listed +
             "; give one's ID or its bounds as START-END");
  }
  if (matches[0]->start > matches[0]->end) fail("--region", name, "the gene's start is after its end");
  return {matches[0]->start, matches[0]->end};
}

std::int64_t read_flank(const std::string& text) {
  std::size_t digits = text.find_first_not_of("0123456789,");
  const std::string unit = lower_case(text.substr(std::min(digits, text.size())));
  std::int64_t value = 0;
  const std::int64_t scale = unit == "" || unit == "bp" ? 1 : unit == "kb" ? 1000 : unit == "mb" ? 1000000 : 0;
  if (scale == 0 || !read_count(text.substr(0, digits), value) || value * scale > INT32_MAX) {
    fail("--flank", text, "expected base pairs such as 500000, 500kb or 1Mb, at most 2147483647");
  }
  return value * scale;
}

} // namespace

region find_region(const std::string& text, const std::string& flank, const gene_annotation& annotation,
                   const char* genes_name, const std::string& chromosome) {
  region r{};
  if (!read_coordinates(text, r)) r = gene_bounds(text, annotation, genes_name, chromosome);
  if (!flank.empty()) {
    const std::int64_t widen = read_flank(flank);
    r.start = static_cast<std::int32_t>(std::max<std::int64_t>(1, r.start - widen));
    r.end = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, r.end + widen));
  }
  return r;
}

std::string region_text(const region& r) { return std::to_string(r.start) + "-" + std::to_string(r.end); }
