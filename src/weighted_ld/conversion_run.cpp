#include "conversion_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <sys/stat.h>
#endif

#include "conversion_error.h"
#include "gene_weighting.h"
#include "ld_rewrite.h"
#include "output_guard.h"
#include "tables.h"

namespace {

conversion_error file_failure(const char* file_name, const char* what, const char* advice = "") {
  return conversion_error(exit_io_failure, located_message(file_name, 0, std::string(what) + ": " +
                                                                             std::strerror(errno) + advice));
}

// Where a missing input is most likely to be.
constexpr const char* input_advice =
    "; weighted_ld reads its three inputs from the working directory: run it in a folder written by "
    "weighted_ld_prepare, or in one part-* folder of its --split";

std::FILE* open_file(const char* file_name, const char* mode) {
  std::FILE* stream = std::fopen(file_name, mode);
  if (stream == nullptr && *mode == 'r') throw file_failure(file_name, "cannot open", input_advice);
  if (stream == nullptr) throw file_failure(file_name, "cannot create");
  return stream;
}

conversion_error same_file_failure(const char* input) {
  return conversion_error(exit_io_failure, located_message(weighted_ld_file_name, 0,
                                                           std::string("is the same file as ") + input +
                                                               "; nothing written"));
}

// An output that is one of the inputs under another name (a link) would be
// emptied before that input is read; a named pipe would be read by the
// program that holds its write end, and never end. Checked before the output
// is opened, against the inputs as opened.
#ifndef _WIN32
void check_output_is_no_input(std::FILE* const (&inputs)[3], const char* const (&names)[3]) {
  struct stat output;
  if (::stat(weighted_ld_file_name, &output) != 0) return; // no output yet
  for (int i = 0; i < 3; ++i) {
    struct stat input;
    if (::fstat(::fileno(inputs[i]), &input) == 0 && input.st_dev == output.st_dev &&
        input.st_ino == output.st_ino) {
      throw same_file_failure(names[i]);
    }
  }
}
#else
// stat gives no inode numbers on Windows: the paths are compared.
void check_output_is_no_input(std::FILE* const (&)[3], const char* const (&names)[3]) {
  for (const char* input : names) {
    std::error_code unknown; // no output yet, or nothing to compare: not the same file
    if (std::filesystem::equivalent(weighted_ld_file_name, input, unknown)) throw same_file_failure(input);
  }
}
#endif

} // namespace

int run_conversion() {
  // In opening order, which is also the closing order.
  std::FILE* snp_list = nullptr;
  std::FILE* ld_pairs = nullptr;
  std::FILE* gene_list = nullptr;
  std::FILE* weighted_ld = nullptr;
  bool weighted_ld_created = false;
  try {
    snp_list = open_file(snp_list_file_name, "r");
    ld_pairs = open_file(ld_pair_file_name, "r");
    gene_list = open_file(gene_list_file_name, "r");
    check_output_is_no_input({snp_list, ld_pairs, gene_list},
                             {snp_list_file_name, ld_pair_file_name, gene_list_file_name});
    weighted_ld = open_file(weighted_ld_file_name, "w");
    weighted_ld_created = true;
    guard_output(weighted_ld, weighted_ld_file_name);

    load_snp_table(snp_list, snp_list_file_name);
    load_gene_table(gene_list, gene_list_file_name);
    assign_gene_weights();
    rewrite_ld_pairs(ld_pairs, ld_pair_file_name, weighted_ld, weighted_ld_file_name);

    for (std::FILE** input : {&snp_list, &ld_pairs, &gene_list}) {
      std::fclose(*input);
      *input = nullptr;
    }
    const int closed = std::fclose(weighted_ld);
    weighted_ld = nullptr;
    if (closed != 0) throw file_failure(weighted_ld_file_name, "cannot close");
    release_output();
    return exit_ok;
  } catch (const conversion_error& error) {
    std::fprintf(stderr, "weighted_ld: %s\n", error.what());
    for (std::FILE* stream : {snp_list, ld_pairs, gene_list, weighted_ld}) {
      if (stream != nullptr) std::fclose(stream);
    }
    if (weighted_ld_created) discard_output(weighted_ld_file_name);
    return error.status();
  }
}
