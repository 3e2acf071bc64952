/*
 * Builds error texts from a file name, a line number and input bytes; quoted() and one_line()
 * share one \xNN escape.
 */
#include "conversion_error.h"

std::string located_message(const char* file_name, std::int64_t line_number,
                            const std::string& what) {
  std::string message = file_name;
  if (line_number > 0) message += ":" + std::to_string(line_number);
  return message + ": " + what;
}

conversion_error out_of_memory(const char* file_name, std::int64_t line_number) {
  return conversion_error(exit_io_failure, located_message(file_name, line_number, "out of memory"));
}

namespace {

void append_escaped(std::string& out, unsigned char c) {
  static const char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[c >> 4];
  out += hex[c & 15];
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

} // namespace

std::string quoted(const char* text, std::size_t length) {
  constexpr std::size_t shown = 40;
  std::string out = "'";
  // The limit counts input bytes, not output: 40 escaped ones take 160 characters.
  for (std::size_t i = 0; i < length && i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Escaping the backslash and the quote keeps those in the input distinct from an escape or the
    // closing quote.
    if (!is_control(c) && c < 0x80 && c != '\\' && c != '\'') {
      out += static_cast<char>(c);
    } else {
      append_escaped(out, c);
    }
  }
  out += "'";
  if (length > shown) out += "...";
  return out;
}

std::string one_line(const std::string& message) {
  std::string out;
  for (const char byte : message) {
    const unsigned char c = static_cast<unsigned char>(byte);
    // A backslash passes as it is, so escapes that quoted() wrote are not escaped again.
    if (is_control(c)) {
      append_escaped(out, c);
    } else {
      out += byte;
    }
  }
  return out;
}
