/*
 * Scans the arguments in order and returns a fixed text for the first that asks for help or the
 * version, or null so that main goes on to convert. Both texts are string constants, so the
 * pointer stays valid and the caller frees nothing.
 */
#include "command_line.h"

#include <cstring>

namespace {

constexpr const char* version_text = "weighted_ld " WEIGHTED_LD_VERSION "\n";

// The file names and the 2000 limit are typed out here, so a change to the constants the program
// uses needs the same edit in this text.
constexpr const char* help_text =
    "usage: weighted_ld\n"
    "Turns the LD pairs of one chromosome into a weighted, directed LD list: every pair\n"
    "'A B value' becomes the lines 'A B' and 'B A', each value raised by 0.4 unless the\n"
    "line's second SNP lies inside a gene.\n"
    "\n"
    "Takes no arguments. Reads three files in the working directory and writes a fourth\n"
    "(the names keep chr9_ whatever the chromosome):\n"
    "  chr9_raw_processed.txt   SNP list: name, position, a third field (at most 2000)\n"
    "  chr9_gene_processed.txt  gene list: three fields, then start and end\n"
    "  chr9_LD_unweighted.txt   LD pairs: two SNP names and an LD value\n"
    "  chr9_LD_processed.txt    the output, written anew\n"
    "weighted_ld_prepare writes the three inputs from PLINK's LD table and variant list\n"
    "and a GTF or BED annotation, and with --split, parts of at most 2000 SNPs for a\n"
    "larger chromosome. Silent on success; on failure one line on stderr and a nonzero\n"
    "exit status. See man weighted_ld.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n";

} // namespace

const char* informational_text(int argc, const char* const* argv) {
  // Starts past the program name. Whole arguments are compared, so "-hV" matches neither option.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return help_text;
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) return version_text;
  }
  return nullptr;
}
