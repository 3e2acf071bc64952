// Reads a whitespace-separated text file one record per line, in fixed-size
// blocks, so that a file of any length is streamed in constant memory. The
// block is static storage; only one reader may exist at a time.
//
// Fields are separated by blanks, tabs, vertical tabs or form feeds; a line
// ends in LF or CR LF, and the last line may lack its line end. Blank lines
// hold no record. A NUL byte or a CR that does not end a line is an error.
// A UTF-8 byte-order mark at the very start of the file, as Windows editors
// write it, is skipped.
#pragma once

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the word-wise field scan assumes a little-endian machine"
#endif

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
#include <emmintrin.h>
#endif

// Where a record_reader takes its bytes from when not from a FILE*.
class byte_source {
public:
  // Fills buffer with up to size bytes; fewer only at the end of the data.
  // Throws conversion_error when the data cannot be read.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Called before a reader reports a fault in the data. A source whose data
  // is checked only further on (a compressed stream's checksum) reads on,
  // and throws its own error when that check fails: broken data explains
  // the fault better than the fault does.
  virtual void check_rest() {}

protected:
  ~byte_source() = default;
};

class record_reader {
public:
  // fields_per_record: how many fields every record must have exactly.
  record_reader(std::FILE* stream, const char* file_name, int fields_per_record);
  record_reader(byte_source& source, const char* file_name, int fields_per_record);
  ~record_reader();
  record_reader(const record_reader&) = delete;
  record_reader& operator=(const record_reader&) = delete;

  // Moves to the next line that holds a record; false at the end of the file.
  bool next_record() {
    if (is_plain_field_byte(*pos_)) {
      fields_read_ = 0;
      record_line_ = next_line_;
      return true;
    }
    return next_record_slow();
  }

  // The next field of the record, valid until the next call on the reader.
  // A field longer than max_length (at most max_field_length) is noted as a
  // problem with too_long_what ("SNP name", "position", ...) and cut short.
  // The field_window bytes from the field's start may be read even past its
  // end, so that callers can load whole words; what lies there is junk.
  std::string_view read_field(std::size_t max_length, const char* too_long_what) {
    // The common case: a field behind plain blanks that ends inside the block.
    char* p = pos_;
    while (*p == ' ' || *p == '\t') ++p;
    char* const start = p;
    p = skip_plain_field_bytes(p);
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (length == 0 || length > max_length || p == end_ || is_other_field_byte(*p)) {
      return read_field_slow(max_length, too_long_what);
    }
    pos_ = p;
    ++fields_read_;
    return {start, length};
  }

  // The next field of the record, however long: as read_field reads it,
  // with no length limit; a field that runs over the end of the block is
  // copied into spill, and the view is then of spill.
  std::string_view read_any_field(std::string& spill) {
    char* p = pos_;
    while (*p == ' ' || *p == '\t') ++p;
    char* const start = p;
    p = skip_plain_field_bytes(p);
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (length == 0 || p == end_ || is_other_field_byte(*p)) {
      read_whole_field(spill);
      return spill;
    }
    pos_ = p;
    ++fields_read_;
    return {start, length};
  }

  // A shortcut for a whole record, tried before read_field: when the line
  // from here is its count fields (the reader's count) of 1 to
  // short_field_limit bytes each, parted by one blank and ended by LF, all
  // within the next line_window bytes of the block, sets fields[] to them
  // and moves past the LF; end the record with end_short_record. Otherwise
  // returns false and reads nothing. The fields then lie in the block, with
  // their field_window, and a blank after each but the last. Their lengths
  // are the caller's to check, with note_too_long.
  template <int count>
  bool read_short_fields(std::string_view (&fields)[count]) {
    assert(count == fields_per_record_);
    if (pos_ > last_window_) return false;
    const char* const line = pos_;
    // The bits past the window are set, so that every field has an end. An
    // end past the window makes a field too long, or is the true line end,
    // as the bytes up to it are then all field bytes.
    std::uint64_t low = low_byte_mask(line);
    static_assert(line_window + count <= 64 && short_field_limit < line_window);
    std::size_t start = 0;
    std::size_t lengths_less_one = 0; // or-ed; an empty field's wraps around
    std::uint32_t ends = 0;           // the bytes after the fields, the first highest
    for (int f = 0; f < count; ++f) {
      const std::size_t end = static_cast<std::uint32_t>(__builtin_ctzll(low));
      low &= low - 1;
      lengths_less_one |= end - start - 1;
      ends = ends << 8 | static_cast<unsigned char>(line[end]);
      fields[f] = {line + start, end - start};
      start = end + 1;
    }
    if (lengths_less_one >= short_field_limit || ends != usual_field_ends<count>()) return false;
    pos_ += start;
    ++next_line_;
    fields_read_ = count;
    return true;
  }
  // A power of two, so that all field lengths are checked at once.
  static constexpr std::size_t short_field_limit = 32;
  // Every line of three fields of up to 15 bytes fits.
  static constexpr std::size_t line_window = 48;
  static_assert((short_field_limit & (short_field_limit - 1)) == 0);

  // Notes that a field is longer than max_length bytes, as read_field does.
  void note_too_long(std::string_view field, std::size_t max_length, const char* too_long_what);

  // Passes over the next field of the record, however long it is.
  void skip_field();
  // Copies the next field of the record into text, however long it is.
  void read_whole_field(std::string& text);
  // The next field of the record cut to its first max_length bytes (at
  // most max_field_length), valid until the next call on the reader; cut
  // tells whether it was longer. The rest is passed over, never held.
  std::string_view read_cut_field(std::size_t max_length, bool& cut);

