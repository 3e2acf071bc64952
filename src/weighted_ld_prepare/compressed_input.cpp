/*
 * Turns gzip or zstd files into plain bytes, delivered in pieces of the size the caller asks for.
 * compression_of() tells the kind from the leading bytes and make_decoder() builds the decoder for
 * it; sequence_decoder::decode() then loops over members or frames, leaving the format's own work
 * to starts_part(), start_part() and step() of the derived class. Input passes through
 * stored_bytes, where peek() refills the buffer and step() consumes what the library has used. A
 * decoder keeps its place between calls, so one decoder and one stored_bytes belong to a single
 * file from start to end.
 */
#include "compressed_input.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include <zlib.h>
#ifdef WEIGHTED_LD_PREPARE_ZSTD
#include <zstd.h>
#include <zstd_errors.h>
#endif

#include "conversion_error.h"

stored_bytes::stored_bytes(std::FILE* file, const std::string& name)
    : file_(file), name_(name), buffer_(128 * 1024) {}

std::size_t stored_bytes::read_file(unsigned char* buffer, std::size_t size) {
  // Cleared so that the message below cannot show the error of some earlier call.
  errno = 0;
  const std::size_t got = std::fread(buffer, 1, size, file_);
  // A short count alone may just be the end of the file; only ferror() makes it a failure.
  if (got < size && std::ferror(file_)) {
    throw conversion_error(exit_io_failure, located_message(name_.c_str(), 0, std::string("cannot read: ") +
                                                                                  std::strerror(errno)));
  }
  return got;
}

std::size_t stored_bytes::peek(std::size_t count) {
  // count must not exceed the buffer's size, as the buffer does not grow. At the end of the file
  // fewer bytes than asked for may come back, and callers have to check.
  if (available() < count && !std::feof(file_)) {
    // Unread bytes move to the front to make room, and may overlap their new place, hence
    // memmove(). With 3 bytes left at 131069 of 131072, they go to 0 and up to 131069 new ones
    // follow. Pointers taken from data() before this no longer point to the same bytes.
    std::memmove(buffer_.data(), data(), available());
    end_ = available();
    pos_ = 0;
    end_ += read_file(buffer_.data() + end_, buffer_.size() - end_);
  }
  return available();
}

std::size_t stored_bytes::read(char* buffer, std::size_t size) {
  // Bytes that peek() has already buffered come before the rest of the file, so they go out first;
  // what is still wanted is read straight into the caller's buffer.
  const std::size_t held = std::min(size, available());
  std::memcpy(buffer, data(), held);
  consume(held);
  return held + (held < size ? read_file(reinterpret_cast<unsigned char*>(buffer) + held, size - held) : 0);
}

void stored_bytes::fail(const std::string& what) const {
  throw conversion_error(exit_bad_input, located_message(name_.c_str(), 0, what));
}

