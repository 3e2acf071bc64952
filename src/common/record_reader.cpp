#include "record_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "conversion_error.h"

namespace {

enum byte_class : unsigned char { field_byte, blank_byte, cr_byte, lf_byte, nul_byte };

constexpr std::array<unsigned char, 256> make_byte_classes() {
  std::array<unsigned char, 256> classes{};
  classes[' '] = classes['\t'] = classes['\v'] = classes['\f'] = blank_byte;
  classes['\r'] = cr_byte;
  classes['\n'] = lf_byte;
  classes[0] = nul_byte;
  return classes;
}

constexpr std::array<unsigned char, 256> byte_classes = make_byte_classes();

inline unsigned char class_of(char c) { return byte_classes[static_cast<unsigned char>(c)]; }

// Shared by all readers: one reader reads at a time.
// The block, behind line_window bytes of room, so that the place
// line_window bytes before the data's end always lies in the array.
char input_storage[record_reader::line_window + record_reader::block_size + record_reader::block_padding];
char* const input_block = input_storage + record_reader::line_window;
// A field that runs over the end of the block is gathered here.
char long_field[record_reader::max_field_length + 1];
static_assert(sizeof long_field >= record_reader::field_window);
bool input_block_in_use = false;

} // namespace

record_reader::record_reader(std::FILE* stream, const char* file_name, int fields_per_record)
    : stream_(stream), file_name_(file_name), fields_per_record_(fields_per_record),
      pos_(input_block), end_(input_block), last_window_(input_storage) {
  if (input_block_in_use) throw std::logic_error("a second record_reader while one is reading");
  input_block_in_use = true;
  *end_ = '\0';
}

record_reader::record_reader(byte_source& source, const char* file_name, int fields_per_record)
    : record_reader(static_cast<std::FILE*>(nullptr), file_name, fields_per_record) {
  source_ = &source;
}

record_reader::~record_reader() { input_block_in_use = false; }

void record_reader::fail_at(std::int64_t line, const std::string& what) const {
  if (source_ != nullptr) source_->check_rest();
  throw conversion_error(exit_bad_input, located_message(file_name_, line, what));
}

// The block always ends in a NUL, so scans stop at the end of the data
// without a bounds check; a NUL before end_ is one of the file's own bytes.
bool record_reader::refill() {
  if (end_of_file_) return false;
  const std::size_t got = source_ != nullptr ? source_->read(input_block, block_size)
                                             : std::fread(input_block, 1, block_size, stream_);
  if (got < block_size) {
    if (source_ == nullptr && std::ferror(stream_)) {
      throw conversion_error(exit_io_failure,
                             located_message(file_name_, 0, std::string("cannot read: ") +
                                                                std::strerror(errno)));
    }
    end_of_file_ = true;
  }
  pos_ = input_block;
  end_ = input_block + got;
  *end_ = '\0';
  last_window_ = end_ - line_window;
  if (at_start_) {
    at_start_ = false;
    if (got >= 3 && std::memcmp(input_block, "\xef\xbb\xbf", 3) == 0) pos_ += 3;
  }
  return pos_ != end_;
}

int record_reader::peek() {
  if (pos_ == end_ && !refill()) return -1;
  return static_cast<unsigned char>(*pos_);
}

void record_reader::skip_blanks() {
  for (;;) {
    while (class_of(*pos_) == blank_byte) ++pos_;
    if (pos_ != end_ || !refill()) return;
  }
}

// A CR counts as a line end only right before an LF or the end of the file;
// it is consumed here, which leaves the reader at that LF.
bool record_reader::at_line_end() {
  skip_blanks();
  const int c = peek();
  if (c == -1 || c == '\n') return true;
  if (c == '\0') fail(nul_byte_message);
  if (c != '\r') return false;
  ++pos_;
  const int after = peek();
  if (after == -1 || after == '\n') return true;
  fail("carriage return inside a line (only LF and CR LF line ends are read)");
}

void record_reader::consume_line_end() {
  if (peek() == '\n') {
    ++pos_;
    ++next_line_;
  }
}

bool record_reader::next_record_slow() {
  fields_read_ = 0;
  for (;;) {
    record_line_ = next_line_;
    if (!at_line_end()) return true;
    if (peek() == -1) return false;
    consume_line_end();
  }
}

void record_reader::start_field() {
  if (at_line_end()) {
    fail("expected " + std::to_string(fields_per_record_) + " fields, found " +
         std::to_string(fields_read_));
  }
  ++fields_read_;
}

std::string_view record_reader::read_field_slow(std::size_t max_length, const char* too_long_what) {
  bool cut = false;
  const std::string_view field = read_cut_field(max_length, cut);
  if (cut) note_too_long(field, max_length, too_long_what);
  return field;
}

std::string_view record_reader::read_cut_field(std::size_t max_length, bool& cut) {
  start_field();
  std::size_t length = 0;
  cut = false;
  do {
    const char* start = pos_;
    while (class_of(*pos_) == field_byte) ++pos_;
    const std::size_t n = static_cast<std::size_t>(pos_ - start);
    const std::size_t kept = std::min(n, max_length - length);
    std::memcpy(long_field + length, start, kept);
    length += kept;
    cut |= kept < n;
  } while (pos_ == end_ && refill());
  return {long_field, length};
}

void record_reader::note_too_long(std::string_view field, std::size_t max_length, const char* too_long_what) {
  note_problem(std::string(too_long_what) + " is longer than " + std::to_string(max_length) + " bytes: " +
               quoted(field.data(), std::min<std::size_t>(max_length, 40)) + "...");
}

void record_reader::skip_field() {
  start_field();
  do {
    while (class_of(*pos_) == field_byte) ++pos_;
  } while (pos_ == end_ && refill());
}

void record_reader::read_whole_field(std::string& text) {
  start_field();
  text.clear();
  do {
    const char* start = pos_;
    while (class_of(*pos_) == field_byte) ++pos_;
    text.append(start, static_cast<std::size_t>(pos_ - start));
  } while (pos_ == end_ && refill());
}

// A line with too many fields is reported with their count and the first
// extra field, so that a file of another format is recognised as such.
void record_reader::end_record_slow() {
  if (at_line_end()) {
    if (!problem_.empty()) fail(problem_);
    consume_line_end();
    return;
  }
  constexpr std::size_t shown = 41; // one more than quoted() shows, for its "..."
  std::size_t first_extra_length = 0;
  int found = fields_per_record_;
  while (!at_line_end()) {
    ++found;
    do {
      for (; class_of(*pos_) == field_byte; ++pos_) {
        if (found == fields_per_record_ + 1 && first_extra_length < shown) {
          long_field[first_extra_length++] = *pos_;
        }
      }
    } while (pos_ == end_ && refill());
  }
  fail("expected " + std::to_string(fields_per_record_) + " fields, found " + std::to_string(found) +
       " (first extra: " + quoted(long_field, first_extra_length) + ")" +
       (found == hinted_field_count_ ? std::string("; ") + field_count_hint_ : std::string()));
}
