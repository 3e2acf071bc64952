/*
 * Supplies the tests with scratch streams, files and directories, and runs programs through the
 * shell. Streams come from tmpfile, so closing them through stream_ptr also deletes the file.
 * run_in sends both outputs to files in the given directory and reads them back with read_file.
 * Only weighted_ld_program puts the checker in front; the reference program runs bare.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

stream_ptr text_stream(const std::string& text) {
  stream_ptr stream = empty_stream();
  std::fwrite(text.data(), 1, text.size(), stream.get());
  // Besides going back to the start, this is the repositioning that C requires between writing and
  // reading one stream.
  std::rewind(stream.get());
  return stream;
}

stream_ptr empty_stream() {
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) throw std::runtime_error("tmpfile failed");
  return stream_ptr(stream);
}

std::string stream_text(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, stream)) > 0) text.append(block, got);
  return text;
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as "", without an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

temp_dir::temp_dir() {
  std::random_device seed;
  path_ = std::filesystem::temp_directory_path() /
          ("weighted_ld_test_" + std::to_string(::getpid()) + "_" + std::to_string(seed()));
  std::filesystem::create_directories(path_);
}

temp_dir::~temp_dir() {
  // With an error_code, remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

run_result run_in(const std::filesystem::path& dir, const std::string& command) {
  const std::string errors = (dir / ".stderr").string();
  const std::string output = (dir / ".stdout").string();
  // The newline before the brace ends the command even when it closes with a comment. Input from
  // /dev/null keeps a program from waiting on the terminal.
  const std::string line = "cd '" + dir.string() + "' && { " + command + "\n} >'" + output +
                           "' 2>'" + errors + "' </dev/null";
  const int raw = std::system(line.c_str());
  run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(errors), read_file(output)};
  std::filesystem::remove(errors);
  std::filesystem::remove(output);
  return result;
}

std::string program_checker() {
  const char* checker = std::getenv("WEIGHTED_LD_UNDER");
  return checker != nullptr ? checker : "";
}
std::string under_checker(const std::string& program) {
  const std::string checker = program_checker();
  return (checker.empty() ? "" : checker + " ") + program;
}

std::string weighted_ld_program() { return under_checker(WEIGHTED_LD_PROGRAM); }
std::string reference_program() { return REFERENCE_PROGRAM; }
