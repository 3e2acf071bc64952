/*
 * Turns the command line into a prepare_options, or throws a bad-input error through fail.
 * parse_options walks the arguments once, and flag_slot and option_slot map a name to the member
 * of the options that takes it. An empty string in that member means not given, which the checks
 * for repeats, missing options and forbidden combinations all rely on. After the walk one of three
 * modes is settled: --check, --renamed-bim, or a plain conversion, each with its own rules on what
 * must and must not be present.
 */
#include "options.h"

#include <algorithm>
#include <string_view>

#include "conversion_error.h"

const char* const usage_text =
    "usage: weighted_ld_prepare --bim FILE --ld FILE --genes FILE --chromosome NAME\n"
    "                           [--region START-END | --region GENE] [--flank BP]\n"
    "                           [--value COLUMN] [--min-value X]\n"
    "                           [--gene-types TYPE,...]\n"
    "                           [--split] [--node-table FILE] [--output-dir DIR]\n"
    "                           [--allow-intergenic]\n"
    "       weighted_ld_prepare --check --genes FILE [--gene-types TYPE,...] [--bim FILE]\n"
    "                           [--chromosome NAME]... [--region R]... [--flank BP]\n"
    "       weighted_ld_prepare --bim FILE --renamed-bim FILE\n"
    "       weighted_ld_prepare --help | --version\n"
    "\n"
    "Writes weighted_ld's three inputs into DIR (default: the working directory):\n"
    "  chr9_raw_processed.txt   the SNPs of the kept pairs, from PLINK's .bim or PLINK 2's .pvar\n"
    "  chr9_LD_unweighted.txt   the pairs of the chromosome, from PLINK 1.9's --r2 or --r table (.ld)\n"
    "                           or PLINK 2's --r2-unphased, --r2-phased, --r-unphased or --r-phased\n"
    "                           table (.vcor)\n"
    "  chr9_gene_processed.txt  the genes of the chromosome, from a GTF (.gtf) or BED (.bed) file\n"
    "Any input may be gzip- or zstd-compressed (.gz, .zst). NAME matches with or without a\n"
    "leading 'chr';\n"
    "23, 24, 25 and 26 are X, Y, XY and MT, and M is MT; XY takes the genes of X.\n"
    "\n"
    "  --region START-END  keep the pairs whose two SNPs both lie in START to END\n"
    "                      (1-based, inclusive: 21,900,000-22,100,000, chr9:21900000-22100000,\n"
    "                      21.9Mb-22.1Mb or 21.9-22.1Mb)\n"
    "  --region GENE       the bounds of the gene of that name or ID in the annotation\n"
    "                      (in any letter case when only one gene matches)\n"
    "  --flank BP          widen the region on both sides (500000, 500kb, 0.5Mb, 1Mb)\n"
    "  --value COLUMN      the table's value column (default: R2 or R, or PLINK 2's one\n"
    "                      statistic column; for example DP or DPRIME)\n"
    "  --min-value X       keep the pairs whose value is at least X\n"
    "  --gene-types TYPE,...\n"
    "                      keep only the GTF genes whose gene_type (or gene_biotype)\n"
    "                      is one of these, for example protein_coding,lncRNA\n"
    "  --split             more than 2000 SNPs: write DIR/part-0001/, DIR/part-0002/, ...\n"
    "                      with at most 2000 SNPs each; DIR must be new or empty. The\n"
    "                      parts' weighted_ld outputs, joined in order, are the network.\n"
    "  --node-table FILE   one row per SNP of the network: snp, position, weight, genes,\n"
    "                      degree (its pairs) and value_sum (their values' sum)\n"
    "  --allow-intergenic  accept kept pairs whose SNPs all lie outside every gene (without\n"
    "                      it, that is an error: most likely the .bim and the annotation\n"
    "                      come from different genome builds)\n"
    "\n"
    "Each SNP is shown by its study name: its ID; CHR:POS:REF:ALT for the ID '.'; NAME~1,\n"
    "NAME~2, ... for a name listed more than once on its chromosome. A name longer than\n"
    "19 bytes, or starting with '@', stands in weighted_ld's files as an alias (@POSITION),\n"
    "which chr9_snp_names.txt maps back; weighted_ld_join and the Python commands show the\n"
    "study names.\n"
    "  --renamed-bim FILE  write the variant list (.bim or .pvar, every chromosome) with\n"
    "                      each ID replaced by the study name, for PLINK's --bim or --pvar\n"
    "\n"
    "--check reads the annotation (and the .bim) whole, as a conversion reads them, with the\n"
    "same errors, writes no file, and prints what they hold, one tab-separated line each:\n"
    "  genes CHROMOSOME CODE COUNT                   each chromosome of the annotation\n"
    "  snps CHROMOSOME CODE COUNT FIRST LAST GENES   each chromosome of the .bim: its SNPs,\n"
    "                                                their lowest and highest position, and\n"
    "                                                the genes its conversion reads\n"
    "  chromosome NAME CODE                          each --chromosome given\n"
    "  region TEXT CHROMOSOME CODE START END SNPS    each --region (a range C:START-END, or a\n"
    "                                                gene on any chromosome): its bounds and\n"
    "                                                the .bim's SNPs inside ('-' without --bim)\n"
    "CODE is the chromosome as --chromosome matches it: without 'chr', in capitals, X for 23.\n";

