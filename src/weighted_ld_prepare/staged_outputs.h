// Every file a run writes (the set, the --split parts, the node table), from
// its temporary name to the one commit that puts them all in place, or to
// the rollback that leaves the earlier files as they were.
//
// The new files are written in folders of the run's own, made with a name
// no other run has (.weighted_ld_prepare.XXXXXX, beside each file's place),
// never through a link planted there. A terminating signal at any moment
// leaves either the whole earlier state or the whole new one, and prints one
// line that says which. One instance at a time: the signal handlers are
// the process's.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <system_error>
#include <vector>

struct signal_removal;

class staged_outputs {
public:
  // Installs the handlers of every terminating signal that can be caught
  // (see terminating_signals.h): from here on a signal removes what the run
  // made, prints "weighted_ld_prepare: interrupted by SIGNAME; no file
  // written" and ends the process by that signal. After the commit, the
  // line ends "; the new files were complete and are kept".
  staged_outputs();
  // Unless commit() has run: removes every file and folder made for the
  // run, the missing parents made for the files' places too.
  ~staged_outputs();
  staged_outputs(const staged_outputs&) = delete;
  staged_outputs& operator=(const staged_outputs&) = delete;

  // A new file that commit() puts at path, replacing a file there. Throws an
  // I/O conversion_error that names path.
  std::FILE* create(const std::string& path);
  // A new, empty folder that commit() puts where place() says, in directory
  // (which must not hold anything by that name then); name tells it apart
  // from the run's other folders. Returns its temporary path.
  std::string create_folder(const std::string& directory, const std::string& name);
  // A new file in a folder from create_folder(); messages name it path.
  std::FILE* create_in(const std::string& folder, const char* name, const std::string& path);
  void place(const std::string& folder, const std::string& path);
  // Closes a file once it is written; throws when it was not written whole.
  void close(std::FILE* stream);
  // commit() also removes the file at path, if there is one: a file made
  // from the files being replaced.
  void remove_on_commit(const std::string& path);

  // Closes the files still open; waits until no other run commits into
  // the directories the files go to (commit_lock.h) and holds them; then,
  // with every signal held, puts each new file in its place with one rename
  // over the earlier one (kept as a second link meanwhile), so that no name
  // is ever missing, removes what remove_on_commit() named and deletes the
  // earlier files. When a step fails, the steps done are taken back and an
  // I/O conversion_error thrown: the earlier files are as they were.
  // Returns the paths removed by remove_on_commit().
  std::vector<std::string> commit();

private:
  struct made { // a file or folder that a rollback or a signal removes
    std::string path;
    signal_removal* removal;
  };
  struct move {
    std::string temporary_path;
    std::string final_path;
    bool folder;
  };
  struct open_file {
    std::FILE* stream;
    std::string path; // for messages
  };
  struct step { // what commit() did for one path, taken back after a failure
    std::string final_path;
    std::string aside_path;     // where the earlier file went, or ""
    std::string temporary_path; // where the new one came from, or ""
    bool linked;                // aside_path is a second link: the earlier file stayed in place
  };

  void make_directories(const std::string& directory);
  std::string staging_folder(const std::string& directory, const std::string& path);
  std::FILE* create_file(const std::string& temporary_path, const std::string& path);
  std::string put_in_place(const move& m, std::vector<step>& done);
  std::string aside_path_of(const step& s);
  std::error_code move_aside(step& s);
  std::error_code keep_earlier(step& s);
  std::string take_back(const std::vector<step>& done);
  void remove_made();

  std::vector<made> made_;                         // in the order made
  std::map<std::string, std::string> staging_;     // directory -> the run's folder in it
  std::map<std::string, std::string> aside_;       // directory -> where its earlier files wait
  std::vector<open_file> open_;
  std::vector<move> moves_;
  std::vector<std::string> removals_;
  bool committed_ = false;
};
