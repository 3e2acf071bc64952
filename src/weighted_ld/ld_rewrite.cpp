#include "ld_rewrite.h"

#include <cstring>
#include <string>
#include <string_view>

#include "block_writer.h"
#include "conversion_error.h"
#include "numbers.h"
#include "record_reader.h"
#include "gene_weighting.h"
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

// A name of a line read whole is followed by its blank there, as the
// padded lookup wants it; so is a name read field by field, most of the
// time (a line too long to be taken whole, as names of 17 bytes or more
// make it), and its field window may be read too. Forced inline: left to
// itself the compiler makes it a call, which costs 37 instructions a record.
template <bool whole>
[[gnu::always_inline]] inline listed_snp find_listed_snp(record_reader& reader, std::string_view name) {
  const snp_slot& slot = whole || name.data()[name.size()] == ' ' ? find_padded_snp_slot(name.data(), name.size())
                                                                  : find_snp_slot(name.data(), name.size());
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

// The usual record's LD value rounded to six decimals, as the text
// "u.dddddd", when both lines' values can be had from its digits alone;
// see rewrite_record.
[[gnu::always_inline]] inline bool round_ld_text(std::string_view text, const listed_snp& a, const listed_snp& b,
                                                 std::uint64_t& rounded) {
  if ((a.slot->micro_shift | b.slot->micro_shift) < 0) return false;
  return decimal_words::round_fraction_text(text.data(), text.size(), rounded) ||
         decimal_words::round_scaled_fraction_text(text.data(), text.size(), rounded);
}

// The name and its blank are copied from the index slot, all 24 bytes at
// once: the bytes past them land where the rest of the line goes.
char* write_name(char* out, const listed_snp& snp) {
  std::memcpy(out, snp.slot->name_words, sizeof snp.slot->name_words);
  return out + snp.length + 1;
}

char* write_names(char* out, const listed_snp& first, const listed_snp& second) {
  return write_name(write_name(out, first), second);
}

// Both lines of the pair, "a b a_to_b" and "b a b_to_a".
char* write_pair(char* out, const listed_snp& a, const listed_snp& b, double a_to_b, double b_to_a) {
  out = write_names(out, a, b);
  out = format_fixed6(a_to_b, out);
  *out++ = '\n';
  out = write_names(out, b, a);
  out = format_fixed6(b_to_a, out);
  *out++ = '\n';
  return out;
}

// The same from the LD value's rounded text: a line's value is that text,
// or that text plus 0.4 when its second SNP has base_weight.
[[gnu::always_inline]] inline char* write_pair(char* out, const listed_snp& a, const listed_snp& b,
                                               std::uint64_t rounded) {
  const std::uint64_t raised = decimal_words::add_four_tenths(rounded);
  const std::uint64_t a_to_b = b.slot->micro_shift != 0 ? raised : rounded;
  const std::uint64_t b_to_a = a.slot->micro_shift != 0 ? raised : rounded;
  out = write_names(out, a, b);
  std::memcpy(out, &a_to_b, sizeof a_to_b);
  out[sizeof a_to_b] = '\n';
  out = write_names(out + sizeof a_to_b + 1, b, a);
  std::memcpy(out, &b_to_a, sizeof b_to_a);
  out[sizeof b_to_a] = '\n';
  return out + sizeof b_to_a + 1;
}

constexpr std::size_t max_line_length = 2 * sizeof(snp_slot::name_words) + max_fixed6_length + 3;

// One record, its fields taken from next_field(0), (1) and (2) in turn.
// Forced inline: the loop has one copy for a line taken whole and one for
// a line read field by field, so that neither tests which it is.
template <bool whole, typename Fields>
[[gnu::always_inline]] inline void rewrite_record(record_reader& reader, block_writer& writer, Fields next_field) {
  const listed_snp a = find_listed_snp<whole>(reader, next_field(0));
  const listed_snp b = find_listed_snp<whole>(reader, next_field(1));
  const std::string_view ld_text = next_field(2);
  char* const out = writer.reserve(2 * max_line_length);
  // The shortcut of the usual record: an LD value t below 1 with up to 14
  // decimals, and SNPs of the two weights. The float f read from t is
  // within 2^-25 of t, and each of the two double operations below adds
  // at most 2^-53, the constants 0.4 and 0.8 as doubles 7e-17: a line's
  // value lies within 3e-8 of t + 0.4 (base_weight) or t (gene_weight),
  // and is never negative. When that exact sum in millionths is not
  // within 0.03 of a half, rounding the value to six decimals gives
  // the sum rounded to millionths, which the shortcut writes.
  std::uint64_t rounded;
  if (round_ld_text(ld_text, a, b, rounded)) {
    // Both SNPs were found (an empty slot has no shift) and the value
    // read: a line read whole has no problem to report.
    if (!whole) reader.end_record();
    writer.commit(write_pair(out, a, b, rounded));
    return;
  }
  const double ld_value = to_ld_value(reader, ld_text);
  if (whole) {
    reader.end_short_record();
  } else {
    reader.end_record();
  }
  const double a_to_b = weight_reference - (snp_table.snp_weight[b.slot->snp] - ld_value);
  const double b_to_a = weight_reference - (snp_table.snp_weight[a.slot->snp] - ld_value);
  writer.commit(write_pair(out, a, b, a_to_b, b_to_a));
}

} // namespace

void rewrite_ld_pairs(std::FILE* ld_pair_stream, const char* ld_pair_file_name,
                      std::FILE* weighted_ld_stream, const char* weighted_ld_file_name) {
  index_snp_names();
  record_reader reader(ld_pair_stream, ld_pair_file_name, 3);
  block_writer writer(weighted_ld_stream, weighted_ld_file_name);
  while (reader.next_record()) {
    // The usual line is taken whole; any other field by field, in the same
    // order, so that the first problem found is the same.
    std::string_view fields[3];
    if (reader.read_short_fields(fields)) {
      rewrite_record<true>(reader, writer, [&](int f) { return fields[f]; });
    } else {
      rewrite_record<false>(reader, writer, [&](int f) {
        return f < 2 ? reader.read_field(max_name_length, "SNP name")
                     : reader.read_field(record_reader::max_field_length, "LD value");
      });
    }
  }
  writer.flush();
}
