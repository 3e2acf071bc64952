// An input file read through zlib, so that a gzip-compressed file and a
// plain one read alike, in constant memory.
#pragma once

#include <string>

#include <zlib.h>

#include "record_reader.h"

class input_file : public byte_source {
public:
  // Throws an I/O conversion_error when the file cannot be opened.
  explicit input_file(const std::string& path);
  ~input_file();
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  std::size_t read(char* buffer, std::size_t size) override;
  const char* name() const { return path_.c_str(); }

private:
  [[noreturn]] void broken_data() const;

  std::string path_;
  gzFile file_;
};
