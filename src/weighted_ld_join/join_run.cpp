/*
 * Runs the join and turns a conversion_error or a lack of memory into a message and an exit
 * status. The output is first compared with the files to be read; then a network_file is created,
 * the parts are added in the order set_folders gives, and the result is committed. An exception
 * while parts are added destroys the network_file, which removes its temporary file.
 */
#include "join_run.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "conversion_error.h"
#include "network_file.h"
#include "part_join.h"
#include "set_parts.h"

namespace fs = std::filesystem;

namespace {

void join(const join_options& options) {
  const std::vector<std::string> folders = set_folders(options.folder);
  for (const std::string& folder : folders) {
    for (const std::string& file : set_files(folder)) {
      std::error_code unknown;
      // An output that does not exist yet gives false rather than an exception, so it passes.
      if (fs::equivalent(options.output, file, unknown)) {
        throw conversion_error(exit_io_failure,
                               located_message(options.output.c_str(), 0,
                                               "is the same file as " + file + ", which the join reads; nothing written"));
      }
    }
  }
  network_file network(options.output);
  for (const std::string& folder : folders) join_part(folder, network);
  network.commit();
}

} // namespace

int run_join(const join_options& options) {
  try {
    join(options);
    return exit_ok;
  } catch (const conversion_error& error) {
    std::fprintf(stderr, "weighted_ld_join: %s\n", one_line(error.what()).c_str());
    return error.status();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "weighted_ld_join: out of memory\n");
    return exit_io_failure;
  }
}
