#include "line_reader.h"

#include <algorithm>
#include <cstring>

#include "conversion_error.h"

namespace {

// The most a line takes in the buffer: a byte-order mark before the first
// one, and CR LF after it.
constexpr std::size_t max_line_bytes = 3 + line_reader::max_line_length + 2;

} // namespace

line_reader::line_reader(byte_source& source, const char* file_name, std::size_t buffer_size)
    : source_(source), file_name_(file_name), buffer_(std::min(buffer_size, max_line_bytes)) {}

void line_reader::fail(const std::string& what) const {
  source_.check_rest();
  throw conversion_error(exit_bad_input, located_message(file_name_, line_number_, what));
}

// Moves the unread bytes to the front and reads more behind them; false when
// nothing more came.
bool line_reader::fill() {
  if (end_of_file_) return false;
  std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  if (end_ == buffer_.size()) {
    if (buffer_.size() >= max_line_bytes) {
      ++line_number_;
      fail_too_long();
    }
    buffer_.resize(std::min(buffer_.size() * 2, max_line_bytes));
  }
  const std::size_t room = buffer_.size() - end_;
  const std::size_t got = source_.read(buffer_.data() + end_, room);
  end_ += got;
  end_of_file_ = got < room;
  return got > 0;
}

bool line_reader::next_line(std::string_view& line) {
  const char* newline;
  while ((newline = static_cast<const char*>(std::memchr(buffer_.data() + pos_, '\n', end_ - pos_))) == nullptr) {
    if (!fill()) break;
  }
  if (newline == nullptr && pos_ == end_) return false;
  const char* start = buffer_.data() + pos_;
  std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - start) : end_ - pos_;
  pos_ += length + (newline != nullptr);
  ++line_number_;
  if (length > 0 && start[length - 1] == '\r') --length;
  line = std::string_view(start, length);
  // A UTF-8 byte-order mark at the very start of the file, as Windows
  // editors write it, is not part of the first line.
  if (line_number_ == 1 && line.substr(0, 3) == "\xef\xbb\xbf") line.remove_prefix(3);
  if (line.size() > max_line_length) fail_too_long();
  if (line.find('\0') != std::string_view::npos) fail("NUL byte in the input");
  if (line.find('\r') != std::string_view::npos) {
    fail("carriage return inside a line (only LF and CR LF line ends are read)");
  }
  return true;
}

void line_reader::fail_too_long() const {
  fail("line is longer than " + std::to_string(max_line_length) + " bytes");
}

void split_fields(std::string_view line, const char* separators, std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    const std::size_t end = line.find_first_of(separators);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return;
    line.remove_prefix(end + 1);
  }
}
