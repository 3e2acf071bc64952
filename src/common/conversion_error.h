// The one error type of the program: a message for stderr and an exit status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

enum exit_status : int {
  exit_ok = 0,
  exit_bad_input = 1,  // an input file breaks its format or a limit
  exit_io_failure = 2, // a file could not be opened, read, written or closed
};

class conversion_error : public std::runtime_error {
public:
  conversion_error(exit_status status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  exit_status status() const { return status_; }

private:
  exit_status status_;
};

// "file: what" or "file:line: what".
std::string located_message(const char* file_name, std::int64_t line_number,
                            const std::string& what);

// The error for memory that ran out while file_name was read at
// line_number (0: at no line): an I/O failure, as the system refused it.
conversion_error out_of_memory(const char* file_name, std::int64_t line_number);

// Input text quoted for a one-line message: non-printable bytes escaped,
// long text shortened.
std::string quoted(const char* text, std::size_t length);

// A message as one line for stderr: each control byte (a line end, ESC, ...)
// written as \xNN, as quoted() writes it, so that a path or a name that
// holds one neither splits the line nor acts on the terminal; every other
// byte as it is, so that a path reads as it is written.
std::string one_line(const std::string& message);
