// The SNPs of one chromosome from PLINK's .bim or PLINK 2's .pvar: study
// name, position and alleles, found by study name (variant_names.h says how
// variants are named). It grows with the chromosome's variant list, never
// with the LD pairs: about 50 bytes a SNP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "record_reader.h"
#include "seen_names.h"

// One variant of a variant list, as its line writes it; the views last
// until the reader reads on.
struct variant_record {
  std::string_view chromosome;
  std::string_view id;
  std::int32_t position = 0;
  // A1 and A2 from a .bim, REF and ALT from a .pvar: as the SNP list shows
  // them, "ALLELE_1/ALLELE_2".
  std::string_view allele_1, allele_2;
  bool allele_1_is_ref = false; // a .pvar's; a .bim's A2 is the reference
  std::int64_t line = 0;
  int id_field = 0; // the ID's field in the line, from 0

  std::string_view ref() const { return allele_1_is_ref ? allele_1 : allele_2; }
  std::string_view alt() const { return allele_1_is_ref ? allele_2 : allele_1; }
};

// What a variant list held besides the variants read, for the message when
// a SNP is not found.
struct variant_list_facts {
  seen_names chromosomes_seen;
  bool starts_like_fam = false; // the first line's last two columns are numbers, as a .fam's sex and phenotype
};

class bim_table {
public:
  int size() const { return static_cast<int>(snps_.size()); }
  // The SNP of this study name, or -1. After finish().
  int find(std::string_view name) const { return slots_[slot_of(name)]; }
  // The SNPs listed with this ID whose study name is another (the ID "."
  // and the IDs listed more than once), in list order; nullptr when none.
  const std::vector<int>* listed_as(std::string_view id) const;
  // Whether any SNP's study name is not its listed ID.
  bool renames_any() const { return !listed_.empty(); }

  std::string_view name(int snp) const {
    const snp_entry& s = snps_[snp];
    if (s.renaming >= 0 && !renamings_[s.renaming].study_name.empty()) return renamings_[s.renaming].study_name;
    return {text_.data() + s.offset, s.id_length};
  }
  // The ID as the variant list writes it.
  std::string_view listed_id(int snp) const { return {text_.data() + snps_[snp].offset, snps_[snp].id_length}; }
  // The name in weighted_ld's files: the alias, or the study name.
  std::string_view set_name(int snp) const {
    const snp_entry& s = snps_[snp];
    if (s.renaming >= 0 && !renamings_[s.renaming].alias.empty()) return renamings_[s.renaming].alias;
    return name(snp);
  }
  bool renamed(int snp) const {
    return snps_[snp].renaming >= 0 && !renamings_[snps_[snp].renaming].study_name.empty();
  }
  bool aliased(int snp) const {
    return snps_[snp].renaming >= 0 && !renamings_[snps_[snp].renaming].alias.empty();
  }
  std::int32_t position(int snp) const { return snps_[snp].position; }
  // "A1/A2" from a .bim, "REF/ALT" from a .pvar, as the SNP list holds the
  // alleles.
  std::string_view alleles(int snp) const {
    return {text_.data() + snps_[snp].offset + snps_[snp].id_length, snps_[snp].alleles_length};
  }

  // Adds a variant of the chromosome, in list order.
  void add(const variant_record& variant);
  // Once every variant is added: names the repeated ones and gives the
  // aliases. Throws a bad-input conversion_error, located in bim_name, when
  // a name is ambiguous.
  void finish(const char* bim_name);

  // What the file held besides, for the message when a SNP is not found.
  variant_list_facts file;

private:
  struct snp_entry {
    std::uint64_t offset; // of the listed ID in text_, the alleles right after it
    std::uint32_t id_length;
    std::uint32_t alleles_length;
    std::int32_t position;
    std::int32_t renaming; // in renamings_, or -1: the study name is the ID, and no alias
  };
  struct renaming {
    std::string study_name; // "" for the listed ID
    std::string alias;      // "" for none
  };
  struct repeat { // a listing of a name listed before
    int first, snp;
    std::int64_t line;
  };
  std::size_t slot_of(std::string_view name) const;
  void index_names();
  renaming& renaming_of(int snp);
  void name_repeats(const char* bim_name);
  void give_aliases(const char* bim_name);

  std::vector<snp_entry> snps_;
  std::string text_;
  std::vector<renaming> renamings_;
  std::vector<std::int32_t> slots_ = std::vector<std::int32_t>(1024, -1); // a power of two; -1 empty
  std::vector<repeat> repeats_;
  std::unordered_map<std::string, std::vector<int>> listed_;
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
// every variant that sink wants to it, in list order. Throws
// conversion_error on bad input.
variant_list_facts read_variant_list(record_reader& reader, variant_sink& sink);

// The SNPs of the chromosome, named (finish() done). Throws conversion_error
// on bad input.
bim_table read_bim(byte_source& bim, const char* bim_name, std::string_view chromosome);

// The message for a SNP of a kept pair that the .bim lacks, with what the
// .bim held when it is likely the wrong file: unlisted names the part of
// the LD table none of whose SNPs the .bim lists ("the LD table"), or is ""
// when the .bim lists one.
std::string missing_snp_message(const bim_table& table, const char* bim_name, std::string_view chromosome,
                                std::string_view name, const std::string& unlisted);
