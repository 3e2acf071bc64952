#include "region.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "lower_case.h"
#include "name_list.h"

namespace {

[[noreturn]] void fail(const char* option, const std::string& value, const std::string& what) {
  throw conversion_error(exit_bad_input, "option " + std::string(option) + " " +
                                             quoted(value.data(), value.size()) + ": " + what);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A length as written: "19,900,000", "500kb", "0.5Mb", "19.9". The digits
// are kept as text, so that the base pairs come out exactly.
struct length_text {
  std::string whole;       // the digits before the point, commas left out
  std::string decimals;    // the digits after it, trailing zeros left out
  std::int64_t scale = 0;  // 1, 1000 or 1000000 for bp, kb or Mb; 0 when no unit is written
};

// "1,234,567": every comma followed by three digits, the first group of one
// to three.
bool grouped_in_threes(std::string_view digits) {
  std::size_t group = 0;
  bool comma_seen = false;
  for (const char c : digits) {
    if (c != ',') {
      ++group;
      continue;
    }
    if (group == 0 || group > 3 || (comma_seen && group != 3)) return false;
    comma_seen = true;
    group = 0;
  }
  return !comma_seen || group == 3;
}

// Reads text as a length: digits with commas between them, optionally a
// point and more digits, optionally a unit (bp, kb, Mb in any case). With
// a point or a unit, commas must group the digits in threes: 1,5Mb may mean
// 1.5Mb. False for anything else.
bool read_length_text(std::string_view text, length_text& length) {
  std::size_t i = 0;
  length = {};
  for (; i < text.size() && (is_digit(text[i]) || text[i] == ','); ++i) {
    if (text[i] != ',') {
      length.whole += text[i];
    } else if (i == 0 || !is_digit(text[i - 1]) || i + 1 == text.size() || !is_digit(text[i + 1])) {
      return false;
    }
  }
  if (length.whole.empty()) return false;
  if (i < text.size() && !grouped_in_threes(text.substr(0, i))) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t first = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == first) return false;
    length.decimals = std::string(text.substr(first, i - first));
    while (!length.decimals.empty() && length.decimals.back() == '0') length.decimals.pop_back();
  }
  const std::string unit = lower_case(text.substr(i));
  length.scale = unit.empty() ? 0 : unit == "bp" ? 1 : unit == "kb" ? 1000 : unit == "mb" ? 1000000 : -1;
  return length.scale >= 0;
}

// The base pairs of a length in the unit given (base pairs when none is
// written or given), exactly: 19.9Mb is 19900000. Fails, naming the option,
// when that is not a whole number or more than a position can hold.
std::int64_t base_pairs(const length_text& length, std::int64_t scale, const char* option,
                        const std::string& value) {
  if (length.whole.size() > 12 || length.decimals.size() > 12) {
    fail(option, value, "positions run from 1 to 2147483647");
  }
  if (scale == 0) scale = 1;
  std::int64_t power = 1;
  for (std::size_t i = 0; i < length.decimals.size(); ++i) power *= 10;
  const std::int64_t fraction = length.decimals.empty() ? 0 : std::stoll(length.decimals) * scale;
  if (fraction % power != 0) fail(option, value, "that is not a whole number of base pairs");
  const std::int64_t total = std::stoll(length.whole) * scale + fraction / power;
  if (total > INT32_MAX) fail(option, value, "positions run from 1 to 2147483647");
  return total;
}

// START and END of [CHROMOSOME:]START-END as written; false when text has
// another shape, as a gene's name has.
bool read_range_text(const std::string& text, length_text& start, length_text& end) {
  std::string_view range = text;
  const std::size_t colon = range.find(':');
  if (colon != std::string_view::npos) range.remove_prefix(colon + 1);
  const std::size_t dash = range.find('-');
  return dash != std::string_view::npos && read_length_text(range.substr(0, dash), start) &&
         read_length_text(range.substr(dash + 1), end);
}

// [CHROMOSOME:]START-END, the chromosome matching the one chosen; a unit
// written only after END holds for START too (19.9-20.1Mb). False when text
// has another shape, as a gene's name has.
bool read_coordinates(const std::string& text, const std::string& chromosome, region& r) {
  length_text start, end;
  if (!read_range_text(text, start, end)) return false;
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos && !same_chromosome(text.substr(0, colon), chromosome)) {
    fail("--region", text, "the region is on chromosome " + quoted(text.data(), colon) + ", and --chromosome is " +
                               quoted(chromosome.data(), chromosome.size()));
  }
  const std::int64_t first = base_pairs(start, start.scale == 0 ? end.scale : start.scale, "--region", text);
  const std::int64_t last = base_pairs(end, end.scale, "--region", text);
  if (first < 1) fail("--region", text, "positions run from 1 to 2147483647");
  if (first > last) fail("--region", text, "the start is after the end");
  r = {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
  return true;
}

// "'A' (1-5), 'B' (7-9)": the first few genes' IDs, each quoted, then how
// many more there are.
std::string gene_list(const std::vector<const gene*>& genes) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < genes.size() && i < listed_names; ++i) {
    items.push_back(quoted(genes[i]->id.data(), genes[i]->id.size()) + " (" + std::to_string(genes[i]->start) + "-" +
                    std::to_string(genes[i]->end) + ")");
  }
  return capped_list(items, genes.size());
}

} // namespace

std::vector<const gene*> genes_named(const std::string& name, const gene_annotation& annotation) {
  std::vector<const gene*> matches;
  for (const gene& g : annotation.genes) {
    if (g.name == name || g.id == name) matches.push_back(&g);
  }
  if (!matches.empty()) return matches;
  const std::string lower = lower_case(name);
  for (const gene& g : annotation.genes) {
    if (lower_case(g.name) == lower || lower_case(g.id) == lower) matches.push_back(&g);
  }
  return matches;
}

namespace {

region gene_bounds(const std::string& name, const gene_annotation& annotation, const char* genes_name,
                   const std::string& chromosome) {
  const std::vector<const gene*> matches = genes_named(name, annotation);
  if (matches.empty()) {
    fail("--region", name, "no gene of chromosome " + quoted(chromosome.data(), chromosome.size()) + " in " + genes_name + " has that name or ID");
  }
  if (matches.size() > 1) {
    fail("--region", name,
         std::to_string(matches.size()) + " genes of chromosome " + quoted(chromosome.data(), chromosome.size()) + " match: " + gene_list(matches) +
             "; give one's ID or its bounds as START-END");
  }
  if (matches[0]->start > matches[0]->end) fail("--region", name, "the gene's start is after its end");
  return {matches[0]->start, matches[0]->end};
}

std::int64_t read_flank(const std::string& text) {
  length_text length;
  if (!read_length_text(text, length)) {
    fail("--flank", text, "expected base pairs such as 500000, 500kb, 0.5Mb or 1Mb, at most 2147483647");
  }
  return base_pairs(length, length.scale, "--flank", text);
}

} // namespace

region find_region(const std::string& text, const std::string& flank, const gene_annotation& annotation,
                   const char* genes_name, const std::string& chromosome) {
  region r{};
  if (!read_coordinates(text, chromosome, r)) r = gene_bounds(text, annotation, genes_name, chromosome);
  if (!flank.empty()) {
    const std::int64_t widen = read_flank(flank);
    r.start = static_cast<std::int32_t>(std::max<std::int64_t>(1, r.start - widen));
    r.end = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, r.end + widen));
  }
  return r;
}

bool names_range(const std::string& text) {
  length_text start, end;
  return read_range_text(text, start, end);
}

std::string region_text(const region& r) { return std::to_string(r.start) + "-" + std::to_string(r.end); }
