#include "ld_rewrite.h"

#include <cstring>
#include <string>

#include "block_writer.h"
#include "conversion_error.h"
#include "numbers.h"
#include "record_reader.h"
#include "snp_index.h"
#include "tables.h"

namespace {

struct snp_field {
  char name[snp_name_size];
  std::size_t length;
};

void read_snp_name(record_reader& reader, snp_field& field) {
  field.length = reader.read_field(field.name, sizeof field.name, "SNP name");
}

float read_ld_value(record_reader& reader) {
  char text[max_number_length + 1];
  const std::size_t length = reader.read_field(text, sizeof text, "LD value");
  float value = 0;
  switch (parse_ld_value(text, length, value)) {
  case number_status::ok:
    return value;
  case number_status::out_of_range:
    reader.fail("LD value is beyond the single-precision range: " + quoted(text, length));
  case number_status::not_a_number:
    break;
  }
  reader.fail("LD value is not a decimal number: " + quoted(text, length));
}

int find_listed_snp(const record_reader& reader, const snp_field& field) {
  const int s = find_snp(field.name, field.length);
  if (s == snp_table.snp_count) {
    reader.fail("SNP " + quoted(field.name, field.length) + " is not in the SNP list");
  }
  return s;
}

char* write_line(char* out, const snp_field& first, const snp_field& second, double value) {
  std::memcpy(out, first.name, first.length);
  out += first.length;
  *out++ = ' ';
  std::memcpy(out, second.name, second.length);
  out += second.length;
  *out++ = ' ';
  out = format_fixed6(value, out);
  *out++ = '\n';
  return out;
}

constexpr std::size_t max_line_length = 2 * (snp_name_size + 1) + max_fixed6_length + 1;

} // namespace

void rewrite_ld_pairs(std::FILE* ld_pair_stream, const char* ld_pair_file_name,
                      std::FILE* weighted_ld_stream, const char* weighted_ld_file_name) {
  index_snp_names();
  record_reader reader(ld_pair_stream, ld_pair_file_name, 3);
  block_writer writer(weighted_ld_stream, weighted_ld_file_name);
  snp_field a;
  snp_field b;
  while (reader.next_record()) {
    read_snp_name(reader, a);
    read_snp_name(reader, b);
    const double ld_value = read_ld_value(reader);
    reader.end_record();
    const int i = find_listed_snp(reader, a);
    const int j = find_listed_snp(reader, b);
    const double a_to_b = weight_reference - (snp_table.snp_weight[j] - ld_value);
    const double b_to_a = weight_reference - (snp_table.snp_weight[i] - ld_value);
    char* out = writer.reserve(2 * max_line_length);
    out = write_line(out, a, b, a_to_b);
    out = write_line(out, b, a, b_to_a);
    writer.commit(out);
  }
  writer.flush();
}
