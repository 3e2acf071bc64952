#include "ld_rewrite.h"

#include <cstring>
#include <string>
#include <string_view>

#include "block_writer.h"
#include "conversion_error.h"
#include "numbers.h"
#include "record_reader.h"
#include "snp_index.h"
#include "tables.h"

namespace {

// A SNP of the current record: its index slot and its name's length.
struct listed_snp {
  const snp_slot* slot;
  std::size_t length;
};

// The reports of a bad record, out of the way of the usual one.
constexpr std::size_t max_name_length = snp_name_size - 1;

[[gnu::noinline]] void note_missing_snp(record_reader& reader, std::string_view name) {
  if (name.size() > max_name_length) {
    reader.note_too_long(name, max_name_length, "SNP name");
  } else {
    reader.note_problem("SNP " + quoted(name.data(), name.size()) + " is not in the SNP list");
  }
}

[[gnu::noinline]] void note_bad_ld_value(record_reader& reader, number_status status, std::string_view text) {
  reader.note_problem(status == number_status::out_of_range
                          ? "LD value is beyond the single-precision range: " + quoted(text.data(), text.size())
                          : "LD value is not a decimal number: " + quoted(text.data(), text.size()));
}

// Forced inline: left to itself the compiler makes it a call, which costs
// 37 instructions a record.
[[gnu::always_inline]] inline listed_snp find_listed_snp(record_reader& reader, std::string_view name) {
  const snp_slot& slot = find_padded_snp_slot(name.data(), name.size());
  if (is_empty(slot)) note_missing_snp(reader, name);
  return {&slot, name.size()};
}

float to_ld_value(record_reader& reader, std::string_view text) {
  float value = 0;
  const number_status status = parse_padded_ld_value(text.data(), text.size(), value);
  if (status == number_status::ok) return value;
  note_bad_ld_value(reader, status, text);
  return 0;
}

// The name is copied from its index slot, all 24 bytes at once: the bytes
// past the name land where the rest of the line goes.
char* write_name(char* out, const listed_snp& snp) {
  std::memcpy(out, snp.slot->name_words, sizeof snp.slot->name_words);
  return out + snp.length;
}

char* write_names(char* out, const listed_snp& first, const listed_snp& second) {
  out = write_name(out, first);
  *out++ = ' ';
  out = write_name(out, second);
  *out++ = ' ';
  return out;
}

// Both lines of the pair, "a b a_to_b" and "b a b_to_a".
char* write_pair(char* out, const listed_snp& a, const listed_snp& b, double a_to_b, double b_to_a,
                 bool same_value) {
  out = write_names(out, a, b);
  const char* const value_text = out;
  out = format_fixed6(a_to_b, out);
  const std::size_t value_length = static_cast<std::size_t>(out - value_text);
  *out++ = '\n';
  out = write_names(out, b, a);
  if (same_value && value_length <= 16) {
    std::memmove(out, value_text, 16); // 16 bytes at once: the ones past the value are overwritten
    out += value_length;
  } else {
    out = format_fixed6(b_to_a, out);
  }
  *out++ = '\n';
  return out;
}

constexpr std::size_t max_line_length = 2 * sizeof(snp_slot::name_words) + max_fixed6_length + 3;

} // namespace

void rewrite_ld_pairs(std::FILE* ld_pair_stream, const char* ld_pair_file_name,
                      std::FILE* weighted_ld_stream, const char* weighted_ld_file_name) {
  index_snp_names();
  record_reader reader(ld_pair_stream, ld_pair_file_name, 3);
  block_writer writer(weighted_ld_stream, weighted_ld_file_name);
  while (reader.next_record()) {
    // The usual line is taken whole; any other field by field, in the same
    // order, so that the first problem found is the same.
    std::string_view field[3];
    const bool whole = reader.read_short_fields(field);
    const listed_snp a = find_listed_snp(reader, whole ? field[0] : reader.read_field(max_name_length, "SNP name"));
    const listed_snp b = find_listed_snp(reader, whole ? field[1] : reader.read_field(max_name_length, "SNP name"));
    const double ld_value = to_ld_value(
        reader, whole ? field[2] : reader.read_field(record_reader::max_field_length, "LD value"));
    reader.end_record();
    const double a_to_b = weight_reference - (b.slot->weight - ld_value);
    const double b_to_a = weight_reference - (a.slot->weight - ld_value);
    // The two SNPs' weights are equal for about half the pairs; then the two
    // values come from the same operations on the same operands and are
    // equal, so that the second is copied rather than formatted again.
    const bool same_value = a.slot->weight == b.slot->weight;
    char* out = writer.reserve(2 * max_line_length);
    writer.commit(write_pair(out, a, b, a_to_b, b_to_a, same_value));
  }
  writer.flush();
}
