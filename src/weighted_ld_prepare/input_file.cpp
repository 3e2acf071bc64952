/*
 * Opens an input file and hands out its bytes, decompressed when they are stored as gzip or zstd.
 * The first read settles the format: read_data looks at the leading bytes and makes a decoder if
 * one is needed, then read passes what came out to refuse_unread_formats, which throws with advice
 * that fits the file's role. Later reads go straight to the decoder or the stored bytes. After the
 * caller has stopped reading, check_rest can decode a bounded stretch more, so that damage there
 * still raises an error.
 */
#include "input_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "conversion_error.h"

namespace {

// The endings of the files a role takes, which a PLINK fileset's prefix
// lacks.
std::vector<const char*> endings_of(input_role role) {
  switch (role) {
  case input_role::snp_list:
    return {".bim", ".pvar"};
  case input_role::ld_table:
    return {".ld", ".ld.gz", ".vcor", ".vcor.zst"};
  case input_role::annotation:
  case input_role::any:
    break;
  }
  return {};
}

// "; PREFIX.bim exists: ..." for a path that is a fileset's prefix.
std::string file_of_prefix(const std::string& path, input_role role) {
  for (const char* ending : endings_of(role)) {
    // With an error_code a file system error counts as "not there" instead of throwing, so the
    // message about the failed open still gets out.
    std::error_code unknown;
    if (std::filesystem::is_regular_file(path + ending, unknown)) {
      return "; " + path + ending + " exists: give the file itself, not the fileset's prefix";
    }
  }
  return "";
}

std::FILE* open_input(const std::string& path, input_role role) {
  // fopen need not set errno on failure, so a value left by an earlier call must not pass for its
  // error.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    const int error = errno != 0 ? errno : ENOMEM;
    throw conversion_error(exit_io_failure,
                           located_message(path.c_str(), 0, std::string("cannot open: ") + std::strerror(error) +
                                                                (error == ENOENT ? file_of_prefix(path, role) : "")));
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

bool starts_with(const char* start, std::size_t size, const char* magic, std::size_t magic_size) {
  return size >= magic_size && std::memcmp(start, magic, magic_size) == 0;
}

// A compression that is not read: its name and the command that undoes it.
struct unread_compression {
  const char* name;
  const char* command;
};

// Of data that starts with these bytes, or nullptr.
const unread_compression* unread_compression_of(const char* start, std::size_t size) {
  // Static, since the caller gets a pointer to one of these.
  static const unread_compression xz{"xz", "xz -d"}, bzip2{"bzip2", "bzip2 -d"}, lz4{"lz4", "lz4 -d"},
      zip{"zip", "unzip"}, seven_zip{"7z", "7z x"};
  // bzip2: "BZh", the block size, then a block's or the stream end's magic.
  if (size >= 10 && starts_with(start, size, "BZh", 3) && start[3] >= '1' && start[3] <= '9' &&
      (std::memcmp(start + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
       std::memcmp(start + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0)) {
    return &bzip2;
  }
  // The literal is split because \xfd7 would be read as one hexadecimal escape, and the size is
  // passed along because this magic ends in a NUL.
  if (starts_with(start, size, "\xfd" "7zXZ\0", 6)) return &xz;
  if (starts_with(start, size, "\x04\x22\x4d\x18", 4)) return &lz4;
  if (starts_with(start, size, "PK\x03\x04", 4)) return &zip;
  if (starts_with(start, size, "7z\xbc\xaf\x27\x1c", 6)) return &seven_zip;
  return nullptr;
}

// Anything but gzip is called zstd, so both functions need a kind other than none.
const char* name_of(compression kind) { return kind == compression::gzip ? "gzip" : "zstd"; }
const char* command_of(compression kind) { return kind == compression::gzip ? "gzip -d" : "zstd -d"; }

} // namespace

input_file::input_file(const std::string& path, input_role role)
    : input_file(open_input(path, role), path, role) {}

// stored_ is built from file_, so file_ must stay declared before it in the class: members are set
// in that order.
input_file::input_file(std::FILE* file, const std::string& name, input_role role)
    : path_(name), role_(role), file_(file), stored_(file_, name) {}

// Runs before the members are destroyed, so their destructors must not use the stream.
input_file::~input_file() { std::fclose(file_); }

std::size_t input_file::read_data(char* buffer, std::size_t size) {
  if (!started_) {
    started_ = true;
    // Peeking leaves the bytes in place, so the decoder or the plain read still starts at the
    // first one.
    compression_ = compression_of(stored_.data(), stored_.peek(4));
    if (compression_ != compression::none) decoder_ = make_decoder(compression_, path_);
  }
  const std::size_t got = decoder_ != nullptr ? decoder_->decode(stored_, buffer, size) : stored_.read(buffer, size);
  // A short count means the end. Data of exactly size bytes leaves ended_ false until the next
  // call returns 0.
  ended_ = got < size;
  return got;
}

// PLINK's .bed starts with the bytes 0x6c 0x1b (then 0x01 when SNP-major);
// compressed data that is not read, or compressed data inside gzip or zstd
// data, with its own magic number.
void input_file::refuse_unread_formats(const char* start, std::size_t size) const {
  const auto refuse = [&](const std::string& what) {
    throw conversion_error(exit_bad_input, located_message(name(), 0, what));
  };
  if (size >= 2 && start[0] == 0x6c && start[1] == 0x1b) {
    refuse(std::string("this is PLINK's binary genotype file (.bed)") + what_to_give(role_));
  }
  const std::string outer =
      compression_ == compression::none ? "" : std::string(name_of(compression_)) + " data that holds ";
  const compression inner = compression_of(reinterpret_cast<const unsigned char*>(start), size);
  if (compression_ != compression::none && inner != compression::none) {
    refuse("this is " + outer + name_of(inner) + " data, compressed twice; decompress it once (" +
           command_of(compression_) + ") and give the result");
  }
  if (const unread_compression* unread = unread_compression_of(start, size)) {
    refuse("this is " + outer + unread->name + "-compressed data, which is not read; decompress it (" +
           unread->command + ") and give the result, plain or compressed with gzip or zstd");
  }
}

std::size_t input_file::read(char* buffer, std::size_t size) {
  // Kept before read_data sets started_. The tests see what the first call returned, so its buffer
  // needs at least 10 bytes for all of them to apply.
  const bool first = !started_;
  const std::size_t got = read_data(buffer, size);
  if (first) refuse_unread_formats(buffer, got);
  return got;
}

void input_file::check_rest() {
  if (decoder_ == nullptr) return;
  std::vector<char> rest(64 * 1024);
  // At 65536 bytes a round, the limit of 1048576 allows at most 16 rounds.
  for (std::size_t checked = 0; !ended_ && checked < check_rest_limit; checked += rest.size()) {
    read_data(rest.data(), rest.size());
  }
}
