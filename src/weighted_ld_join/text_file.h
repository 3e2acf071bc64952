// A file of a set, read through line_reader.
#pragma once

#include <cstdio>
#include <string>

#include "record_reader.h"

class text_file final : public byte_source {
public:
  // Throws an I/O conversion_error that names path when it cannot be opened.
  explicit text_file(const std::string& path);
  ~text_file();
  text_file(const text_file&) = delete;
  text_file& operator=(const text_file&) = delete;

  // Throws an I/O conversion_error when the file cannot be read.
  std::size_t read(char* buffer, std::size_t size) override;
  const char* name() const { return path_.c_str(); }

private:
  std::string path_;
  std::FILE* file_;
};
