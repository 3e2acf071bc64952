/*
 * Fills the two global tables from text files. Each loader zeroes its table, then takes records
 * one by one from a record_reader and reads the fields in file order. The count grows only after
 * end_record has returned, so a slot counts as loaded once its whole line has been read.
 */
#include "tables.h"

#include <cstring>
#include <string>

#include "conversion_error.h"
#include "numbers.h"
#include "record_reader.h"

snp_columns snp_table;
gene_columns gene_table;

namespace {

// A bad number is noted on the reader and 0 returned as a filler, so the caller still reads the
// line's remaining fields in step.
std::int32_t read_position(record_reader& reader, const char* what) {
  const std::string_view text = reader.read_field(record_reader::max_field_length, what);
  std::int32_t value = 0;
  switch (parse_position(text.data(), text.size(), value)) {
  case number_status::ok:
    return value;
  case number_status::out_of_range:
    reader.note_problem(std::string(what) + " is outside the signed 32-bit range: " + quoted(text.data(), text.size()));
    return 0;
  case number_status::not_a_number:
    break;
  }
  reader.note_problem(std::string(what) + " is not an integer: " + quoted(text.data(), text.size()));
  return 0;
}

// Must run before the slot is written: count is the index of the next slot, and count == capacity
// is one past the last. Equality is enough because the counts rise by one.
void check_capacity(const record_reader& reader, int count, int capacity, const char* what,
                    const char* remedy) {
  if (count == capacity) {
    reader.fail("more than " + std::to_string(capacity) + " " + what + "; the table holds no more: " +
                remedy);
  }
}

} // namespace

void load_snp_table(std::FILE* stream, const char* file_name) {
  std::memset(&snp_table, 0, sizeof snp_table);
  record_reader reader(stream, file_name, 3);
  reader.hint_at_field_count(6, "a PLINK .bim file? weighted_ld_prepare writes the SNP list from one");
  while (reader.next_record()) {
    const int s = snp_table.snp_count;
    check_capacity(reader, s, max_snps, "SNPs",
                   "keep only the SNPs that the LD file names, or split the pairs with weighted_ld_prepare --split");
    const std::string_view name = reader.read_field(snp_name_size - 1, "SNP name");
    // The length limit leaves the slot's last byte at the zero set by memset, which ends the name;
    // memcpy adds no terminator.
    std::memcpy(snp_table.snp_name[s], name.data(), name.size());
    snp_table.snp_position[s] = read_position(reader, "position");
    reader.skip_field();
    reader.end_record();
    snp_table.snp_count = s + 1;
  }
}

void load_gene_table(std::FILE* stream, const char* file_name) {
  std::memset(&gene_table, 0, sizeof gene_table);
  record_reader reader(stream, file_name, 5);
  while (reader.next_record()) {
    const int g = gene_table.gene_count;
    check_capacity(reader, g, max_genes, "genes", "keep only the genes of the LD file's chromosome");
    for (int field = 0; field < 3; ++field) reader.skip_field();
    gene_table.gene_start[g] = read_position(reader, "gene start");
    gene_table.gene_end[g] = read_position(reader, "gene end");
    reader.end_record();
    gene_table.gene_count = g + 1;
  }
}
