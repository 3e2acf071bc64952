/*
 * Builds the text of error messages, with the file in front and input bytes made printable.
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

std::string quoted(const char* text, std::size_t length) {
  constexpr std::size_t shown = 40;
  std::string out = "'";
  for (std::size_t i = 0; i < length && i < shown; ++i) {
    // Unsigned, so that bytes from 0x80 on index hex within 0 to 15; 0xc3 gives \xc3.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  out += "'";
  // The limit counts input bytes, so 40 escaped ones still show in full.
  if (length > shown) out += "...";
  return out;
}
