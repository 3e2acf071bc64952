// Reads a whitespace-separated text file one record per line, in fixed-size
// blocks, so that a file of any length is streamed in constant memory.
//
// Fields are separated by blanks, tabs, vertical tabs or form feeds; a line
// ends in LF or CR LF, and the last line may lack its line end. Blank lines
// hold no record. A NUL byte or a CR that does not end a line is an error.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

class record_reader {
public:
  // fields_per_record: how many fields every record must have exactly.
  record_reader(std::FILE* stream, const char* file_name, int fields_per_record);
  record_reader(const record_reader&) = delete;
  record_reader& operator=(const record_reader&) = delete;

  // Moves to the next line that holds a record; false at the end of the file.
  bool next_record() {
    if (is_plain_field_byte(*pos_)) {
      fields_read_ = 0;
      record_line_ = next_line_;
      return true;
    }
    return next_record_slow();
  }

  // Copies the next field of the record, terminated, into out and returns its
  // length; a field of capacity bytes or more is reported with too_long_what
  // ("SNP name", "number", ...).
  std::size_t read_field(char* out, std::size_t capacity, const char* too_long_what) {
    // The common case: a field behind plain blanks that ends inside the block.
    char* p = pos_;
    while (*p == ' ' || *p == '\t') ++p;
    char* start = p;
    while (is_plain_field_byte(*p)) ++p;
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (length == 0 || length >= capacity || p == end_ || is_other_field_byte(*p)) {
      return read_field_slow(out, capacity, too_long_what);
    }
    std::memcpy(out, start, length);
    out[length] = '\0';
    pos_ = p;
    ++fields_read_;
    return length;
  }

  // Passes over the next field of the record, however long it is.
  void skip_field();

  // Requires the record's line to end here.
  void end_record() {
    if (*pos_ == '\n') {
      ++pos_;
      ++next_line_;
      return;
    }
    end_record_slow();
  }

  long line_number() const { return record_line_; }
  const char* file_name() const { return file_name_; }

  // Throws a bad-input conversion_error located at the current record.
  [[noreturn]] void fail(const std::string& what) const;

private:
  static constexpr std::size_t block_size = 64 * 1024;

  // Bytes above the blank are field bytes; so are the control bytes other
  // than whitespace and NUL, which the slow paths sort out.
  static bool is_plain_field_byte(char c) { return static_cast<unsigned char>(c) > ' '; }
  static bool is_other_field_byte(char c) {
    return c != '\0' && c != ' ' && (c < '\t' || c > '\r');
  }

  bool next_record_slow();
  std::size_t read_field_slow(char* out, std::size_t capacity, const char* too_long_what);
  void end_record_slow();
  bool refill();
  int peek();
  void skip_blanks();
  bool at_line_end();
  void start_field();
  void consume_line_end();

  std::FILE* stream_;
  const char* file_name_;
  int fields_per_record_;
  int fields_read_ = 0;
  long next_line_ = 1;   // line number of the byte at pos_
  long record_line_ = 0; // line number of the current record
  bool end_of_file_ = false;
  char* pos_;
  char* end_;
  // One byte more than a block, for the NUL that marks the end of the data.
  char block_[block_size + 1];
};
