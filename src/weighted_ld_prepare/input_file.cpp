#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "conversion_error.h"

input_file::input_file(const std::string& path) : path_(path) {
  errno = 0;
  file_ = gzopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    throw conversion_error(exit_io_failure,
                           located_message(name(), 0, std::string("cannot open: ") +
                                                          std::strerror(errno != 0 ? errno : ENOMEM)));
  }
  gzbuffer(file_, 128 * 1024);
}

input_file::~input_file() { gzclose(file_); }

void input_file::broken_data() const {
  int code = 0;
  std::string message = gzerror(file_, &code);
  // zlib's message starts with the file's name.
  if (message.compare(0, path_.size() + 2, path_ + ": ") == 0) message.erase(0, path_.size() + 2);
  throw conversion_error(exit_bad_input, located_message(name(), 0, "broken gzip data: " + message));
}

std::size_t input_file::read(char* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const unsigned want = static_cast<unsigned>(std::min<std::size_t>(size - total, INT_MAX / 2));
    errno = 0;
    const int got = gzread(file_, buffer + total, want);
    if (got < 0) {
      int code = 0;
      gzerror(file_, &code);
      // A system error is an I/O failure; broken compressed data is bad input.
      if (code == Z_ERRNO) {
        throw conversion_error(exit_io_failure,
                               located_message(name(), 0, std::string("cannot read: ") + std::strerror(errno)));
      }
      broken_data();
    }
    if (got == 0) {
      int code = 0;
      gzerror(file_, &code);
      if (code != Z_OK) broken_data();
      break;
    }
    total += static_cast<std::size_t>(got);
  }
  return total;
}
