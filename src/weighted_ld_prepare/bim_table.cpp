/*
 * Reads a .bim or .pvar variant list into a table of one chromosome's variants and settles the
 * names they go by. read_bim() joins the two halves: read_variant_list() parses the lines and
 * passes the wanted ones to a sink, whose add() packs them into text_ and snps_. slots_ indexes
 * the names, so that a repeated one is noticed as it comes in. finish() must follow the last
 * add(), since repeats and aliases can be settled only once the whole chromosome is known.
 */
#include "bim_table.h"

#include <new>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "numbers.h"
#include "position_text.h"
#include "variant_names.h"

namespace {

std::uint32_t name_hash(std::string_view name) {
  std::uint32_t hash = 2166136261u; // FNV-1a
  // The cast keeps bytes above 127 from being sign-extended, so the hash does not depend on
  // whether char is signed.
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// Tells a .fam from a .bim: a .fam has sex and phenotype, usually numbers, where a .bim has its
// two alleles.
bool is_number(std::string_view text) {
  float ignored;
  return parse_ld_value(text.data(), text.size(), ignored) == number_status::ok;
}

std::string ordinal(int n) {
  // The tens digit goes first because 11, 12 and 13 take "th": 22 gives "22nd", but 12 gives
  // "12th" and 112, whose tens digit is also 1, "112th".
  const int last = n % 10, tens = n % 100 / 10;
  const char* suffix = tens == 1 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

} // namespace

// Probes from the name's hash to the next slot, round the end, until it meets the name or an empty
// slot (negative). The mask needs a power of two of slots, and the loop ends for an absent name
// only because some slot is empty.
std::size_t bim_table::slot_of(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] < 0 || this->name(slots_[slot]) == name) return slot;
  }
}

// Looks up an ID as the variant list wrote it. listed_ is filled by finish() and holds renamed
// SNPs only, so null also comes back for an ID whose SNP kept its name. The pointer goes into the
// table and must not outlive it.
const std::vector<int>* bim_table::listed_as(std::string_view id) const {
  if (listed_.empty()) return nullptr;
  const auto found = listed_.find(std::string(id));
  return found == listed_.end() ? nullptr : &found->second;
}

// Makes the SNP's renaming on first use, so that the SNPs that keep their name cost only the -1 in
// their entry. The entry holds an index, which stays right as renamings_ grows.
bim_table::renaming& bim_table::renaming_of(int snp) {
  snp_entry& s = snps_[snp];
  if (s.renaming < 0) {
    s.renaming = static_cast<std::int32_t>(renamings_.size());
    renamings_.emplace_back();
  }
  return renamings_[s.renaming];
}

// Every SNP's name in the slots, at most half of which are taken.
void bim_table::index_names() {
  // Doubling from 1024 keeps the power of two that slot_of() masks with: 512 SNPs fit in 1024
  // slots, 513 take 2048.
  std::size_t slots = 1024;
  while (slots < 2 * snps_.size()) slots *= 2;
  slots_.assign(slots, -1);
  for (int snp = 0; snp < size(); ++snp) slots_[slot_of(name(snp))] = snp;
}

void bim_table::add(const variant_record& variant) {
  const int snp = size();
  // The offset is taken before the text is appended, so it is where the ID starts, with the
  // alleles right behind it. ID rs1 with alleles A and G records lengths 3 and 3, the slash
  // counted, and adds "rs1A/G" to text_.
  snps_.push_back({text_.size(), static_cast<std::uint32_t>(variant.id.size()),
                   static_cast<std::uint32_t>(variant.allele_1.size() + 1 + variant.allele_2.size()),
                   variant.position, -1});
  text_.append(variant.id).append(variant.allele_1).append("/").append(variant.allele_2);
  // A variant without an ID gets a name made from its place and alleles. This comes before the
  // slot lookup, which would otherwise take all such variants for repeats of one name.
  if (variant.id == missing_variant_id) {
    renaming_of(snp).study_name =
        missing_id_name(variant.chromosome, variant.position, variant.ref(), variant.alt());
  }
  // Until finish(), a name's slot holds its first listing.
  const std::size_t slot = slot_of(name(snp));
  if (slots_[slot] >= 0) {
    // Only noted here: whether NAME~1 is free cannot be told until the last variant has been read.
    repeats_.push_back({slots_[slot], snp, variant.line});
    return;
  }
  slots_[slot] = snp;
  if (2 * snps_.size() > slots_.size()) index_names();
}

