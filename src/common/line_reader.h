// Reads a text file line by line, for the annotation formats whose lines
// have a varying number of fields. Holds one line at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_reader.h"

class line_reader {
public:
  // buffer_size: how much is read at a time (more for a long line).
  line_reader(byte_source& source, const char* file_name, std::size_t buffer_size = 64 * 1024);

  // The next line without its LF or CR LF, valid until the next call;
  // false at the end of the file. A UTF-8 byte-order mark at the start of
  // the file is skipped. A line longer than max_line_length, a NUL byte and
  // a CR that does not end the line are errors.
  bool next_line(std::string_view& line);

  // Throws a bad-input conversion_error located at the current line.
  [[noreturn]] void fail(const std::string& what) const;
  // The number of the line last read.
  std::int64_t line_number() const { return line_number_; }

  // The bytes read beyond the last line, for a caller that takes whole
  // lines from them itself, and then skips them: bytes of lines that
  // next_line would give as they are (LF-ended, with no CR or NUL, no
  // longer than max_line_length), after the first line (whose byte-order
  // mark next_line removes). The view lasts until the next call of
  // next_line.
  std::string_view ahead() const { return {buffer_.data() + pos_, end_ - pos_}; }
  void skip(std::size_t bytes, std::int64_t lines) {
    pos_ += bytes;
    line_number_ += lines;
  }

  // Without the line end.
  static constexpr std::size_t max_line_length = 1 << 20;

private:
  bool fill();
  [[noreturn]] void fail_too_long() const;

  byte_source& source_;
  const char* file_name_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool end_of_file_ = false;
  std::int64_t line_number_ = 0;
};

// The fields of line between the separators (any byte of separators), empty
// fields included.
void split_fields(std::string_view line, const char* separators, std::vector<std::string_view>& fields);