namespace {

constexpr unsigned char gzip_magic[] = {0x1f, 0x8b};
constexpr unsigned char zstd_magic[] = {0x28, 0xb5, 0x2f, 0xfd};

bool starts_with(const unsigned char* start, std::size_t size, const unsigned char* magic, std::size_t magic_size) {
  // The size is tested first, so that a file shorter than the magic number is not compared past
  // its end.
  return size >= magic_size && std::memcmp(start, magic, magic_size) == 0;
}

// A zstd skippable frame: 0x184D2A50 to 0x184D2A5F, little-endian.
bool starts_skippable_frame(const unsigned char* start, std::size_t size) {
  // The lowest byte comes first in the file, and the mask drops its lower four bits, which covers
  // all sixteen values.
  return size >= 4 && (start[0] & 0xf0) == 0x50 && start[1] == 0x2a && start[2] == 0x4d && start[3] == 0x18;
}

#ifdef WEIGHTED_LD_PREPARE_ZSTD
// The magic number, the frame header descriptor, the window descriptor and
// the dictionary ID and content size that may stand between them.
constexpr std::size_t zstd_frame_header_size = 18;

// The window size a zstd frame header gives, or 0 when the bytes hold none.
std::uint64_t zstd_window_size(const unsigned char* frame, std::size_t size) {
  if (size < 6 || !starts_with(frame, size, zstd_magic, sizeof zstd_magic)) return 0;
  const unsigned descriptor = frame[4];
  if ((descriptor & 0x20) == 0) { // a window descriptor: exponent and eighths
    const unsigned log = 10 + (frame[5] >> 3);
    // The low three bits add eighths of the base: a byte of 0x59 gives 10 + 11 = 21, so 2 MiB,
    // plus one eighth, 2.25 MiB in all.
    return (std::uint64_t{1} << log) + (std::uint64_t{1} << log) / 8 * (frame[5] & 7);
  }
  // A single segment: the window is the content size, after the dictionary ID.
  constexpr std::size_t id_sizes[] = {0, 1, 2, 4};
  constexpr std::size_t content_size_sizes[] = {1, 2, 4, 8};
  const std::size_t at = 5 + id_sizes[descriptor & 3];
  const std::size_t length = content_size_sizes[descriptor >> 6];
  if (at + length > size) return 0;
  std::uint64_t content_size = 0;
  // The number is little-endian, so it is built from its last byte down. The format stores
  // two-byte sizes less 256: the bytes 00 01 give 256, and adding 256 makes 512.
  for (std::size_t i = length; i > 0; --i) content_size = content_size << 8 | frame[at + i - 1];
  return content_size + (length == 2 ? 256 : 0);
}
#endif

// The loop over members (gzip) or frames (zstd): after each one, the file
// ends or the next one starts.
class sequence_decoder : public decoder {
public:
  // inside_ outlives the call: when out fills up in the middle of a member or frame, the next call
  // goes on there without looking for a new start.
  std::size_t decode(stored_bytes& in, char* out, std::size_t size) override {
    std::size_t produced = 0;
    while (produced < size) {
      if (!inside_) {
        // Four bytes are enough for the longest start test. None at all at this point, between two
        // parts, is the regular end of the data.
        const std::size_t held = in.peek(4);
        if (held == 0) break;
        if (!starts_part(in.data(), held)) {
          in.fail(std::string("bytes after the end of the ") + format_ + " data are not " + format_ + " data");
        }
        start_part(in);
        inside_ = true;
      }
      const std::size_t held = in.peek(1);
      std::size_t made = 0;
      inside_ = !step(in, out + produced, size - produced, made);
      produced += made;
      // Being inside a part with no output made and no input taken means no further progress is
      // possible. One of the two alone is normal: a header takes input without giving output, and
      // the library may hand out data it still holds without taking input.
      if (inside_ && made == 0 && in.available() == held) broken(in, "unexpected end of file");
    }
    return produced;
  }

protected:
  explicit sequence_decoder(const char* format) : format_(format) {}
  virtual bool starts_part(const unsigned char* start, std::size_t size) const = 0;
  // Called with in at the start of a member or frame.
  virtual void start_part(stored_bytes& in) = 0;
  // Decodes what it can into out; true at the end of a member or frame.
  virtual bool step(stored_bytes& in, char* out, std::size_t size, std::size_t& made) = 0;

  [[noreturn]] void broken(const stored_bytes& in, const char* what) const {
    in.fail(std::string("broken ") + format_ + " data: " + what);
  }

  const char* format_;

private:
  bool inside_ = false;
};

class gzip_decoder : public sequence_decoder {
public:
  gzip_decoder() : sequence_decoder("gzip") {
    // Adding 16 to the window bits makes zlib expect the gzip header and trailer instead of its
    // own format.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~gzip_decoder() override { inflateEnd(&stream_); }

private:
  bool starts_part(const unsigned char* start, std::size_t size) const override {
    return starts_with(start, size, gzip_magic, sizeof gzip_magic);
  }
  // inflate() stops at the end of each member; the reset readies the same stream for the next
  // header without allocating it anew.
  void start_part(stored_bytes&) override { inflateReset(&stream_); }
  bool step(stored_bytes& in, char* out, std::size_t size, std::size_t& made) override {
    // zlib counts in uInt, which can be narrower than size_t. Larger sizes are capped, and the
    // loop in decode() comes back for the rest.
    const auto in_size = static_cast<uInt>(std::min<std::size_t>(in.available(), UINT_MAX));
    const auto out_size = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    stream_.next_in = const_cast<Bytef*>(in.data());
    stream_.avail_in = in_size;
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = out_size;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    // zlib counts avail_in down, so the difference is what it took: 1000 offered and 200 left
    // means 800 consumed.
    in.consume(in_size - stream_.avail_in);
    made = out_size - stream_.avail_out;
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    // Z_BUF_ERROR only says that no progress was possible this time; decode() judges whether that
    // means the file has ended too early.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      broken(in, stream_.msg != nullptr ? stream_.msg : "cannot be decompressed");
    }
    return status == Z_STREAM_END;
  }