  // For a file whose header gives the field count: true while the current
  // record has another field; then expect_fields sets the count.
  bool has_field() { return !at_line_end(); }
  void expect_fields(int fields_per_record) { fields_per_record_ = fields_per_record; }

  // A record of found_fields fields, more than expected, is most likely a
  // file of another kind: its message then ends with "; " and hint.
  void hint_at_field_count(int found_fields, const char* hint) {
    hinted_field_count_ = found_fields;
    field_count_hint_ = hint;
  }

  // Notes what is wrong with a field of the current record. end_record
  // reports the first such problem, but only once the record is known to
  // hold its fields, so that a line of another format is reported as that.
  void note_problem(const std::string& what) {
    if (problem_.empty()) problem_ = what;
  }

  // Ends a record that read_short_fields took whole: reports a noted
  // problem.
  void end_short_record() {
    if (!problem_.empty()) fail(problem_);
  }

  // Requires the record's line to end here, then reports a noted problem.
  void end_record() {
    if (*pos_ == '\n' && problem_.empty()) {
      ++pos_;
      ++next_line_;
      return;
    }
    end_record_slow();
  }

  static constexpr std::size_t block_size = 256 * 1024;
  static constexpr std::size_t field_window = 32;
  // After the block: the NUL that marks the end of the data, and room for
  // reading the last word and a field window from a field in the block.
  static constexpr std::size_t block_padding = field_window;
  static constexpr std::size_t max_field_length = 4095;
  // What a NUL byte in the input is reported as: the mark of a binary file.
  static constexpr const char* nul_byte_message = "NUL byte in the input";

  // Throws a bad-input conversion_error located at the current record.
  [[noreturn]] void fail(const std::string& what) const { fail_at(record_line_, what); }
  // The same, located at an earlier record's line.
  [[noreturn]] void fail_at(std::int64_t line, const std::string& what) const;
  // The line number of the current record.
  auto record_line() const { return record_line_; }

private:
  // Bytes above the blank are field bytes; so are the control bytes other
  // than whitespace and NUL, which the slow paths sort out.
  static bool is_plain_field_byte(char c) { return static_cast<unsigned char>(c) > ' '; }
  // The first byte at or below the blank from p on, found a word at a time;
  // the NUL after the data stops it, and the block's padding keeps the last
  // word read inside the buffer. A borrow only runs to higher bytes, so the
  // lowest flagged byte is a true one.
  static char* skip_plain_field_bytes(char* p) {
#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
    // Sixteen bytes at a time: a byte is at or below the blank when the
    // unsigned minimum of it and the blank is itself.
    const __m128i blank = _mm_set1_epi8(' ');
    for (;; p += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const int low = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, blank), chunk));
      if (low != 0) return p + __builtin_ctz(static_cast<unsigned>(low));
    }
#endif
    for (;; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t low = (word - 0x2121212121212121u) & ~word & 0x8080808080808080u;
      if (low != 0) return p + (__builtin_ctzll(low) >> 3);
    }
  }
  // Bit i set when byte i of the line_window from p is at or below the
  // blank, and every bit past the window. The SSE2 scan also sets it for
  // bytes of 0x80 and above, which it compares as negative; the line is
  // then not taken whole, as such a byte is neither a blank nor a line end.
  static std::uint64_t low_byte_mask(const char* p) {
#if defined(__SSE2__) && !defined(WEIGHTED_LD_NO_SIMD)
    const __m128i blank = _mm_set1_epi8(' ');
    std::uint64_t above_blank = 0;
    for (std::size_t i = 0; i < line_window / 16; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const auto above = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, blank)));
      above_blank |= std::uint64_t{above} << (16 * i);
    }
    return ~above_blank;
#else
    // A word at a time: a byte's top bit is set when the byte or its low 7
    // bits + 0x5f reach 0x80 (neither carries into the next byte); the
    // multiplication gathers the 8 top bits into the highest byte.
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < line_window / 8; ++i) {
      std::uint64_t word;
      std::memcpy(&word, p + 8 * i, sizeof word);
      const std::uint64_t high = ~(word | ((word & 0x7f7f7f7f7f7f7f7fu) + 0x5f5f5f5f5f5f5f5fu)) & 0x8080808080808080u;
      mask |= ((high >> 7) * 0x0102040810204080u >> 56) << (8 * i);
    }
    return mask | ~std::uint64_t{0} << line_window;
#endif
  }
  // Blanks between the fields, LF after the last: " \n" for two.
  template <int count>
  static constexpr std::uint32_t usual_field_ends() {
    static_assert(count <= 4);
    std::uint32_t ends = 0;
    for (int f = 0; f < count; ++f) ends = ends << 8 | (f == count - 1 ? '\n' : ' ');
    return ends;
  }
  static bool is_other_field_byte(char c) {
    return c != '\0' && c != ' ' && (c < '\t' || c > '\r');
  }

  bool next_record_slow();
  std::string_view read_field_slow(std::size_t max_length, const char* too_long_what);
  void end_record_slow();
  bool refill();
  int peek();
  void skip_blanks();
  bool at_line_end();
  void start_field();
  void consume_line_end();

  std::FILE* stream_;
  byte_source* source_ = nullptr; // when set, read instead of stream_
  const char* file_name_;
  int fields_per_record_;
  int hinted_field_count_ = -1;
  const char* field_count_hint_ = nullptr;
  int fields_read_ = 0;
  std::int64_t next_line_ = 1;   // line number of the byte at pos_
  std::int64_t record_line_ = 0; // line number of the current record
  bool end_of_file_ = false;
  bool at_start_ = true; // before the first block: a byte-order mark may come
  std::string problem_;
  char* pos_; // in the static block, which holds block_size bytes and block_padding
  char* end_;
  char* last_window_; // the last place with line_window bytes of the block after it
};