// NAME~1, NAME~2, ... for the listings of each name listed more than once;
// none of them may be a name that a variant has before this. All are
// checked before any is given, while each name's slot holds its first
// listing.
void bim_table::name_repeats(const char* bim_name) {
  std::unordered_map<int, std::vector<int>> later; // by the first listing: the later ones
  for (const repeat& r : repeats_) later[r.first].push_back(r.snp);
  std::vector<std::pair<int, std::string>> given;
  for (const repeat& r : repeats_) {
    const auto group = later.find(r.first);
    // Erasing the group below marks it as done, so its other repeats are passed over. Repeats {4,
    // 9} and {4, 12} make one group, 4, 9, 12, which is numbered 1 to 3 at the first of them.
    if (group == later.end()) continue; // named at its first repeat
    const std::string base(name(r.first));
    std::vector<int> members{r.first};
    members.insert(members.end(), group->second.begin(), group->second.end());
    later.erase(group);
    for (std::size_t i = 0; i < members.size(); ++i) {
      std::string listing_name = repeated_name(base, static_cast<int>(i) + 1);
      // The error is located at the repeat that opened the group, whichever listing's name
      // clashes.
      if (find(listing_name) >= 0) {
        throw conversion_error(
            exit_bad_input,
            located_message(bim_name, r.line,
                            "SNP " + quoted(base.data(), base.size()) +
                                " is listed more than once on the chromosome, and its " +
                                ordinal(static_cast<int>(i) + 1) + " listing would be named " +
                                quoted(listing_name.data(), listing_name.size()) +
                                ", which is already another variant's name there; give one of them another ID"));
      }
      given.emplace_back(members[i], std::move(listing_name));
    }
  }
  for (auto& [snp, listing_name] : given) renaming_of(snp).study_name = std::move(listing_name);
  // The slots were chosen by the hashes of the old names, so the new ones cannot be found until
  // the index is rebuilt.
  index_names();
}

// @POSITION, or @POSITION.K, for each study name that weighted_ld's table
// cannot hold, numbered by position in list order over the chromosome, so
// that a SNP has the same alias in every part.
void bim_table::give_aliases(const char* bim_name) {
  // Two passes, because alias_name() takes the total at the position as well as the number: three
  // such SNPs at one position are passed as 1, 2 and 3, each with the total 3.
  std::unordered_map<std::int32_t, int> at_position;
  for (int snp = 0; snp < size(); ++snp) {
    if (needs_alias(name(snp))) ++at_position[position(snp)];
  }
  if (at_position.empty()) return;
  std::unordered_map<std::int32_t, int> numbered;
  for (int snp = 0; snp < size(); ++snp) {
    if (!needs_alias(name(snp))) continue;
    std::string alias = alias_name(position(snp), ++numbered[position(snp)], at_position[position(snp)]);
    if (alias.empty()) {
      throw conversion_error(exit_bad_input,
                             located_message(bim_name, 0,
                                             std::to_string(at_position[position(snp)]) +
                                                 " variants at position " + std::to_string(position(snp)) +
                                                 " need an alias, more than weighted_ld's names can number"));
    }
    renaming_of(snp).alias = std::move(alias);
  }
}

void bim_table::finish(const char* bim_name) {
  // Repeats are named before aliases are given, because needs_alias() has to judge the final name,
  // not the one that was listed.
  if (!repeats_.empty()) name_repeats(bim_name);
  repeats_.clear();
  repeats_.shrink_to_fit();
  for (int snp = 0; snp < size(); ++snp) {
    if (renamed(snp)) listed_[std::string(listed_id(snp))].push_back(snp);
  }
  give_aliases(bim_name);
}

