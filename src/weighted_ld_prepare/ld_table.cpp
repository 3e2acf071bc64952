#include "ld_table.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "numbers.h"
#include "weighted_ld_files.h"

namespace {

enum class column_role { other, chromosome_a, snp_a, chromosome_b, snp_b, value };

struct ld_columns {
  std::vector<column_role> roles;
  std::string value_name; // "R2" or "R", or the column asked for
};

// PLINK writes an undefined r² as "nan" and an overflow as "inf".
bool is_not_finite(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "nan" || lower == "inf" || lower == "infinity";
}

bool looks_numeric(std::string_view text) {
  float ignored;
  return parse_ld_value(text.data(), text.size(), ignored) != number_status::not_a_number || is_not_finite(text);
}

ld_columns read_header(record_reader& reader, const char* ld_name, const std::string& value_column) {
  if (!reader.next_record()) {
    throw conversion_error(exit_bad_input,
                           located_message(ld_name, 0, "no header line: expected PLINK's --r2 or --r table"));
  }
  ld_columns columns;
  std::string first;
  while (reader.has_field()) {
    const std::string_view name = reader.read_field(record_reader::max_field_length, "column name");
    if (columns.roles.empty()) first = name;
    column_role role = column_role::other;
    if (name == "CHR_A") role = column_role::chromosome_a;
    if (name == "SNP_A") role = column_role::snp_a;
    if (name == "CHR_B") role = column_role::chromosome_b;
    if (name == "SNP_B") role = column_role::snp_b;
    if (value_column.empty() ? name == "R2" || name == "R" : name == value_column) {
      role = column_role::value;
      columns.value_name = name;
    }
    columns.roles.push_back(role);
  }
  reader.end_record();
  if (looks_numeric(first)) {
    reader.fail("a square matrix (--r2 square) has no header and is not read; "
                "run PLINK's --r2 without 'square' for the table output");
  }
  for (const auto& [role, name] : {std::pair{column_role::chromosome_a, "CHR_A"}, std::pair{column_role::snp_a, "SNP_A"},
                                  std::pair{column_role::chromosome_b, "CHR_B"}, std::pair{column_role::snp_b, "SNP_B"},
                                  std::pair{column_role::value, value_column.empty() ? "R2 or R" : value_column.c_str()}}) {
    int found = 0;
    for (const column_role r : columns.roles) found += r == role;
    if (found != 1) {
      reader.fail(std::string(found == 0 ? "no " : "more than one ") + name +
                  " column: expected the header of PLINK's --r2 or --r table");
    }
  }
  reader.expect_fields(static_cast<int>(columns.roles.size()));
  return columns;
}

// The SNP of a kept pair, which weighted_ld must be able to name.
int find_snp(record_reader& reader, const bim_table& bim, const char* bim_name, const pair_filter& filter,
             std::string_view name, bool& found_any) {
  const int snp = bim.find(name);
  if (snp < 0) reader.fail(missing_snp_message(bim, bim_name, filter.chromosome, name, found_any));
  found_any = true;
  return snp;
}

void check_name(record_reader& reader, const bim_table& bim, const char* bim_name, int snp) {
  const std::string_view name = bim.name(snp);
  if (name.size() > snp_name_size - 1) {
    reader.fail("SNP name " + quoted(name.data(), name.size()) +
                " is longer than 19 bytes, more than weighted_ld's SNP table holds; give the variants shorter "
                "names (for example with PLINK 2's --set-all-var-ids, or a new name column in the .bim)");
  }
  const std::int64_t second = bim.second_listing(snp);
  if (second != 0) {
    throw conversion_error(
        exit_bad_input,
        located_message(bim_name, second,
                        "SNP " + quoted(name.data(), name.size()) +
                            " is listed more than once on the chromosome, and weighted_ld would give every one "
                            "the first one's position; name the variants uniquely (for example with PLINK 2's "
                            "--set-all-var-ids, or a new name column in the .bim)"));
  }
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

} // namespace

ld_pair_counts read_ld_pairs(byte_source& ld, const char* ld_name, const pair_filter& filter,
                             const bim_table& bim, const char* bim_name, kept_pair_sink& sink) {
  record_reader reader(ld, ld_name, 0);
  const ld_columns columns = read_header(reader, ld_name, filter.value_column);
  const std::string value_what = columns.value_name + " value";
  ld_pair_counts counts;
  counts.value_column = columns.value_name;
  chromosome_filter on_chromosome(filter.chromosome);
  field_copy snp_a, snp_b, value, other_chromosome;
  std::size_t last_other = 0;
  bool found_any = false;
  while (reader.next_record()) {
    bool both_on_chromosome = true;
    for (const column_role role : columns.roles) {
      // Every field through read_field, whose common case is the fastest.
      const std::string_view field = reader.read_field(record_reader::max_field_length, "field");
      switch (role) {
      case column_role::chromosome_a:
      case column_role::chromosome_b:
        if (both_on_chromosome && !on_chromosome(field)) {
          both_on_chromosome = false;
          other_chromosome.assign(field);
        }
        break;
      case column_role::snp_a:
        snp_a.assign(field);
        break;
      case column_role::snp_b:
        snp_b.assign(field);
        break;
      case column_role::value:
        value.assign(field);
        break;
      case column_role::other:
        break;
      }
    }
    reader.end_record();
    if (!both_on_chromosome) {
      count_other_chromosome(counts, other_chromosome.view(), last_other);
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
    const int a = find_snp(reader, bim, bim_name, filter, snp_a.view(), found_any);
    const int b = find_snp(reader, bim, bim_name, filter, snp_b.view(), found_any);
    if (filter.has_region) {
      const auto inside = [&](int snp) {
        return bim.position(snp) >= filter.region_start && bim.position(snp) <= filter.region_end;
      };
      if (!inside(a) || !inside(b)) {
        ++counts.outside_region;
        continue;
      }
    }
    if (filter.has_min_value && !(std::strtod(value.text, nullptr) >= filter.min_value)) {
      ++counts.below_min_value;
      continue;
    }
    check_name(reader, bim, bim_name, a);
    check_name(reader, bim, bim_name, b);
    sink.add({a, b, snp_a.view(), snp_b.view(), value.view(), reader.record_line()});
    ++counts.kept;
    counts.negative += parsed < 0;
  }
  return counts;
}
