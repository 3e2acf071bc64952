// An input file, plain or compressed (gzip, or zstd where the build has
// libzstd), told by its first bytes and read alike, in constant memory.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "compressed_input.h"
#include "record_reader.h"

// What the file is given as, for the advice when it is a binary file.
enum class input_role { any, snp_list, ld_table, annotation };

class input_file : public byte_source {
public:
  // Throws an I/O conversion_error when the file cannot be opened.
  explicit input_file(const std::string& path, input_role role = input_role::any);
  ~input_file();
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  // Throws a bad-input conversion_error for broken compressed data and for
  // PLINK's binary genotype file.
  std::size_t read(char* buffer, std::size_t size) override;
  // Decompresses the rest, so that broken data is reported as such.
  void check_rest() override;
  const char* name() const { return path_.c_str(); }

private:
  std::size_t read_data(char* buffer, std::size_t size);
  void refuse_binary_genotypes(const char* start, std::size_t size) const;

  std::string path_;
  input_role role_;
  std::FILE* file_;
  stored_bytes stored_;
  std::unique_ptr<decoder> decoder_;
  bool started_ = false;
  bool ended_ = false;
};
