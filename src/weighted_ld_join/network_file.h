// The joined network's file: plain text, or gzip or zstd as its name ends
// (.gz, .zst), written under a temporary name beside it and renamed into
// place once whole, so that a failure or a signal never leaves a partial
// network under the name.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class network_compression { none, gzip, zstd };

// By the file's ending: .gz gzip, .zst zstd, anything else plain text.
network_compression compression_of(const std::string& path);

class network_encoder; // the compressed stream, when there is one

class network_file {
public:
  // Makes the temporary file (in path's folder, which must exist) and
  // installs the handlers of the terminating signals, which remove it,
  // print "weighted_ld_join: interrupted by SIGNAME; no file written" and
  // end the process by that signal. Throws an I/O conversion_error that
  // names path; a build without libzstd refuses a .zst name (bad input).
  explicit network_file(const std::string& path);
  // Removes the temporary file unless commit() has renamed it.
  ~network_file();
  network_file(const network_file&) = delete;
  network_file& operator=(const network_file&) = delete;

  void write(std::string_view text) {
    if (text.size() > buffer_.size() - used_ || text.size() >= direct_size) return write_large(text);
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // Room for n bytes (n at most buffer_size), to fill and then hand to
  // advance with the end of what was written there.
  char* reserve(std::size_t n) {
    if (n > buffer_.size() - used_) flush(false);
    return buffer_.data() + used_;
  }
  void advance(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  static constexpr std::size_t buffer_size = 256 * 1024;

  // Ends the compressed stream, closes the file and renames it to path.
  void commit();

private:
  // Text of this size or more goes to the file as it is, without a copy
  // into the buffer.
  static constexpr std::size_t direct_size = 16 * 1024;

  // Hands the bytes to the file, through the encoder; with last, ends the
  // compressed stream.
  void hand(const char* data, std::size_t size, bool last);
  // Hands the buffer to the file.
  void flush(bool last);
  void write_large(std::string_view text);
  [[noreturn]] void fail(const char* what, int error) const;

  std::string path_;
  std::string temporary_path_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<network_encoder> encoder_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool committed_ = false;
};
