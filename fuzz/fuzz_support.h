// What the fuzz targets share: in-memory streams over the fuzz input, and
// the two properties every run must have.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conversion_error.h"

// A read-only stream over text (which must outlive it).
inline std::FILE* memory_stream(const char* text, std::size_t size) {
  std::FILE* stream = fmemopen(const_cast<char*>(text), size, "r");
  if (stream == nullptr) std::abort();
  return stream;
}
inline std::FILE* memory_stream(const std::string& text) { return memory_stream(text.data(), text.size()); }

// The reference model's view of an input: the program skips a UTF-8
// byte-order mark at the very start, a plain formatted reading does not.
inline std::FILE* reference_stream(const std::string& text) {
  const std::size_t mark = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
  return memory_stream(text.data() + mark, text.size() - mark);
}

// A stream that collects what is written to it; read it after closing.
struct output_stream {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  std::string close() {
    std::fclose(stream);
    std::string result(text, size);
    std::free(text);
    return result;
  }
};

// A rejected input must be told with a line number inside the input:
// "file:N: ..." with 1 <= N <= the number of lines.
inline void check_error_line(const conversion_error& error, const char* file_name,
                             const std::string& text) {
  const std::string message = error.what();
  const std::string prefix = std::string(file_name) + ":";
  if (error.status() != exit_bad_input || message.compare(0, prefix.size(), prefix) != 0) {
    std::fprintf(stderr, "unexpected error: %s\n", message.c_str());
    std::abort();
  }
  const long line = std::strtol(message.c_str() + prefix.size(), nullptr, 10);
  long lines = 1;
  for (char c : text) lines += c == '\n';
  if (line < 1 || line > lines) {
    std::fprintf(stderr, "line number outside the input (%ld lines): %s\n", lines, message.c_str());
    std::abort();
  }
}

// Runs load (a table loader) over text; a rejection must name a line inside
// text. True when the text was accepted.
template <class Load>
bool accepted(const std::string& text, const char* file_name, Load load) {
  std::FILE* stream = memory_stream(text);
  try {
    load(stream, file_name);
  } catch (const conversion_error& error) {
    std::fclose(stream);
    check_error_line(error, file_name, text);
    return false;
  }
  std::fclose(stream);
  return true;
}

inline void check_same(const std::string& actual, const std::string& expected) {
  if (actual != expected) {
    std::fprintf(stderr, "differs from the reference model\n--- program:\n%s\n--- reference:\n%s\n",
                 actual.c_str(), expected.c_str());
    std::abort();
  }
}