// The macro must expand to a string literal, because it is joined with its neighbours at compile
// time.
const char* const version_text = "weighted_ld_prepare " WEIGHTED_LD_VERSION "\n";

namespace {

// Never returns, so callers carry on below a failed test without a return of their own.
[[noreturn]] void fail(const std::string& what) {
  throw conversion_error(exit_bad_input, what + " (see --help)");
}

// The whole argument is compared, so a flag takes no value: --split=1 gets nullptr here, then
// again from option_slot for the name --split, and ends as an unknown option.
bool* flag_slot(prepare_options& options, std::string_view name) {
  if (name == "--check") return &options.check;
  if (name == "--split") return &options.split;
  if (name == "--allow-intergenic") return &options.allow_intergenic;
  return nullptr;
}

// The pointer leads into the caller's options, so it both receives the value and identifies the
// option: parse_options compares it with the addresses of region and chromosome. An option that
// takes a value is accepted only if it has a line here.
std::string* option_slot(prepare_options& options, std::string_view name) {
  if (name == "--bim") return &options.bim_file;
  if (name == "--ld") return &options.ld_file;
  if (name == "--genes") return &options.gene_file;
  if (name == "--chromosome") return &options.chromosome;
  if (name == "--output-dir") return &options.output_dir;
  if (name == "--region") return &options.region;
  if (name == "--flank") return &options.flank;
  if (name == "--value") return &options.value_column;
  if (name == "--min-value") return &options.min_value;
  if (name == "--node-table") return &options.node_table;
  if (name == "--gene-types") return &options.gene_type_list;
  if (name == "--renamed-bim") return &options.renamed_bim;
  return nullptr;
}

// "protein_coding,lncRNA": names separated by commas, none empty.
std::vector<std::string> gene_types_of(const std::string& list) {
  std::vector<std::string> types;
  for (std::size_t start = 0;;) {
    // Without a further comma find gives npos, which min cuts to the list's size. For "a,b" the
    // first round has start 0 and comma 1 and takes "a"; the second has start 2 and comma 3, the
    // size, and takes "b".
    const std::size_t comma = std::min(list.find(',', start), list.size());
    types.push_back(list.substr(start, comma - start));
    // One test covers a leading, a doubled and a trailing comma. For "a," the second round starts
    // at 2, the size itself, where substr is still valid and gives an empty name.
    if (types.back().empty()) {
      fail("option --gene-types " + quoted(list.data(), list.size()) +
           ": expected gene types separated by commas, such as protein_coding,lncRNA");
    }
    // Tested after the push, so that the last name is kept too.
    if (comma == list.size()) return types;
    start = comma + 1;
  }
}

// The options --check takes, beside --genes, and the ones it reads once
// for each time they are given.
void check_options(const prepare_options& options) {
  // Every option that --check refuses must be listed here, or it would be accepted and silently
  // ignored. This works because output_dir has not been given its default yet.
  const bool others = !options.ld_file.empty() || !options.output_dir.empty() || !options.value_column.empty() ||
                      !options.min_value.empty() || !options.node_table.empty() || !options.renamed_bim.empty() ||
                      options.split || options.allow_intergenic;
  if (others) fail("option --check takes --genes, --gene-types, --bim, --chromosome, --region and --flank alone");
  if (options.gene_file.empty()) fail("missing option --genes");
  // Looks at regions, not region: under --check parse_options puts the values of --region into the
  // vector and leaves the single string empty.
  if (!options.flank.empty() && options.regions.empty()) fail("option --flank needs --region");
}

} // namespace

