/*
 * Writes the network to a temporary file beside its destination and renames it into place on
 * commit, so the destination never holds a partial network. Text collects in a buffer, goes
 * through hand to the encoder chosen by the path's ending, if there is one, and then to the file.
 * commit must come last, as it ends the compressed stream; a network_file destroyed without it
 * removes the temporary file. The path for the signal handler is one global, so only one
 * network_file may be open at a time.
 */
#include "network_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <zlib.h>
#ifdef WEIGHTED_LD_PREPARE_ZSTD
#include <zstd.h>
#endif
#ifdef _WIN32
#include <io.h>

#include <random>
#else
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "conversion_error.h"
#include "terminating_signals.h"

namespace fs = std::filesystem;

namespace {

// The size check comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool ends_with(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The temporary file's path, for the signal handler, which removes it.
char removed_on_signal[4096];

// Runs inside a signal handler, hence the plain char array and unlink instead of a std::string and
// library calls that might allocate. An empty path means there is nothing to remove.
void remove_temporary_file() {
#ifndef _WIN32
  if (removed_on_signal[0] != '\0') ::unlink(removed_on_signal);
#endif
}

// A new file beside path, with a name no other file there has; its path is
// left in temporary_path. nullptr with errno set when none could be made.
std::FILE* create_beside(const std::string& path, std::string& temporary_path) {
  // The same folder means the same file system, which the final rename needs. For out/net.gz the
  // stem is out/.net.gz. and for a bare net.gz it is ./.net.gz. with the random part added after
  // it.
  const fs::path place(path);
  const fs::path folder = place.has_parent_path() ? place.parent_path() : fs::path(".");
  const std::string stem = (folder / ("." + place.filename().string() + ".")).string();
#ifndef _WIN32
  temporary_path = stem + "XXXXXX";
  // mkstemp overwrites the six X in place, so temporary_path then holds the real name.
  const int descriptor = ::mkstemp(temporary_path.data());
  // The permissions of any new file, as mkstemp gives only the owner's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // umask can be read only by setting it, so it was set and put back above. With a mask of 022 the
  // file gets 0644.
  if (descriptor >= 0) ::fchmod(descriptor, 0666 & ~mask);
#else
  static std::mt19937 random(std::random_device{}());
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    temporary_path = stem + suffix;
    descriptor = ::open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    // O_EXCL makes open fail with EEXIST when the name is taken, and only then is another name
    // worth trying.
    if (descriptor < 0 && errno != EEXIST) break;
  }
#endif
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "wb");
  // A failed fdopen does not take over the descriptor, so it is closed here.
  if (file == nullptr) ::close(descriptor);
  return file;
}

} // namespace

// The ending is compared with its case: net.GZ is written as plain text.
network_compression compression_of(const std::string& path) {
  if (ends_with(path, ".gz")) return network_compression::gzip;
  if (ends_with(path, ".zst")) return network_compression::zstd;
  return network_compression::none;
}

// Compresses the network's text as it comes, into bytes for the file.
class network_encoder {
public:
  virtual ~network_encoder() = default;
  // The compressed bytes of data, valid until the next call; with last,
  // the stream's end too. An empty view with a message in error on failure.
  virtual std::string_view encode(const char* data, std::size_t size, bool last) = 0;
  // The sign of failure, since an empty view alone is not one: a compressor may hold its input
  // back and return no bytes yet.
  std::string error;

protected:
  std::vector<char> out_ = std::vector<char>(256 * 1024);
};

namespace {

class gzip_encoder final : public network_encoder {
public:
  gzip_encoder() {
    // A gzip header without name or time (as gzip -n writes), level 6.
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~gzip_encoder() override { deflateEnd(&stream_); }

  std::string_view encode(const char* data, std::size_t size, bool last) override {
    // zlib's input pointer is not const, but deflate only reads through it.
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(size);
    std::size_t produced = 0;
    for (;;) {
      // The output stays in one piece: a full buffer doubles, from 256 KiB to 512 KiB at first,
      // and next_out is set anew in each round because resize may move the bytes.
      if (produced == out_.size()) out_.resize(out_.size() * 2);
      stream_.next_out = reinterpret_cast<Bytef*>(out_.data() + produced);
      stream_.avail_out = static_cast<uInt>(out_.size() - produced);
      const int status = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
      produced = out_.size() - stream_.avail_out;
      if (status == Z_STREAM_END) break;
      // Z_BUF_ERROR only says that this call could make no progress; the stream stays usable.
      if (status != Z_OK && status != Z_BUF_ERROR) {
        error = std::string("gzip compression failed: ") + (stream_.msg != nullptr ? stream_.msg : "zlib error");
        return {};
      }
      // Room left over shows that deflate has nothing more to hand out for now. A full buffer may
      // hide pending bytes, so it takes another round. With last, only Z_STREAM_END ends the loop.
      if (stream_.avail_in == 0 && stream_.avail_out > 0 && !last) break;
    }
    return {out_.data(), produced};
  }

private:
  z_stream stream_{};
};

#ifdef WEIGHTED_LD_PREPARE_ZSTD
class zstd_encoder final : public network_encoder {
public:
  zstd_encoder() : context_(ZSTD_createCCtx()) {
    // zstd's own default: level 3, with a checksum of the content.
    if (context_ == nullptr) throw std::bad_alloc();
    ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, 3);
    ZSTD_CCtx_setParameter(context_, ZSTD_c_checksumFlag, 1);
  }
  ~zstd_encoder() override { ZSTD_freeCCtx(context_); }

