/*
 * Holds a file open in binary mode for the life of the object and hands out its bytes in blocks,
 * turning a failed open or read into a conversion_error.
 */
#include "text_file.h"

#include <cerrno>
#include <cstring>

#include "conversion_error.h"

text_file::text_file(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "rb")) {
  if (file_ == nullptr) {
    throw conversion_error(exit_io_failure,
                           located_message(path_.c_str(), 0, std::string("cannot open: ") + std::strerror(errno)));
  }
}

text_file::~text_file() { std::fclose(file_); }

std::size_t text_file::read(char* buffer, std::size_t size) {
  const std::size_t got = std::fread(buffer, 1, size, file_);
  // A short count may only be the end of the file, where 0 comes back in the end; ferror tells a
  // failure apart.
  if (got < size && std::ferror(file_)) {
    throw conversion_error(exit_io_failure,
                           located_message(path_.c_str(), 0, std::string("cannot read: ") + std::strerror(errno)));
  }
  return got;
}
