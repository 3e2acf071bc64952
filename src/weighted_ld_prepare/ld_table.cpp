#include "ld_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "numbers.h"

namespace {

enum class column_role { other, chromosome_a, snp_a, chromosome_b, snp_b, value };

struct ld_columns {
  std::vector<column_role> roles;
  std::string value_name; // "R2" or "R"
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

bool is_integer(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Until PLINK 2's tables are read.
const char* const plink2_table_message =
    "a PLINK 2 LD table (.vcor), which is not read yet; write the table with PLINK 1.9's --r2 instead";

bool is_plink2_header(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name == "#CHROM_A" || name == "ID_A" || name == "UNPHASED_R2" || name == "PHASED_R2" ||
        name == "UNPHASED_R" || name == "PHASED_R") {
      return true;
    }
  }
  return false;
}

// A .bim line: chromosome, name, centimorgans, position and two alleles.
bool is_bim_line(const std::vector<std::string>& names) {
  return names.size() == 6 && !looks_numeric(names[1]) && looks_numeric(names[2]) && is_integer(names[3]);
}

// What the first line is when it is not the header of PLINK 1.9's table
// but a line of another file that --ld is given by mistake; "" otherwise.
std::string other_file_message(const std::vector<std::string>& names) {
  if (is_plink2_header(names)) return plink2_table_message;
  if (is_bim_line(names)) {
    return "this looks like a .bim (chromosome, name, cM, position, alleles), not an LD table; "
           "--ld takes the table that PLINK's --r2 writes, and the .bim goes to --bim";
  }
  if (looks_numeric(names[0])) {
    return "a square matrix (--r2 square) has no header and is not read; "
           "run PLINK's --r2 without 'square' for the table output";
  }
  return "";
}

ld_columns read_header(record_reader& reader, const char* ld_name) {
  if (!reader.next_record()) {
    throw conversion_error(exit_bad_input,
                           located_message(ld_name, 0, "no header line: expected PLINK's --r2 or --r table"));
  }
  ld_columns columns;
  std::vector<std::string> names;
  while (reader.has_field()) {
    const std::string_view name = reader.read_field(record_reader::max_field_length, "column name");
    names.emplace_back(name);
    column_role role = column_role::other;
    if (name == "CHR_A") role = column_role::chromosome_a;
    if (name == "SNP_A") role = column_role::snp_a;
    if (name == "CHR_B") role = column_role::chromosome_b;
    if (name == "SNP_B") role = column_role::snp_b;
    if (name == "R2" || name == "R") {
      role = column_role::value;
      columns.value_name = name;
    }
    columns.roles.push_back(role);
  }
  reader.end_record();
  const std::string mistake = other_file_message(names);
  if (!mistake.empty()) reader.fail(mistake);
  for (const auto& [role, name] : {std::pair{column_role::chromosome_a, "CHR_A"}, std::pair{column_role::snp_a, "SNP_A"},
                                  std::pair{column_role::chromosome_b, "CHR_B"}, std::pair{column_role::snp_b, "SNP_B"},
                                  std::pair{column_role::value, "R2 or R"}}) {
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

void keep_snp(record_reader& reader, kept_snps& snps, std::string_view name) {
  switch (snps.add(name, reader.record_line())) {
  case kept_snps::add_result::ok:
    return;
  case kept_snps::add_result::name_too_long:
    reader.fail("SNP name " + quoted(name.data(), name.size()) +
                " is longer than 19 bytes, more than weighted_ld's SNP table holds; "
                "give the variants shorter names (for example with PLINK's --set-missing-var-ids)");
  case kept_snps::add_result::table_full:
    reader.fail("more than 2000 SNPs in the pairs of the chromosome, more than weighted_ld's SNP table holds; "
                "restrict the LD run to at most 2000 SNPs (for example with PLINK's --extract)");
  }
}

// A copy of a field's text: the reader's text lasts only until its next call.
struct field_copy {
  char text[record_reader::max_field_length];
  std::size_t size = 0;

  void assign(std::string_view field) {
    std::memcpy(text, field.data(), field.size());
    size = field.size();
  }
  std::string_view view() const { return {text, size}; }
};

} // namespace

ld_pair_counts copy_ld_pairs(byte_source& ld, const char* ld_name, std::string_view chromosome,
                             block_writer& out, kept_snps& snps) {
  record_reader reader(ld, ld_name, 0);
  const ld_columns columns = read_header(reader, ld_name);
  const std::string value_what = columns.value_name + " value";
  ld_pair_counts counts;
  field_copy snp_a, snp_b, value;
  while (reader.next_record()) {
    bool on_chromosome = true;
    for (const column_role role : columns.roles) {
      // Every field through read_field, whose common case is the fastest.
      const std::string_view field = reader.read_field(record_reader::max_field_length, "field");
      switch (role) {
      case column_role::chromosome_a:
      case column_role::chromosome_b:
        on_chromosome = on_chromosome && (field == chromosome || same_chromosome(field, chromosome));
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
    if (!on_chromosome) {
      ++counts.other_chromosome;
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
    keep_snp(reader, snps, snp_a.view());
    keep_snp(reader, snps, snp_b.view());
    char* p = out.reserve(snp_a.size + snp_b.size + value.size + 3);
    for (const auto& [text, after] : {std::pair{&snp_a, ' '}, std::pair{&snp_b, ' '}, std::pair{&value, '\n'}}) {
      std::memcpy(p, text->text, text->size);
      p += text->size;
      *p++ = after;
    }
    out.commit(p);
    ++counts.kept;
  }
  return counts;
}
