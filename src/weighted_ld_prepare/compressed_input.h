// Compressed input, told by its first bytes: gzip through zlib, zstd through
// libzstd (when the build has it). A decoder reads a whole sequence of gzip
// members or zstd frames, as concatenated files give, and refuses anything
// else after them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A file's bytes as stored, read in blocks, for a decoder to take from.
class stored_bytes {
public:
  stored_bytes(std::FILE* file, const std::string& name);

  // Makes at least count bytes readable when the file holds that many more;
  // returns how many are.
  std::size_t peek(std::size_t count);
  const unsigned char* data() const { return buffer_.data() + pos_; }
  std::size_t available() const { return end_ - pos_; }
  void consume(std::size_t count) { pos_ += count; }
  // Up to size bytes, those already read first; fewer only at the end.
  std::size_t read(char* buffer, std::size_t size);

  const std::string& name() const { return name_; }
  // Throws a bad-input conversion_error: "NAME: what".
  [[noreturn]] void fail(const std::string& what) const;

private:
  std::size_t read_file(unsigned char* buffer, std::size_t size);

  std::FILE* file_;
  std::string name_;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

enum class compression { none, gzip, zstd };

// Of a file that starts with these bytes.
compression compression_of(const unsigned char* start, std::size_t size);

class decoder {
public:
  virtual ~decoder() = default;
  // Fills out with up to size decoded bytes; fewer only at the end of the
  // data. Throws a bad-input conversion_error on broken data.
  virtual std::size_t decode(stored_bytes& in, char* out, std::size_t size) = 0;
};

// The decoder of kind (not none). A build without libzstd throws, for zstd,
// an error that says to decompress the file first.
std::unique_ptr<decoder> make_decoder(compression kind, const std::string& name);
