// The three output files, written under temporary names in the output
// directory and renamed into place only when all of them are complete, so
// that a failure leaves the files of an earlier run untouched.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class output_set {
public:
  explicit output_set(const std::string& directory);
  // Removes the temporary files unless commit() has run.
  ~output_set();
  output_set(const output_set&) = delete;
  output_set& operator=(const output_set&) = delete;

  // Creates the temporary file for file_name and returns its stream; the
  // set closes it. Throws an I/O conversion_error.
  std::FILE* create(const char* file_name);
  // The path of file_name in the output directory, for messages.
  std::string path_of(const char* file_name) const;
  // Closes every file and renames each one into place.
  void commit();

private:
  struct pending {
    std::string final_path;
    std::string temporary_path;
    std::FILE* stream;
  };
  std::string directory_;
  std::vector<pending> files_;
  bool committed_ = false;
};