  z_stream stream_{};
};

#ifdef WEIGHTED_LD_PREPARE_ZSTD
class zstd_decoder : public sequence_decoder {
public:
  zstd_decoder() : sequence_decoder("zstd"), context_(ZSTD_createDCtx()) {
    if (context_ == nullptr) throw std::bad_alloc();
    ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, window_log_max);
  }
  ~zstd_decoder() override { ZSTD_freeDCtx(context_); }

private:
  bool starts_part(const unsigned char* start, std::size_t size) const override {
    return starts_with(start, size, zstd_magic, sizeof zstd_magic) || starts_skippable_frame(start, size);
  }
  void start_part(stored_bytes& in) override {
    // Resets the session only, so the window limit set in the constructor holds for later frames
    // too.
    ZSTD_DCtx_reset(context_, ZSTD_reset_session_only);
    window_size_ = zstd_window_size(in.data(), in.peek(zstd_frame_header_size));
  }
  bool step(stored_bytes& in, char* out, std::size_t size, std::size_t& made) override {
    ZSTD_inBuffer input{in.data(), in.available(), 0};
    ZSTD_outBuffer output{out, size, 0};
    const std::size_t result = ZSTD_decompressStream(context_, &output, &input);
    in.consume(input.pos);
    made = output.pos;
    // Without a known window size, or with one above 2 GiB, the advice to use --long would not
    // fit, and the error is reported as broken data below.
    if (ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge && window_size_ > 0 &&
        window_size_ <= std::uint64_t{1} << 31) {
      refuse_window(in);
    }
    if (ZSTD_isError(result)) broken(in, ZSTD_getErrorName(result));
    // Zero means the frame is complete and all its output handed over; any other value that is not
    // an error asks for another call.
    return result == 0;
  }

  // A frame written with a window larger than the decoder allows (zstd
  // --long=28 to 31): not broken, but refused, as zstd -d refuses it.
  [[noreturn]] void refuse_window(const stored_bytes& in) const {
    // Finds the smallest power of two that covers the window: 192 MiB lies between 2^27 and 2^28,
    // so the advice is --long=28.
    int log = 10;
    while (log < 63 && (std::uint64_t{1} << log) < window_size_) ++log;
    const std::string long_option = "--long=" + std::to_string(log);
    // The window is rounded up to whole MiB, so that one just over the limit is not shown as equal
    // to it; the limit itself is 1 << (27 - 20) = 128.
    in.fail("zstd data written with a window of " + std::to_string((window_size_ + (1 << 20) - 1) >> 20) +
            " MiB (as zstd " + long_option + " writes), more than the " +
            std::to_string(1 << (window_log_max - 20)) +
            " MiB this program decompresses with; decompress it first with zstd -d " + long_option);
  }

  // zstd's own default: a window of at most 128 MiB, so that a frame cannot
  // make the decoder allocate more.
  static constexpr int window_log_max = 27;
  ZSTD_DCtx* context_;
  std::uint64_t window_size_ = 0;
};
#endif

} // namespace

compression compression_of(const unsigned char* start, std::size_t size) {
  if (starts_with(start, size, gzip_magic, sizeof gzip_magic)) return compression::gzip;
  // A zstd file may open with a skippable frame, so that start counts as well.
  if (starts_with(start, size, zstd_magic, sizeof zstd_magic) || starts_skippable_frame(start, size)) {
    return compression::zstd;
  }
  return compression::none;
}

// Any kind other than gzip is handled as zstd, so the caller has to deal with none beforehand.
// name is used only in a build without libzstd.
std::unique_ptr<decoder> make_decoder(compression kind, [[maybe_unused]] const std::string& name) {
  if (kind == compression::gzip) return std::make_unique<gzip_decoder>();
#ifdef WEIGHTED_LD_PREPARE_ZSTD
  return std::make_unique<zstd_decoder>();
#else
  throw conversion_error(exit_bad_input,
                         located_message(name.c_str(), 0,
                                         "zstd-compressed, which this build does not read; decompress it first "
                                         "(for example with zstd -d) and give the decompressed file"));
#endif
}
