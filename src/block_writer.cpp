/*
 * Writes the used bytes out and flushes the stream, so a failure surfaces here as an error.
 */
#include "block_writer.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "conversion_error.h"

void block_writer::flush() {
  const std::size_t written = std::fwrite(block_, 1, used_, stream_);
  if (written != used_ || std::fflush(stream_) != 0) {
    throw conversion_error(exit_io_failure,
                           located_message(file_name_, 0, std::string("cannot write: ") +
                                                              std::strerror(errno)));
  }
  // Not reached after a failure, which leaves used_ as it was.
  used_ = 0;
}
