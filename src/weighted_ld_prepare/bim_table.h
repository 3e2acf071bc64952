// The SNPs of one chromosome from PLINK's .bim or PLINK 2's .pvar: name,
// position and alleles, found by name. It grows with the chromosome's
// variant list, never with the LD pairs: about 50 bytes a SNP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "record_reader.h"
#include "seen_names.h"

class bim_table {
public:
  int size() const { return static_cast<int>(snps_.size()); }
  // The SNP's index in .bim order, or -1 when the chromosome has no such name.
  int find(std::string_view name) const;
  std::string_view name(int snp) const { return {text_.data() + snps_[snp].offset, snps_[snp].name_length}; }
  std::int32_t position(int snp) const { return snps_[snp].position; }
  // "A1/A2" from a .bim, "REF/ALT" from a .pvar, as the SNP list holds the
  // alleles.
  std::string_view alleles(int snp) const {
    return {text_.data() + snps_[snp].offset + snps_[snp].name_length, snps_[snp].alleles_length};
  }
  // The .bim line that lists the SNP's name a second time on the chromosome,
  // or 0.
  std::int64_t second_listing(int snp) const;

  // Adds a SNP listed on line; a name listed before is noted, not added.
  void add(std::string_view name, std::int32_t position, std::string_view allele_1, std::string_view allele_2,
           std::int64_t line);

  // What the file held besides, for the message when a SNP is not found.
  seen_names chromosomes_seen;
  bool starts_like_fam = false; // the first line's last two columns are numbers, as a .fam's sex and phenotype

private:
  struct snp {
    std::uint64_t offset; // of the name in text_, the alleles right after it
    std::uint32_t name_length;
    std::uint32_t alleles_length;
    std::int32_t position;
  };
  std::size_t slot_of(std::string_view name) const;
  void grow();

  std::vector<snp> snps_;
  std::string text_;
  std::vector<std::int32_t> slots_ = std::vector<std::int32_t>(1024, -1); // a power of two; -1 empty
  std::unordered_map<int, std::int64_t> second_listings_;
};

// One variant of a variant list, as its line writes it; the views last
// until the reader reads on.
struct variant_record {
  std::string_view chromosome;
  std::string_view id; // cut at record_reader::max_field_length
  bool id_too_long = false;
  std::int32_t position = 0;
  std::string_view allele_1, allele_2;
  std::int64_t line = 0;
};

// What a reader of a variant list hands the records to.
class variant_sink {
public:
  // Whether the variants of this chromosome (as a line writes it) are
  // wanted; the others' fields are passed over.
  virtual bool wants(std::string_view chromosome) = 0;
  virtual void add(const variant_record& variant) = 0;

protected:
  ~variant_sink() = default;
};

// Reads a .bim, or a .pvar: ## meta lines, then a #CHROM header line that
// names the columns (a .pvar without one is in .bim column order). Hands
// every variant that sink wants to it, in list order, into table what the
// file held besides. Throws conversion_error on bad input.
void read_variant_list(record_reader& reader, variant_sink& sink, bim_table& table);

// Reads the SNPs of the chromosome. A name longer than
// record_reader::max_field_length is not held: no LD table names it.
// Throws conversion_error on bad input.
bim_table read_bim(byte_source& bim, const char* bim_name, std::string_view chromosome);

// The message for a SNP of a kept pair that the .bim lacks, with what the
// .bim held when it is likely the wrong file: unlisted names the part of
// the LD table none of whose SNPs the .bim lists ("the LD table"), or is ""
// when the .bim lists one.
std::string missing_snp_message(const bim_table& table, const char* bim_name, std::string_view chromosome,
                                std::string_view name, const std::string& unlisted);