// Expects argv[0] to be the program's name and starts after it. Errors come in the order of the
// arguments, and the rules on combinations are applied only once all of them are read.
prepare_options parse_options(int argc, const char* const* argv) {
  prepare_options options;
  // Found ahead of the main loop because --check may come after the options it affects: in
  // "--region A --region B --check" both regions must already go to the vector when they are met.
  const bool checking = std::find_if(argv + 1, argv + argc, [](const char* a) {
                          return std::string_view(a) == "--check";
                        }) != argv + argc;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // Returns at once, so nothing after it is read and no option is missed; an error in an earlier
    // argument is still thrown first.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
    if (argument == "--version") {
      options.version = true;
      return options;
    }
    if (bool* flag = flag_slot(options, argument)) {
      // The flag's own value serves as the record that it has been seen.
      if (*flag) fail("option " + std::string(argument) + " is given twice");
      *flag = true;
      continue;
    }
    // --name VALUE or --name=VALUE
    std::string_view name = argument;
    // Stays null until a value is found, which tells --name VALUE apart from --name=, whose value
    // is present but empty.
    const char* value = nullptr;
    // Only the first equals sign splits, so a value may contain others. In
    // "--region=21.9Mb-22.1Mb" it is at 8: the name is the first 8 characters and the value starts
    // at 9, still ending at the argument's own null.
    const std::size_t equals = argument.find('=');
    if (argument.substr(0, 2) == "--" && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argv[i] + equals + 1;
    }
    std::string* slot = option_slot(options, name);
    if (slot == nullptr) fail("unknown option " + quoted(name.data(), name.size()));
    if (value == nullptr) {
      if (i + 1 == argc) fail("option " + std::string(name) + " needs a value");
      // Steps i past the value, so the loop doesn't read it as an option, even when it starts with
      // dashes.
      value = argv[++i];
    }
    // Keeps the rule that an empty string means not given; without it "--bim=" would look like a
    // missing --bim, and a repeat after it would go unnoticed.
    if (*value == '\0') fail("option " + std::string(name) + " has an empty value");
    // Under --check these two may be repeated, so they go to the vectors in order and skip the
    // test for a second use below.
    if (checking && (slot == &options.region || slot == &options.chromosome)) {
      (slot == &options.region ? options.regions : options.chromosomes).emplace_back(value);
      continue;
    }
    if (!slot->empty()) fail("option " + std::string(name) + " is given twice");
    *slot = value;
  }
  // Done before the modes part, so a malformed list is reported ahead of a missing or forbidden
  // option.
  if (!options.gene_type_list.empty()) options.gene_types = gene_types_of(options.gene_type_list);
  if (checking) {
    check_options(options);
    return options;
  }
  // This mode needs only --bim and returns before the options of a conversion are required.
  if (!options.renamed_bim.empty()) {
    if (options.bim_file.empty()) fail("option --renamed-bim needs --bim");
    // Tests gene_type_list, the text as given, and runs before output_dir gets its default; a
    // default set earlier would make every use of --renamed-bim fail here.
    const bool others = !options.ld_file.empty() || !options.gene_file.empty() || !options.chromosome.empty() ||
                        !options.output_dir.empty() || !options.region.empty() || !options.flank.empty() ||
                        !options.value_column.empty() || !options.min_value.empty() ||
                        !options.node_table.empty() || !options.gene_type_list.empty() || options.split ||
                        options.allow_intergenic;
    if (others) fail("option --renamed-bim takes --bim alone: it writes the whole variant list renamed");
    return options;
  }
  // The order of the pairs decides which option is named when several are missing: with none
  // given, it is --bim.
  for (const auto& [slot, name] : {std::pair{&options.bim_file, "--bim"}, std::pair{&options.ld_file, "--ld"},
                                  std::pair{&options.gene_file, "--genes"},
                                  std::pair{&options.chromosome, "--chromosome"}}) {
    if (slot->empty()) fail(std::string("missing option ") + name);
  }
  if (!options.flank.empty() && options.region.empty()) fail("option --flank needs --region");
  // Set last and for a conversion alone, since the two other modes take a non-empty output_dir as
  // a sign that --output-dir was given.
  if (options.output_dir.empty()) options.output_dir = ".";
  return options;
}
