// Buffers output in a fixed block and writes it out whole blocks at a time.
// The block is static storage; only one writer may exist at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

class block_writer {
public:
  block_writer(std::FILE* stream, const char* file_name);
  ~block_writer();
  block_writer(const block_writer&) = delete;
  block_writer& operator=(const block_writer&) = delete;

  // Room for at least n bytes (n up to block_size); fill it, then commit.
  char* reserve(std::size_t n) {
    if (static_cast<std::size_t>(block_end_ - next_) < n) flush();
    return next_;
  }
  void commit(char* end) { next_ = end; }

  // Copies text of any length.
  void write(std::string_view text);

  // Hands everything buffered to the stream and flushes it; throws a
  // conversion_error when the stream fails.
  void flush();

  static constexpr std::size_t block_size = 256 * 1024;

private:
  std::FILE* stream_;
  const char* file_name_;
  char* block_; // static storage: one writer writes at a time
  char* block_end_;
  char* next_; // where the next byte goes
};