  std::string_view encode(const char* data, std::size_t size, bool last) override {
    ZSTD_inBuffer in{data, size, 0};
    std::size_t produced = 0;
    for (;;) {
      if (produced == out_.size()) out_.resize(out_.size() * 2);
      // Starting at produced makes zstd append after the bytes of earlier rounds.
      ZSTD_outBuffer out{out_.data(), out_.size(), produced};
      const std::size_t left = ZSTD_compressStream2(context_, &out, &in, last ? ZSTD_e_end : ZSTD_e_continue);
      produced = out.pos;
      if (ZSTD_isError(left)) {
        error = std::string("zstd compression failed: ") + ZSTD_getErrorName(left);
        return {};
      }
      // left counts the bytes still to be flushed, so the frame is complete at 0. Before the end,
      // it is enough that the input is used up and the output has room.
      if (last ? left == 0 : in.pos == in.size && out.pos < out.size) break;
    }
    return {out_.data(), produced};
  }

private:
  ZSTD_CCtx* context_;
};
#endif

} // namespace

// The encoder is made before the temporary file, so a build without zstd refuses a .zst path with
// nothing created on disk.
network_file::network_file(const std::string& path) : path_(path), buffer_(buffer_size) {
  const network_compression compression = compression_of(path);
  if (compression == network_compression::gzip) encoder_ = std::make_unique<gzip_encoder>();
  if (compression == network_compression::zstd) {
#ifdef WEIGHTED_LD_PREPARE_ZSTD
    encoder_ = std::make_unique<zstd_encoder>();
#else
    throw conversion_error(exit_bad_input,
                           located_message(path_.c_str(), 0,
                                           "this build writes no zstd (it was built without libzstd): write the "
                                           "network as .gz, or as plain text and compress it with zstd"));
#endif
  }
  file_ = create_beside(path_, temporary_path_);
  if (file_ == nullptr) fail("cannot create", errno);
  // Strictly less, to leave a byte for the ending NUL. The path is stored before the handlers are
  // installed, so they find it complete.
  if (temporary_path_.size() < sizeof removed_on_signal) {
    std::copy(temporary_path_.begin(), temporary_path_.end(), removed_on_signal);
    removed_on_signal[temporary_path_.size()] = '\0';
  }
  if (!catch_terminating_signals(remove_temporary_file, "weighted_ld_join: interrupted by ", "; no file written\n")) {
    fail("cannot guard against an interruption", errno);
  }
}

network_file::~network_file() {
  if (committed_) return;
  // Closed before it is removed, as some platforms do not delete an open file. file_ is null when
  // commit has already closed it.
  if (file_ != nullptr) std::fclose(file_);
  std::remove(temporary_path_.c_str());
  release_terminating_signals();
  removed_on_signal[0] = '\0';
}

// The error number comes in as an argument, so that building the message cannot change errno
// first.
void network_file::fail(const char* what, int error) const {
  throw conversion_error(exit_io_failure, located_message(path_.c_str(), 0, std::string(what) + ": " +
                                                                                std::strerror(error)));
}

void network_file::write_large(std::string_view text) {
  if (text.size() >= direct_size) {
    // Buffered text is older and must reach the file first; the large text then skips the copy
    // into the buffer.
    if (used_ > 0) flush(false);
    return hand(text.data(), text.size(), false);
  }
  // The text must be at least as long as the free space, as that many bytes are copied from it.
  // With 10 bytes free and a text of 30, 10 fill the buffer and 20 go back to write.
  const std::size_t taken = buffer_.size() - used_;
  std::memcpy(buffer_.data() + used_, text.data(), taken);
  used_ += taken;
  flush(false);
  write(text.substr(taken));
}

void network_file::hand(const char* data, std::size_t size, bool last) {
  std::string_view bytes(data, size);
  if (encoder_) {
    bytes = encoder_->encode(data, size, last);
    if (!encoder_->error.empty()) {
      throw conversion_error(exit_io_failure, located_message(path_.c_str(), 0, encoder_->error));
    }
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write", errno);
}

void network_file::flush(bool last) {
  hand(buffer_.data(), used_, last);
  used_ = 0;
}

void network_file::commit() {
  // Needed even with an empty buffer: last makes the encoder write the end of its stream, so an
  // empty network is still a valid compressed file.
  flush(true);
  std::FILE* file = file_;
  // Cleared before anything can throw, so the destructor does not close the file a second time.
  file_ = nullptr;
  if (std::fflush(file) != 0 || std::ferror(file) != 0) {
    // Saved because fclose may change errno.
    const int error = errno;
    std::fclose(file);
    fail("cannot write", error);
  }
  if (std::fclose(file) != 0) fail("cannot write", errno);
  std::error_code error;
#ifndef _WIN32
  // The rename and the release of the handlers with every signal held: one
  // that comes meanwhile acts on a complete file.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
#endif
  fs::rename(temporary_path_, path_, error);
  // If the rename failed, committed_ stays false and the destructor removes the temporary file and
  // releases the handlers.
  if (!error) {
    committed_ = true;
    removed_on_signal[0] = '\0';
    release_terminating_signals();
  }
#ifndef _WIN32
  sigprocmask(SIG_SETMASK, &previous, nullptr);
#endif
  // Thrown only after the signal mask is restored, so a failure does not leave signals blocked.
  if (error) {
    throw conversion_error(exit_io_failure,
                           located_message(path_.c_str(), 0, "cannot rename into place: " + error.message()));
  }
}