namespace {

// Where a variant list holds what the SNP list needs. A .bim, and a .pvar
// without a header line: chromosome, name, genetic distance, position,
// allele 1, allele 2. A .pvar's header line names its columns: #CHROM
// first, then POS, ID, REF and ALT among others; the SNP list then holds
// "REF/ALT".
struct variant_columns {
  // Columns count from 0, the chromosome, so the last of the six is 5.
  int count = 6;
  int name = 1, position = 3, allele_1 = 4, allele_2 = 5;
  // Goes into each record for ref() and alt(); a .bim's column order does not say which allele is
  // the reference.
  bool allele_1_is_ref = false;
  const char* position_column = ".bim's fourth column";
};

bool is_meta_line(std::string_view first_field) { return first_field.substr(0, 2) == "##"; }

void skip_rest_of_line(record_reader& reader) {
  while (reader.has_field()) reader.skip_field();
  reader.end_record();
}

// The columns of a .pvar's header line, from its second field on.
variant_columns read_pvar_header(record_reader& reader) {
  // -1 stands for a column not yet found, which lets the loop catch a doubled column and the check
  // after it a missing one. "#CHROM POS ID REF ALT" gives position 1, name 2, alleles 3 and 4, and
  // a count of 5.
  variant_columns columns{0, -1, -1, -1, -1, true, ".pvar's POS column"};
  for (int column = 1; reader.has_field(); ++column) {
    bool cut;
    const std::string_view name = reader.read_cut_field(record_reader::max_field_length, cut);
    for (const auto& [wanted, slot] : {std::pair{"ID", &columns.name}, std::pair{"POS", &columns.position},
                                       std::pair{"REF", &columns.allele_1}, std::pair{"ALT", &columns.allele_2}}) {
      if (name != wanted) continue;
      if (*slot >= 0) reader.fail(std::string("more than one ") + wanted + " column in the .pvar header");
      *slot = column;
    }
    columns.count = column + 1;
  }
  for (const auto& [wanted, slot] : {std::pair{"ID", columns.name}, std::pair{"POS", columns.position},
                                     std::pair{"REF", columns.allele_1}, std::pair{"ALT", columns.allele_2}}) {
    if (slot < 0) reader.fail(std::string("no ") + wanted + " column in the .pvar header (#CHROM POS ID REF ALT ...)");
  }
  reader.end_record();
  reader.expect_fields(columns.count);
  return columns;
}

// An LD table given as --bim: its header line names the pair's columns.
bool is_ld_table_header(std::string_view first_field) {
  return first_field == "CHR_A" || first_field == "#CHROM_A";
}

// The fields of a record that the SNP list and the names need, each held
// whatever its length. Another chromosome's fields are read only on the
// first line (to tell a .fam), and cut.
struct variant_fields {
  std::string chromosome, name, allele_1, allele_2;
  std::int32_t position = 0;

  // The reader only moves forward, so the fields are taken in file order and matched by column; a
  // .pvar may have them in another order than a .bim. Field 0, the chromosome, has been read by
  // the caller.
  void read(record_reader& reader, const variant_columns& columns, bool keep) {
    for (int field = 1; field < columns.count; ++field) {
      if (field == columns.name) {
        read_text(reader, name, keep);
      } else if (field == columns.position) {
        read_position(reader, columns, keep);
      } else if (field == columns.allele_1) {
        read_text(reader, allele_1, keep);
      } else if (field == columns.allele_2) {
        read_text(reader, allele_2, keep);
      } else {
        reader.skip_field();
      }
    }
  }

  static void read_text(record_reader& reader, std::string& text, bool keep) {
    bool cut;
    if (keep) {
      reader.read_whole_field(text);
    } else {
      text.assign(reader.read_cut_field(record_reader::max_field_length, cut));
    }
  }

  void read_position(record_reader& reader, const variant_columns& columns, bool keep) {
    bool cut;
    const std::string_view text = reader.read_cut_field(record_reader::max_field_length, cut);
    // A bad position on another chromosome is no error, since nothing uses it.
    if (!keep) return;
    std::string problem = position_problem(text, "position", position);
    // Tested second, so that it replaces whatever was found wrong with the cut text.
    if (cut) problem = "position is longer than " + std::to_string(record_reader::max_field_length) + " bytes";
    if (!problem.empty()) {
      reader.note_problem(problem + "; weighted_ld reads positions as signed 32-bit integers: check the " +
                          columns.position_column);
    }
  }
};

} // namespace

