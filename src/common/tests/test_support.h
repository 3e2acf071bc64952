// Helpers shared by the tests: in-memory streams, temporary directories,
// running the built program.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "conversion_error.h"

struct stream_closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using stream_ptr = std::unique_ptr<std::FILE, stream_closer>;

// A stream that reads back text.
stream_ptr text_stream(const std::string& text);
// An empty stream to write to; stream_text reads back what was written.
stream_ptr empty_stream();
std::string stream_text(std::FILE* stream);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// The message of the conversion_error that f throws, or "" when it throws none.
template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const conversion_error& error) {
    return error.what();
  }
  return "";
}

// A fresh directory, removed with everything in it at the end of its scope.
class temp_dir {
public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

struct run_result {
  int status;
  std::string errors; // what the program wrote on stderr
  std::string output; // what it wrote on stdout
};

// Runs a shell command in dir and collects its exit status and output.
run_result run_in(const std::filesystem::path& dir, const std::string& command);

// The checker that the built programs run under (WEIGHTED_LD_UNDER, such as
// "valgrind -q --error-exitcode=99"), or "" when they run as they are.
std::string program_checker();
// program as shell words, under the checker when there is one.
std::string under_checker(const std::string& program);

// The built programs under test, as shell words.
std::string weighted_ld_program();
std::string reference_program();
