/*
 * Goes through the .bim once with a single record in memory. A record on another chromosome, or
 * whose name snps does not hold, has its remaining fields skipped; a wanted one is marked in snps,
 * checked and written out with its text unchanged. Those marks are the state that links the
 * records: a mark refused means a repeated name, and a SNP still unmarked after the last record
 * means the .bim lacks it. Fields come strictly in file order, so both paths take all six before
 * end_record().
 */
#include "bim_file.h"

#include <cstring>
#include <string>

#include "chromosome_name.h"
#include "conversion_error.h"
#include "position_text.h"

namespace {

// The parsed number is dropped: the output repeats the .bim's own text, so only the problem text
// matters here.
void check_position(record_reader& reader, std::string_view text) {
  std::int32_t ignored;
  const std::string problem = position_problem(text, "position", ignored);
  if (!problem.empty()) {
    reader.fail(problem + "; weighted_ld reads positions as signed 32-bit integers: check the .bim's fourth column");
  }
}

void write_snp(block_writer& out, const std::string& name, const std::string& position, const std::string& allele_1,
               const std::string& allele_2) {
  // The 4 is one separator after each text: "rs1", "500", "A" and "G" reserve 3 + 3 + 1 + 1 + 4 =
  // 12 bytes, exactly the length of "rs1 500 A/G" with its line end.
  char* p = out.reserve(name.size() + position.size() + allele_1.size() + allele_2.size() + 4);
  for (const auto& [text, after] : {std::pair{&name, ' '}, std::pair{&position, ' '}, std::pair{&allele_1, '/'},
                                    std::pair{&allele_2, '\n'}}) {
    std::memcpy(p, text->data(), text->size());
    p += text->size();
    *p++ = after;
  }
  out.commit(p);
}

} // namespace

void copy_kept_snps(byte_source& bim, const char* bim_name, std::string_view chromosome,
                    kept_snps& snps, const char* ld_name, block_writer& out) {
  record_reader reader(bim, bim_name, 6);
  std::string name, position, allele_1, allele_2;
  while (reader.next_record()) {
    const bool on_chromosome = same_chromosome(reader.read_field(record_reader::max_field_length, "chromosome"),
                                               chromosome);
    int index = -1;
    if (on_chromosome) {
      name.assign(reader.read_field(record_reader::max_field_length, "SNP name"));
      index = snps.find(name);
    } else {
      reader.skip_field();
    }
    if (index < 0) {
      // Both branches above have taken two fields, chromosome and name, so fields 2 to 5 are left.
      for (int field = 2; field < 6; ++field) reader.skip_field();
      reader.end_record();
      continue;
    }
    // Only records of the chosen chromosome get this far, so the same name on another chromosome
    // does not count as a repeat.
    if (!snps.mark_listed(index)) {
      reader.fail("SNP " + quoted(name.data(), name.size()) +
                  " is listed more than once on the chromosome, and weighted_ld would give every one "
                  "the first one's position; name the variants uniquely (for example with PLINK's --set-missing-var-ids)");
    }
    reader.skip_field(); // genetic distance
    position.assign(reader.read_field(record_reader::max_field_length, "position"));
    check_position(reader, position);
    allele_1.assign(reader.read_field(record_reader::max_field_length, "allele"));
    allele_2.assign(reader.read_field(record_reader::max_field_length, "allele"));
    reader.end_record();
    write_snp(out, name, position, allele_1, allele_2);
  }
  // This can be asked only after the last record, as a SNP may be listed anywhere in the .bim.
  const int missing = snps.first_unlisted();
  if (missing >= 0) {
    const std::string& lacking = snps.name(missing);
    throw conversion_error(exit_bad_input,
                           located_message(ld_name, snps.first_line(missing),
                                           "SNP " + quoted(lacking.data(), lacking.size()) + " is not listed in " +
                                               bim_name + " on the chromosome"));
  }
}
