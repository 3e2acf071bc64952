#include "ld_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "lower_case.h"
#include "numbers.h"
#include "position_text.h"
#include "weighted_ld_files.h"

namespace {

enum class column_role { other, chromosome_a, position_a, snp_a, chromosome_b, position_b, snp_b, value };

// PLINK writes an undefined r² as "nan" and an overflow as "inf".
bool is_not_finite(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::string lower = lower_case(text);
  return lower == "nan" || lower == "inf" || lower == "infinity";
}

bool looks_numeric(std::string_view text) {
  float ignored;
  return parse_ld_value(text.data(), text.size(), ignored) != number_status::not_a_number || is_not_finite(text);
}

bool is_integer(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A .bim line, given as --ld by mistake: chromosome, name, centimorgans,
// position and two alleles.
bool is_bim_line(const std::vector<std::string>& names) {
  return names.size() == 6 && !looks_numeric(names[1]) && looks_numeric(names[2]) && is_integer(names[3]);
}

// The column names of the two table layouts: PLINK 1.9's (--r2, --r) and
// PLINK 2's (--r2-unphased, --r2-phased, --r-unphased, --r-phased), whose
// header line starts with '#'. The statistic columns are the defaults for
// the value; --value may name any column.
struct table_layout {
  const char* what;
  std::array<const char*, 4> pair_columns; // chromosome and SNP of A, then of B
  std::array<const char*, 2> position_columns; // of A, then of B
  std::array<const char*, 4> statistics;
  const char* value_examples; // for --value
};
constexpr table_layout plink1_layout{"PLINK's --r2 or --r table", {"CHR_A", "SNP_A", "CHR_B", "SNP_B"},
                                     {"BP_A", "BP_B"}, {"R2", "R", nullptr, nullptr}, "R2, R or DP"};
constexpr table_layout plink2_layout{"PLINK 2's --r2-unphased, --r2-phased, --r-unphased or --r-phased table",
                                     {"#CHROM_A", "ID_A", "CHROM_B", "ID_B"}, {"POS_A", "POS_B"},
                                     {"UNPHASED_R2", "PHASED_R2", "UNPHASED_R", "PHASED_R"},
                                     "UNPHASED_R2, D or DPRIME"};

struct ld_columns {
  std::vector<column_role> roles;
  std::string value_name; // "R2" or "R", or the column asked for
  const table_layout* layout = nullptr;
};

// What a column of the pair's SNPs holds, or nullptr for any other column.
const char* snp_column_contents(const table_layout& layout, std::string_view name) {
  constexpr const char* pair_contents[] = {"the first SNP's chromosomes", "the first SNP's names",
                                           "the second SNP's chromosomes", "the second SNP's names"};
  constexpr const char* position_contents[] = {"the first SNP's positions", "the second SNP's positions"};
  for (std::size_t i = 0; i < layout.pair_columns.size(); ++i) {
    if (name == layout.pair_columns[i]) return pair_contents[i];
  }
  for (std::size_t i = 0; i < layout.position_columns.size(); ++i) {
    if (name == layout.position_columns[i]) return position_contents[i];
  }
  return nullptr;
}

// The positions are read only when a name may need them: when the .bim
// lists an ID that is no variant's study name.
column_role role_of(const table_layout& layout, std::string_view name, const std::string& value_column,
                    bool with_positions) {
  constexpr column_role pair_roles[] = {column_role::chromosome_a, column_role::snp_a, column_role::chromosome_b,
                                        column_role::snp_b};
  for (std::size_t i = 0; i < layout.pair_columns.size(); ++i) {
    if (name == layout.pair_columns[i]) return pair_roles[i];
  }
  if (with_positions && name == layout.position_columns[0]) return column_role::position_a;
  if (with_positions && name == layout.position_columns[1]) return column_role::position_b;
  if (!value_column.empty()) return name == value_column ? column_role::value : column_role::other;
  for (const char* statistic : layout.statistics) {
    if (statistic != nullptr && name == statistic) return column_role::value;
  }
  return column_role::other;
}

std::string value_column_names(const table_layout& layout) {
  std::string names;
  for (const char* statistic : layout.statistics) {
    if (statistic != nullptr) names += (names.empty() ? "" : " or ") + std::string(statistic);
  }
  return names;
}

constexpr const char* table_form_advice =
    "write the table form: PLINK 1.9's --r2 without 'square', or PLINK 2's --r2-unphased without a matrix shape";

// The header line's names, or none for an empty file. A NUL byte there
// marks a binary matrix.
std::vector<std::string> read_column_names(record_reader& reader) {
  std::vector<std::string> names;
  try {
    if (!reader.next_record()) return names;
    while (reader.has_field()) names.emplace_back(reader.read_field(record_reader::max_field_length, "column name"));
    reader.end_record();
  } catch (const conversion_error& error) {
    const std::string_view what = error.what();
    const std::string_view nul = record_reader::nul_byte_message;
    if (what.size() < nul.size() || what.substr(what.size() - nul.size()) != nul) throw;
    reader.fail(std::string(nul) + ": a binary matrix (PLINK's bin or bin4 shapes) is not read; " +
                table_form_advice);
  }
  return names;
}

ld_columns read_header(record_reader& reader, const char* ld_name, const std::string& value_column,
                       bool with_positions) {
  const std::vector<std::string> names = read_column_names(reader);
  if (names.empty()) {
    throw conversion_error(exit_bad_input,
                           located_message(ld_name, 0, "no header line: expected PLINK's --r2 or --r table"));
  }
  if (is_bim_line(names)) {
    reader.fail("this looks like a .bim (chromosome, name, cM, position, alleles), not an LD table; "
                "--ld takes the table that PLINK's --r2 writes, and the .bim goes to --bim");
  }
  if (names.front() == "#CHROM" || names.front().compare(0, 2, "##") == 0) {
    reader.fail("this looks like PLINK 2's .pvar (a variant list) or a VCF, not an LD table; --ld takes the table "
                "that PLINK's --r2 or PLINK 2's --r2-unphased writes, and the .pvar goes to --bim");
  }
  if (looks_numeric(names.front())) {
    reader.fail(std::string("a matrix (PLINK's square or triangle shapes) has no header and is not read; ") +
                table_form_advice);
  }
  const table_layout& layout = names.front()[0] == '#' ? plink2_layout : plink1_layout;
  const char* contents = snp_column_contents(layout, value_column);
  if (contents != nullptr && std::find(names.begin(), names.end(), value_column) != names.end()) {
    reader.fail("option --value " + quoted(value_column.data(), value_column.size()) + ": that column holds " +
                contents + ", not LD values; --value takes a value column, such as " + layout.value_examples);
  }
  ld_columns columns;
  columns.layout = &layout;
  for (const std::string& name : names) {
    columns.roles.push_back(role_of(layout, name, value_column, with_positions));
    if (columns.roles.back() == column_role::value) columns.value_name = name;
  }
  const std::string value_names =
      value_column.empty() ? value_column_names(layout) : quoted(value_column.data(), value_column.size());
  const std::pair<column_role, const char*> required[] = {
      {column_role::chromosome_a, layout.pair_columns[0]}, {column_role::snp_a, layout.pair_columns[1]},
      {column_role::chromosome_b, layout.pair_columns[2]}, {column_role::snp_b, layout.pair_columns[3]},
      {column_role::value, value_names.c_str()}};
  for (const auto& [role, name] : required) {
    const auto found = std::count(columns.roles.begin(), columns.roles.end(), role);
    if (found != 1) {
      reader.fail(std::string(found == 0 ? "no " : "more than one ") + name + " column: expected the header of " +
                  layout.what);
    }
  }
  reader.expect_fields(static_cast<int>(columns.roles.size()));
  return columns;
}

// Counts a pair on another chromosome under the first other chromosome it names.
void count_other_chromosome(ld_pair_counts& counts, std::string_view chromosome, std::size_t& last) {
  ++counts.other_chromosome;
  if (last < counts.other_chromosomes.size() && counts.other_chromosomes[last].first == chromosome) {
    ++counts.other_chromosomes[last].second;
    return;
  }
  for (last = 0; last < counts.other_chromosomes.size(); ++last) {
    if (counts.other_chromosomes[last].first == chromosome) {
      ++counts.other_chromosomes[last].second;
      return;
    }
  }
  constexpr std::size_t chromosomes_counted = 10;
  if (counts.other_chromosomes.size() < chromosomes_counted) counts.other_chromosomes.emplace_back(chromosome, 1);
}

// A copy of a field's text: the reader's text lasts only until its next call.
struct field_copy {
  char text[record_reader::max_field_length + 1];
  std::size_t size = 0;

  void assign(std::string_view field) {
    std::memcpy(text, field.data(), field.size());
    size = field.size();
    text[size] = '\0';
  }
  std::string_view view() const { return {text, size}; }
};

// A copy of a SNP name of any length.
struct name_copy {
  std::string text;

  void read(record_reader& reader) {
    const std::string_view field = reader.read_any_field(text);
    if (field.data() != text.data()) text.assign(field.data(), field.size());
  }
  std::string_view view() const { return text; }
};

// The fields of an LD table record that the pairs need.
struct pair_fields {
  name_copy snp_a, snp_b;
  field_copy value, other_chromosome, position_a, position_b;
  bool both_on_chromosome = true;

  void read(record_reader& reader, const std::vector<column_role>& roles, chromosome_filter& on_chromosome) {
    both_on_chromosome = true;
    for (const column_role role : roles) {
      if (role == column_role::snp_a || role == column_role::snp_b) {
        (role == column_role::snp_a ? snp_a : snp_b).read(reader);
        continue;
      }
      // Every other field through read_field, whose common case is the fastest.
      const std::string_view field = reader.read_field(record_reader::max_field_length, "field");
      switch (role) {
      case column_role::chromosome_a:
      case column_role::chromosome_b:
        if (both_on_chromosome && !on_chromosome(field)) {
          both_on_chromosome = false;
          other_chromosome.assign(field);
        }
        break;
      case column_role::position_a:
        position_a.assign(field);
        break;
      case column_role::position_b:
        position_b.assign(field);
        break;
      case column_role::value:
        value.assign(field);
        break;
      default:
        break;
      }
    }
    reader.end_record();
  }
};

// Finds the SNPs of the kept pairs in the .bim, which must list them.
struct snp_lookup {
  record_reader& reader;
  const ld_columns& columns;
  chromosome_filter& on_chromosome;
  const bim_table& bim;
  const char* bim_name;
  const std::string& chromosome;
  bool found_any = false;

  // side: 0 for the pair's first SNP, 1 for its second.
  int find(std::string_view name, std::string_view other_name, const field_copy& position, int side) {
    int snp = bim.find(name);
    if (snp < 0) snp = find_listed(name, position, side);
    if (snp < 0) missing(std::string(name), other_name);
    found_any = true;
    return snp;
  }

  // A name of the table that is no study name, but an ID that the .bim
  // lists for variants named otherwise (listed more than once, or "."), as
  // in a table of PLINK run on that .bim: the one variant of that ID at the
  // table's position; -1 when the .bim lists no such ID.
  int find_listed(std::string_view id, const field_copy& position_text, int side) {
    const std::vector<int>* listed = bim.listed_as(id);
    if (listed == nullptr) return -1;
    const std::string what = "SNP " + quoted(id.data(), id.size());
    const std::string advice = "; run PLINK on the variant list that weighted_ld_prepare --renamed-bim writes, "
                               "whose IDs are unique, and give the LD table of that run";
    const column_role role = side == 0 ? column_role::position_a : column_role::position_b;
    const char* column = columns.layout->position_columns[side];
    if (std::find(columns.roles.begin(), columns.roles.end(), role) == columns.roles.end()) {
      reader.fail(what + " names " + std::to_string(listed->size()) + " variants of " + bim_name +
                  " on the chromosome, and the LD table has no " + column + " column to tell them apart" + advice);
    }
    std::int32_t position = 0;
    const std::string problem = position_problem(position_text.view(), column, position);
    if (!problem.empty()) reader.fail(problem);
    int found = -1, count = 0;
    for (const int snp : *listed) {
      if (bim.position(snp) != position) continue;
      if (found < 0) found = snp;
      ++count;
    }
    if (count == 0) {
      reader.fail(what + " at position " + std::to_string(position) + ": " + bim_name + " lists that ID " +
                  std::to_string(listed->size()) + " times on the chromosome, but none at that position");
    }
    if (count > 1) {
      reader.fail(what + " at position " + std::to_string(position) + ": " + bim_name + " lists that ID " +
                  std::to_string(count) + " times at that position (a multi-allelic site split into records of "
                  "one ID?), and the LD table cannot tell them apart" + advice);
    }
    return found;
  }

  // A SNP that the .bim lacks. When no SNP of the table was found so far,
  // nor is the pair's other one, the next pairs tell a .bim of another
  // fileset (it lists none of them) from a .bim that lacks a few SNPs.
  [[noreturn]] void missing(const std::string& name, std::string_view other_name) {
    const std::int64_t line = reader.record_line();
    std::string unlisted;
    if (!found_any && bim.size() > 0 && bim.find(other_name) < 0 && !bim.listed_as(other_name)) {
      unlisted = unlisted_later();
    }
    reader.fail_at(line, missing_snp_message(bim, bim_name, chromosome, name, unlisted));
  }

  // "the LD table" (or "the LD table through line N") when none of the
  // next pairs on the chromosome names a SNP of the .bim; "" when one does.
  std::string unlisted_later() {
    constexpr int pairs_looked_at = 1000;
    std::int64_t read_through = reader.record_line();
    pair_fields later;
    try {
      for (int read = 0; read < pairs_looked_at; ++read) {
        if (!reader.next_record()) return "the LD table";
        later.read(reader, columns.roles, on_chromosome);
        read_through = reader.record_line();
        const auto listed = [&](std::string_view name) { return bim.find(name) >= 0 || bim.listed_as(name); };
        if (later.both_on_chromosome && (listed(later.snp_a.view()) || listed(later.snp_b.view()))) {
          return "";
        }
      }
    } catch (const conversion_error&) {
      // A fault in a later line is for later: the look stops before it.
    }
    return "the LD table through line " + std::to_string(read_through);
  }
};

ld_pair_counts read_pairs(record_reader& reader, const char* ld_name, const pair_filter& filter,
                          const bim_table& bim, const char* bim_name, kept_pair_sink& sink) {
  const ld_columns columns = read_header(reader, ld_name, filter.value_column, bim.renames_any());
  const std::string value_what = columns.value_name + " value";
  ld_pair_counts counts;
  counts.value_column = columns.value_name;
  chromosome_filter on_chromosome(filter.chromosome);
  snp_lookup lookup{reader, columns, on_chromosome, bim, bim_name, filter.chromosome};
  pair_fields pair;
  const name_copy &snp_a = pair.snp_a, &snp_b = pair.snp_b;
  const field_copy& value = pair.value;
  std::size_t last_other = 0;
  while (reader.next_record()) {
    pair.read(reader, columns.roles, on_chromosome);
    if (!pair.both_on_chromosome) {
      count_other_chromosome(counts, pair.other_chromosome.view(), last_other);
      continue;
    }
    float parsed;
    const number_status status = parse_ld_value(value.text, value.size, parsed);
    if (status != number_status::ok) {
      if (status == number_status::not_a_number && is_not_finite(value.view())) {
        ++counts.not_finite;
        continue;
      }
      reader.fail(value_what + (status == number_status::out_of_range ? " is beyond the single-precision range: "
                                                                       : " is not a decimal number: ") +
                  quoted(value.text, value.size));
    }
    // Before the SNPs are looked up: a dropped pair's SNPs need not be in the .bim.
    if (filter.has_min_value && !(std::strtod(value.text, nullptr) >= filter.min_value)) {
      ++counts.below_min_value;
      continue;
    }
    const int a = lookup.find(snp_a.view(), snp_b.view(), pair.position_a, 0);
    const int b = lookup.find(snp_b.view(), snp_a.view(), pair.position_b, 1);
    if (filter.has_region) {
      const auto inside = [&](int snp) {
        return bim.position(snp) >= filter.region_start && bim.position(snp) <= filter.region_end;
      };
      if (!inside(a) || !inside(b)) {
        ++counts.outside_region;
        continue;
      }
    }
    sink.add({a, b, bim.set_name(a), bim.set_name(b), value.view(), reader.record_line()});
    ++counts.kept;
    counts.negative += parsed < 0;
  }
  return counts;
}

} // namespace

ld_pair_counts read_ld_pairs(byte_source& ld, const char* ld_name, const pair_filter& filter,
                             const bim_table& bim, const char* bim_name, kept_pair_sink& sink) {
  record_reader reader(ld, ld_name, 0);
  try {
    return read_pairs(reader, ld_name, filter, bim, bim_name, sink);
  } catch (const std::bad_alloc&) {
    throw out_of_memory(ld_name, reader.record_line());
  }
}
