#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "conversion_error.h"

namespace {

std::FILE* open_input(const std::string& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw conversion_error(exit_io_failure,
                           located_message(path.c_str(), 0, std::string("cannot open: ") +
                                                                std::strerror(errno != 0 ? errno : ENOMEM)));
  }
  return file;
}

const char* what_to_give(input_role role) {
  switch (role) {
  case input_role::snp_list:
    return "; --bim takes the .bim beside it, the text list of the variants (or PLINK 2's .pvar)";
  case input_role::ld_table:
    return "; --ld takes the table that PLINK's --r2 or --r writes (.ld or .ld.gz), or PLINK 2's "
           "--r2-unphased and its kin (.vcor)";
  case input_role::annotation:
    return "; --genes takes a gene annotation: a GTF, or a BED text file of gene positions";
  case input_role::any:
    break;
  }
  return ", not a text file";
}

} // namespace

input_file::input_file(const std::string& path, input_role role)
    : path_(path), role_(role), file_(open_input(path)), stored_(file_, path) {}

input_file::~input_file() { std::fclose(file_); }

std::size_t input_file::read_data(char* buffer, std::size_t size) {
  if (!started_) {
    started_ = true;
    const compression kind = compression_of(stored_.data(), stored_.peek(4));
    if (kind != compression::none) decoder_ = make_decoder(kind, path_);
  }
  const std::size_t got = decoder_ != nullptr ? decoder_->decode(stored_, buffer, size) : stored_.read(buffer, size);
  ended_ = got < size;
  return got;
}

// PLINK's .bed starts with the bytes 0x6c 0x1b (then 0x01 when SNP-major).
void input_file::refuse_binary_genotypes(const char* start, std::size_t size) const {
  if (size >= 2 && start[0] == 0x6c && start[1] == 0x1b) {
    throw conversion_error(exit_bad_input, located_message(name(), 0,
                                                           std::string("this is PLINK's binary genotype file (.bed)") +
                                                               what_to_give(role_)));
  }
}

std::size_t input_file::read(char* buffer, std::size_t size) {
  const bool first = !started_;
  const std::size_t got = read_data(buffer, size);
  if (first) refuse_binary_genotypes(buffer, got);
  return got;
}

void input_file::check_rest() {
  if (decoder_ == nullptr || ended_) return;
  std::vector<char> rest(64 * 1024);
  while (!ended_) read_data(rest.data(), rest.size());
}
