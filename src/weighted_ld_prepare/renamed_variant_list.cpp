#include "renamed_variant_list.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "bim_table.h"
#include "block_writer.h"
#include "chromosome_name.h"
#include "conversion_error.h"
#include "input_file.h"
#include "staged_outputs.h"

namespace {

// The bytes a reader takes from a source, kept until they are written.
class recorded_source final : public byte_source {
public:
  explicit recorded_source(byte_source& source) : source_(source) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t got = source_.read(buffer, size);
    bytes.append(buffer, got);
    return got;
  }
  void check_rest() override { source_.check_rest(); }

  std::string bytes;

private:
  byte_source& source_;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The line (with its line end) with its field number field (from 0)
// replaced by name; fields are parted as the record reader parts them, and
// the LF or CR LF that ends the line is not part of the last field.
void write_renamed_line(block_writer& out, std::string_view line, int field, std::string_view name) {
  std::size_t end = line.size();
  if (end > 0 && line[end - 1] == '\n') --end;
  if (end > 0 && line[end - 1] == '\r') --end;
  std::size_t position = 0;
  for (int number = 0;; ++number) {
    while (position < end && is_blank(line[position])) ++position;
    const std::size_t start = position;
    while (position < end && !is_blank(line[position])) ++position;
    if (number == field) {
      out.write(line.substr(0, start));
      out.write(name);
      out.write(line.substr(position));
      return;
    }
  }
}

// Each chromosome's variants as they come, named once the chromosome ends,
// then its lines written, renamed.
class renaming_sink final : public variant_sink {
public:
  renaming_sink(recorded_source& source, block_writer& out, const char* bim_name)
      : source_(source), out_(out), bim_name_(bim_name) {}

  bool wants(std::string_view) override { return true; }

  void add(const variant_record& variant) override {
    if (variant.chromosome != chromosome_text_) {
      chromosome_text_.assign(variant.chromosome);
      const std::string code = chromosome_code(variant.chromosome);
      if (code != chromosome_) {
        write_chromosome(variant.line);
        if (!chromosomes_.insert(code).second) {
          throw conversion_error(
              exit_bad_input,
              located_message(bim_name_, variant.line,
                              "chromosome " + quoted(variant.chromosome.data(), variant.chromosome.size()) +
                                  " comes again after other chromosomes; PLINK reads each chromosome's variants "
                                  "together: write the fileset again with plink --make-bed, which puts them so"));
        }
        chromosome_ = code;
      }
    }
    counts.missing_ids += variant.id == "." ? 1 : 0;
    lines_.push_back(variant.line);
    id_field_ = variant.id_field;
    table_.add(variant);
  }

  // Names the variants of the chromosome read so far and writes the lines
  // before line (all of them for 0), renamed.
  void write_chromosome(std::int64_t line) {
    table_.finish(bim_name_);
    counts.variants += table_.size();
    counts.chromosomes += table_.size() > 0 ? 1 : 0;
    std::size_t next = 0; // the next renamed SNP
    std::vector<int> renamed;
    for (int snp = 0; snp < table_.size(); ++snp) {
      if (table_.renamed(snp)) renamed.push_back(snp);
      counts.repeated += table_.renamed(snp) && table_.listed_id(snp) != "." ? 1 : 0;
      counts.to_alias += table_.aliased(snp) ? 1 : 0;
    }
    std::string& bytes = source_.bytes;
    std::size_t start = 0;
    for (; line == 0 || next_line_ < line; ++next_line_) {
      const std::size_t newline = bytes.find('\n', start);
      if (newline == std::string::npos && line != 0) break; // not read yet: cannot be
      const std::size_t end = newline == std::string::npos ? bytes.size() : newline + 1;
      const std::string_view text(bytes.data() + start, end - start);
      if (next < renamed.size() && lines_[static_cast<std::size_t>(renamed[next])] == next_line_) {
        write_renamed_line(out_, text, id_field_, table_.name(renamed[next]));
        ++next;
      } else {
        out_.write(text);
      }
      start = end;
      if (newline == std::string::npos) break;
    }
    bytes.erase(0, start);
    table_ = bim_table();
    lines_.clear();
  }

  renamed_counts counts;

private:
  recorded_source& source_;
  block_writer& out_;
  const char* bim_name_;
  bim_table table_;
  std::vector<std::int64_t> lines_; // of the chromosome's variants
  int id_field_ = 0;
  std::string chromosome_text_ = "\n"; // no field holds a line end
  std::string chromosome_;
  std::set<std::string> chromosomes_;
  std::int64_t next_line_ = 1; // the line that starts the unwritten bytes
};

} // namespace

renamed_counts write_renamed_variant_list(const std::string& bim_path, const std::string& renamed_path) {
  staged_outputs outputs; // from here on, a signal prints one line
  std::error_code unknown;
  if (std::filesystem::equivalent(bim_path, renamed_path, unknown)) {
    throw conversion_error(exit_io_failure,
                           located_message(renamed_path.c_str(), 0,
                                           "--renamed-bim is the same file as --bim " + bim_path + "; nothing written"));
  }
  input_file bim(bim_path, input_role::snp_list);
  recorded_source source(bim);
  std::FILE* file = outputs.create(renamed_path);
  renamed_counts counts;
  {
    block_writer out(file, renamed_path.c_str());
    record_reader reader(source, bim.name(), 0);
    renaming_sink sink(source, out, bim.name());
    try {
      read_variant_list(reader, sink);
      sink.write_chromosome(0);
    } catch (const std::bad_alloc&) {
      throw out_of_memory(bim.name(), reader.record_line());
    }
    out.flush();
    counts = sink.counts;
  }
  outputs.close(file);
  outputs.commit();
  return counts;
}
