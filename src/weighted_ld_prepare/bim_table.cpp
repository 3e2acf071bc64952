#include "bim_table.h"

#include <new>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "numbers.h"
#include "position_text.h"

namespace {

std::uint32_t name_hash(std::string_view name) {
  std::uint32_t hash = 2166136261u; // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

bool is_number(std::string_view text) {
  float ignored;
  return parse_ld_value(text.data(), text.size(), ignored) == number_status::ok;
}

} // namespace

std::size_t bim_table::slot_of(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] < 0 || this->name(slots_[slot]) == name) return slot;
  }
}

int bim_table::find(std::string_view name) const { return slots_[slot_of(name)]; }

std::int64_t bim_table::second_listing(int snp) const {
  if (second_listings_.empty()) return 0;
  const auto found = second_listings_.find(snp);
  return found == second_listings_.end() ? 0 : found->second;
}

void bim_table::grow() {
  slots_.assign(slots_.size() * 2, -1);
  for (int snp = 0; snp < size(); ++snp) slots_[slot_of(name(snp))] = snp;
}

void bim_table::add(std::string_view name, std::int32_t position, std::string_view allele_1,
                    std::string_view allele_2, std::int64_t line) {
  const std::size_t slot = slot_of(name);
  if (slots_[slot] >= 0) {
    second_listings_.emplace(slots_[slot], line);
    return;
  }
  const snp added{text_.size(), static_cast<std::uint32_t>(name.size()),
                  static_cast<std::uint32_t>(allele_1.size() + 1 + allele_2.size()), position};
  text_.append(name).append(allele_1).append("/").append(allele_2);
  slots_[slot] = size();
  snps_.push_back(added);
  if (2 * snps_.size() > slots_.size()) grow();
}

namespace {

// Where a variant list holds what the SNP list needs. A .bim, and a .pvar
// without a header line: chromosome, name, genetic distance, position,
// allele 1, allele 2. A .pvar's header line names its columns: #CHROM
// first, then POS, ID, REF and ALT among others; the SNP list then holds
// "REF/ALT".
struct variant_columns {
  int count = 6;
  int name = 1, position = 3, allele_1 = 4, allele_2 = 5;
  const char* position_column = ".bim's fourth column";
};

bool is_meta_line(std::string_view first_field) { return first_field.substr(0, 2) == "##"; }

void skip_rest_of_line(record_reader& reader) {
  while (reader.has_field()) reader.skip_field();
  reader.end_record();
}

// The columns of a .pvar's header line, from its second field on.
variant_columns read_pvar_header(record_reader& reader) {
  variant_columns columns{0, -1, -1, -1, -1, ".pvar's POS column"};
  for (int column = 1; reader.has_field(); ++column) {
    bool cut;
    const std::string_view name = reader.read_cut_field(record_reader::max_field_length, cut);
    for (const auto& [wanted, slot] : {std::pair{"ID", &columns.name}, std::pair{"POS", &columns.position},
                                       std::pair{"REF", &columns.allele_1}, std::pair{"ALT", &columns.allele_2}}) {
      if (name != wanted) continue;
      if (*slot >= 0) reader.fail(std::string("more than one ") + wanted + " column in the .pvar header");
      *slot = column;
    }
    columns.count = column + 1;
  }
  for (const auto& [wanted, slot] : {std::pair{"ID", columns.name}, std::pair{"POS", columns.position},
                                     std::pair{"REF", columns.allele_1}, std::pair{"ALT", columns.allele_2}}) {
    if (slot < 0) reader.fail(std::string("no ") + wanted + " column in the .pvar header (#CHROM POS ID REF ALT ...)");
  }
  reader.end_record();
  reader.expect_fields(columns.count);
  return columns;
}

// An LD table given as --bim: its header line names the pair's columns.
bool is_ld_table_header(std::string_view first_field) {
  return first_field == "CHR_A" || first_field == "#CHROM_A";
}

// The fields of a record that the SNP list needs. The alleles of the
// chromosome's SNPs are held whatever their length, as the SNP list holds
// them; a name longer than record_reader::max_field_length is not held.
struct variant_fields {
  std::string name, allele_1, allele_2;
  bool name_too_long = false;
  std::int32_t position = 0;

