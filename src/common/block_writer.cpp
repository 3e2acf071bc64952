/*
 * Collects output in one static block, passed to the stream when reserve lacks room or flush is
 * called. The destructor only releases the block, so flush must come before it or the last bytes
 * are lost.
 */
#include "block_writer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "conversion_error.h"

namespace {

char output_block[block_writer::block_size];
bool output_block_in_use = false;

} // namespace

block_writer::block_writer(std::FILE* stream, const char* file_name)
    : stream_(stream), file_name_(file_name), block_(output_block), block_end_(output_block + block_size),
      next_(output_block) {
  // Thrown before the flag is set, and no destructor runs then, so the first writer keeps its
  // claim.
  if (output_block_in_use) throw std::logic_error("a second block_writer while one is writing");
  output_block_in_use = true;
}

block_writer::~block_writer() { output_block_in_use = false; }

void block_writer::flush() {
  const auto used = static_cast<std::size_t>(next_ - block_);
  if (std::fwrite(block_, 1, used, stream_) != used || std::fflush(stream_) != 0) {
    throw conversion_error(exit_io_failure,
                           located_message(file_name_, 0, std::string("cannot write: ") +
                                                              std::strerror(errno)));
  }
  next_ = block_;
}

void block_writer::write(std::string_view text) {
  while (!text.empty()) {
    // reserve can give no more than a block: 600 KiB goes in as 256, 256 and 88.
    const std::size_t n = text.size() < block_size ? text.size() : block_size;
    char* p = reserve(n);
    std::memcpy(p, text.data(), n);
    commit(p + n);
    text.remove_prefix(n);
  }
}