variant_list_facts read_variant_list(record_reader& reader, variant_sink& sink) {
  variant_list_facts facts;
  variant_fields variant;
  variant_columns columns;
  bool first = true;
  // Cleared by the first line that is not a ## line, the #CHROM header included; from then on a
  // line that starts with '#' is read as data.
  bool before_data = true; // where ## meta lines and a #CHROM header may come
  while (reader.next_record()) {
    const std::string_view chromosome_text = reader.read_field(record_reader::max_field_length, "chromosome");
    if (before_data) {
      if (is_meta_line(chromosome_text)) {
        skip_rest_of_line(reader);
        continue;
      }
      before_data = false;
      if (is_ld_table_header(chromosome_text)) {
        reader.fail("this is the header of PLINK's LD table, not a variant list; --bim takes the .bim (or PLINK 2's "
                    ".pvar), and the LD table goes to --ld");
      }
      if (chromosome_text == "#CHROM") {
        columns = read_pvar_header(reader);
        continue;
      }
      reader.expect_fields(columns.count);
    }
    facts.chromosomes_seen.note(chromosome_text);
    const bool keep = sink.wants(chromosome_text);
    // The first data line is read in full even if unwanted, because starts_like_fam is judged from
    // its allele columns.
    if (!keep && !first) {
      for (int field = 1; field < columns.count; ++field) reader.skip_field();
      reader.end_record();
      continue;
    }
    if (keep) variant.chromosome.assign(chromosome_text);
    variant.read(reader, columns, keep);
    reader.end_record();
    if (first) facts.starts_like_fam = is_number(variant.allele_1) && is_number(variant.allele_2);
    first = false;
    if (!keep) continue;
    // The strings in variant are overwritten by the next line, so a sink has to copy what it
    // keeps, as bim_table::add() does into text_.
    variant_record record;
    record.chromosome = variant.chromosome;
    record.id = variant.name;
    record.position = variant.position;
    record.allele_1 = variant.allele_1;
    record.allele_2 = variant.allele_2;
    record.allele_1_is_ref = columns.allele_1_is_ref;
    record.line = reader.record_line();
    record.id_field = columns.name;
    sink.add(record);
  }
  return facts;
}

bim_table read_bim(byte_source& bim, const char* bim_name, std::string_view chromosome) {
  record_reader reader(bim, bim_name, 0);
  struct chromosome_sink final : variant_sink {
    chromosome_filter on_chromosome;
    bim_table table;
    explicit chromosome_sink(std::string_view chromosome) : on_chromosome(chromosome) {}
    bool wants(std::string_view name) override { return on_chromosome(name); }
    void add(const variant_record& variant) override { table.add(variant); }
  } sink(chromosome);
  try {
    sink.table.file = read_variant_list(reader, sink);
    // Inside the try, since naming allocates too and running out of memory there is reported in
    // the same way, at the last line read.
    sink.table.finish(bim_name);
  } catch (const std::bad_alloc&) {
    throw out_of_memory(bim_name, reader.record_line());
  }
  // The move is spelled out because a member of a local object is not moved from implicitly on
  // return.
  return std::move(sink.table);
}

// Only words the error; throwing it is left to the caller. An empty table points to a wrong
// chromosome or file, so that case returns early with what the first column held and, where it
// fits, the .fam hint. Otherwise unlisted, when not empty, says that no other SNP was found
// either, which suggests the .bim of another fileset.
std::string missing_snp_message(const bim_table& table, const char* bim_name, std::string_view chromosome,
                                std::string_view name, const std::string& unlisted) {
  std::string message = "SNP " + quoted(name.data(), name.size()) + " is not listed in " + bim_name;
  if (table.size() == 0) {
    message += ", which lists no variant on chromosome " + quoted(chromosome.data(), chromosome.size());
    if (!table.file.chromosomes_seen.empty()) {
      message += " (its first column holds " + table.file.chromosomes_seen.text() + ")";
    }
    if (table.file.starts_like_fam) {
      message += "; it looks like PLINK's .fam (samples), not the .bim (variants) of the fileset";
    }
    return message;
  }
  message += " on the chromosome";
  if (!unlisted.empty()) {
    message += ", nor is any other SNP of " + unlisted + ": give the .bim of the fileset the LD table was computed on";
  }
  return message;
}