  void read(record_reader& reader, const variant_columns& columns, bool keep) {
    for (int field = 1; field < columns.count; ++field) {
      if (field == columns.name) {
        name.assign(reader.read_cut_field(record_reader::max_field_length, name_too_long));
      } else if (field == columns.position) {
        read_position(reader, columns, keep);
      } else if (field == columns.allele_1) {
        read_allele(reader, allele_1, keep);
      } else if (field == columns.allele_2) {
        read_allele(reader, allele_2, keep);
      } else {
        reader.skip_field();
      }
    }
  }

  // Another chromosome's alleles, read for the test of a .fam, are cut.
  static void read_allele(record_reader& reader, std::string& allele, bool keep) {
    bool cut;
    if (keep) {
      reader.read_whole_field(allele);
    } else {
      allele.assign(reader.read_cut_field(record_reader::max_field_length, cut));
    }
  }

  void read_position(record_reader& reader, const variant_columns& columns, bool keep) {
    bool cut;
    const std::string_view text = reader.read_cut_field(record_reader::max_field_length, cut);
    if (!keep) return;
    std::string problem = position_problem(text, "position", position);
    if (cut) problem = "position is longer than " + std::to_string(record_reader::max_field_length) + " bytes";
    if (!problem.empty()) {
      reader.note_problem(problem + "; weighted_ld reads positions as signed 32-bit integers: check the " +
                          columns.position_column);
    }
  }
};

void read_variants(record_reader& reader, std::string_view chromosome, bim_table& table) {
  chromosome_filter on_chromosome(chromosome);
  variant_fields variant;
  variant_columns columns;
  bool first = true;
  bool before_data = true; // where ## meta lines and a #CHROM header may come
  while (reader.next_record()) {
    const std::string_view chromosome_text = reader.read_field(record_reader::max_field_length, "chromosome");
    if (before_data) {
      if (is_meta_line(chromosome_text)) {
        skip_rest_of_line(reader);
        continue;
      }
      before_data = false;
      if (is_ld_table_header(chromosome_text)) {
        reader.fail("this is the header of PLINK's LD table, not a variant list; --bim takes the .bim (or PLINK 2's "
                    ".pvar), and the LD table goes to --ld");
      }
      if (chromosome_text == "#CHROM") {
        columns = read_pvar_header(reader);
        continue;
      }
      reader.expect_fields(columns.count);
    }
    table.chromosomes_seen.note(chromosome_text);
    const bool keep = on_chromosome(chromosome_text);
    if (!keep && !first) {
      for (int field = 1; field < columns.count; ++field) reader.skip_field();
      reader.end_record();
      continue;
    }
    variant.read(reader, columns, keep);
    reader.end_record();
    if (first) table.starts_like_fam = is_number(variant.allele_1) && is_number(variant.allele_2);
    first = false;
    if (keep && !variant.name_too_long) {
      table.add(variant.name, variant.position, variant.allele_1, variant.allele_2, reader.record_line());
    }
  }
}

} // namespace

bim_table read_bim(byte_source& bim, const char* bim_name, std::string_view chromosome) {
  record_reader reader(bim, bim_name, 0);
  bim_table table;
  try {
    read_variants(reader, chromosome, table);
  } catch (const std::bad_alloc&) {
    throw out_of_memory(bim_name, reader.record_line());
  }
  return table;
}

std::string missing_snp_message(const bim_table& table, const char* bim_name, std::string_view chromosome,
                                std::string_view name, const std::string& unlisted) {
  std::string message = "SNP " + quoted(name.data(), name.size()) + " is not listed in " + bim_name;
  if (table.size() == 0) {
    message += ", which lists no variant on chromosome " + quoted(chromosome.data(), chromosome.size());
    if (!table.chromosomes_seen.empty()) {
      message += " (its first column holds " + table.chromosomes_seen.text() + ")";
    }
    if (table.starts_like_fam) {
      message += "; it looks like PLINK's .fam (samples), not the .bim (variants) of the fileset";
    }
    return message;
  }
  message += " on the chromosome";
  if (!unlisted.empty()) {
    message += ", nor is any other SNP of " + unlisted + ": give the .bim of the fileset the LD table was computed on";
  }
  return message;
}
