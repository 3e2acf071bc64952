// The three output files, written under temporary names in the output
// directory and renamed into place only when all of them are complete, so
// that a failure or a signal leaves the files of an earlier run untouched.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct signal_removal;

class output_set {
public:
  // Makes the directory, with its missing parents; a failed run removes
  // what it made. Throws an I/O conversion_error.
  explicit output_set(const std::string& directory);
  // Removes the temporary files and the directories made, unless commit()
  // has run.
  ~output_set();
  output_set(const output_set&) = delete;
  output_set& operator=(const output_set&) = delete;

  // Creates the temporary file for file_name and returns its stream; the
  // set closes it. Throws an I/O conversion_error.
  std::FILE* create(const char* file_name);
  // The path of file_name in the output directory, for messages.
  std::string path_of(const char* file_name) const;
  // Closes every file and renames each one into place. When a rename fails,
  // the files already renamed are taken back and the earlier ones restored,
  // so the directory holds either the whole earlier set or the whole new one.
  void commit();

private:
  struct pending {
    std::string final_path;
    std::string temporary_path;
    std::FILE* stream;
    signal_removal* removal;
  };
  struct made_directory {
    std::string path;
    signal_removal* removal;
  };
  void make_directories();
  void forget_directories();
  void replace_all();

  std::string directory_;
  std::vector<made_directory> made_;
  std::vector<pending> files_;
  bool committed_ = false;
};
