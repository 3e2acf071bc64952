// An input file, plain or compressed (gzip, or zstd where the build has
// libzstd), told by its first bytes and read alike, in constant memory.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "compressed_input.h"
#include "record_reader.h"

// What the file is given as, for the advice when it is another file.
enum class input_role { any, snp_list, ld_table, annotation };

class input_file : public byte_source {
public:
  // Throws an I/O conversion_error when the file cannot be opened; when
  // there is no such file but path with the ending of the role's files
  // (.bim, .ld, ...) is one, the message names that file.
  explicit input_file(const std::string& path, input_role role = input_role::any);
  // Reads file, an open stream, which it then closes; name is for messages.
  input_file(std::FILE* file, const std::string& name, input_role role);
  ~input_file();
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  // Throws a bad-input conversion_error for broken compressed data, for
  // PLINK's binary genotype file, and for data compressed in a way that is
  // not read (xz, bzip2, ..., or twice).
  std::size_t read(char* buffer, std::size_t size) override;
  // Decompresses up to check_rest_limit bytes more, so that broken data
  // found that close (a gzip member's or zstd frame's checksum) is reported
  // as such.
  void check_rest() override;
  static constexpr std::size_t check_rest_limit = 1 << 20;
  const char* name() const { return path_.c_str(); }

private:
  std::size_t read_data(char* buffer, std::size_t size);
  void refuse_unread_formats(const char* start, std::size_t size) const;

  std::string path_;
  input_role role_;
  std::FILE* file_;
  stored_bytes stored_;
  std::unique_ptr<decoder> decoder_;
  compression compression_ = compression::none;
  bool started_ = false;
  bool ended_ = false;
};
