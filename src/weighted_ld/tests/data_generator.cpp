/*
 * Makes pseudo-random input text from one seeded engine. The constructor draws the SNP names and
 * positions; the writers print them, a gene list, and pairs of names from the same set. Values,
 * separators and line ends all draw on the shared engine, so the text depends on the options and
 * on the order in which the writers are called.
 */
#include "data_generator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long chromosome_9_length = 138394717;

} // namespace

data_generator::data_generator(const data_options& options)
    : options_(options), random_(options.seed) {
  std::uniform_int_distribution<long> position(1, chromosome_9_length);
  for (int s = 0; s < options_.snps; ++s) positions_.push_back(position(random_));
  // Sorting makes neighbouring indexes neighbours on the chromosome, which partner_of relies on
  // for its nearby pairs.
  std::sort(positions_.begin(), positions_.end());
  std::uniform_int_distribution<long> id(1000, 999999999);
  for (int s = 0; s < options_.snps; ++s) {
    names_.push_back("rs" + std::to_string(id(random_)));
  }
  if (!options_.tricky) return;
  // Needs at least one SNP, or the range is empty.
  std::uniform_int_distribution<int> pick(0, options_.snps - 1);
  for (int s = 0; s < options_.snps; ++s) {
    switch (random_() % 16) {
    // 50000000 becomes -50000, and anything below 1000 becomes 0. This runs after the sort, so a
    // tricky list is no longer in position order.
    case 0: positions_[s] = -positions_[s] / 1000; break;
    case 1: names_[s] = names_[pick(random_)]; break; // a duplicate name
    // 2 + 17 = 19 bytes. The digit is s % 10, so SNPs 3 and 13 would get the same name if both
    // landed here.
    case 2: names_[s] = "rs" + std::string(17, static_cast<char>('0' + s % 10)); break;
    case 3: names_[s] += "\xc3\xa9\xff"; break;
    case 4: positions_[s] = random_() % 2 ? 2147483647 : -2147483647 - 1; break;
    default: break;
    }
  }
}

std::string data_generator::separator() {
  if (!options_.tricky) return " ";
  static const char* const separators[] = {" ", " ", "\t", "  ", " \t ", "\t\t"};
  return separators[random_() % 6];
}

std::string data_generator::line_end() {
  if (!options_.tricky) return "\n";
  static const char* const ends[] = {"\n", "\n", "\r\n", " \n", "\t\r\n"};
  return ends[random_() % 5];
}

void data_generator::blank_lines(std::FILE* out) {
  if (options_.tricky && random_() % 20 == 0) std::fputs(random_() % 2 ? "\n" : " \t\r\n", out);
}

void data_generator::write_snp_list(std::FILE* out) {
  for (int s = 0; s < options_.snps; ++s) {
    blank_lines(out);
    // The temporary strings live until the end of the full expression, so the c_str() pointers
    // stay valid during the call.
    std::fprintf(out, "%s%s%ld%s%s", names_[s].c_str(), separator().c_str(), positions_[s],
                 separator().c_str(), random_() % 2 ? "A/G" : "C/T");
    // The last line of a tricky file sometimes has no line end.
    if (!(options_.tricky && s + 1 == options_.snps && random_() % 2)) {
      std::fputs(line_end().c_str(), out);
    }
  }
}

void data_generator::write_gene_list(std::FILE* out) {
  std::uniform_int_distribution<long> position(1, chromosome_9_length);
  // Lengths spread like real genes' (for 2000 genes, a median of about 29 kb)
  // and together cover about half the chromosome, so about half the SNPs lie
  // inside a gene whatever the gene count.
  const double mean_length = 0.7 * chromosome_9_length / std::max(options_.genes, 1);
  // A lognormal with sigma 1 has mean exp(mu + 0.5), hence the - 0.5. For 2000 genes the mean is
  // about 48400. The lengths add up to 0.7 of the chromosome, but random overlaps leave about 1 -
  // exp(-0.7), or half, covered.
  std::lognormal_distribution<double> length(std::log(mean_length) - 0.5, 1.0);
  for (int g = 0; g < options_.genes; ++g) {
    blank_lines(out);
    long start = position(random_);
    long end = start + static_cast<long>(length(random_));
    if (options_.tricky) {
      switch (random_() % 8) {
      case 0: std::swap(start, end); break;
      // A start of 3000000 gives -3000 to 2000, a gene across zero.
      case 1: start = -start / 1000; end = start + 5000; break;
      case 2: { // a gene that ends exactly at one SNP and starts at another
        const long a = positions_[random_() % positions_.size()];
        const long b = positions_[random_() % positions_.size()];
        start = std::min(a, b);
        end = std::max(a, b);
        // Two random SNPs are usually far apart, and such a gene could cover much of the
        // chromosome; it shrinks to the single position start.
        if (end - start > 100000) end = start;
        break;
      }
      default: break;
      }
    }
    std::fprintf(out, "GENE%d%sENSG%011d%sprotein_coding%s%ld%s%ld%s", g, separator().c_str(), g,
                 separator().c_str(), separator().c_str(), start, separator().c_str(), end,
                 line_end().c_str());
  }
}

// One call in ten picks any SNP. The others step 1 or more places up or down, about 6.7 on
// average. Clamping at the ends can return snp itself: 0 with a step of -3 gives 0.
int data_generator::partner_of(int snp) {
  if (random_() % 10 == 0) return static_cast<int>(random_() % names_.size());
  std::geometric_distribution<int> distance(0.15);
  const int d = (distance(random_) + 1) * (random_() % 2 ? 1 : -1);
  return std::clamp(snp + d, 0, options_.snps - 1);
}

std::string data_generator::ld_value_text() {
  char text[160];
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double r2 = unit(random_);
  // Realistic data uses cases 0 to 5 only; tricky data adds 6 to 11, with 11 reaching default.
  switch (random_() % (options_.tricky ? 12 : 6)) {
  case 0: std::snprintf(text, sizeof text, "%.8f", r2); break;
  case 1: std::snprintf(text, sizeof text, "%.6f", r2); break;
  case 2: std::snprintf(text, sizeof text, "%.3f", r2); break;
  // The cube makes small values common, and %g turns to exponent form below 1e-4: 0.04 gives
  // 6.4e-05.
  case 3: std::snprintf(text, sizeof text, "%.7g", r2 * r2 * r2); break;
  case 4: std::snprintf(text, sizeof text, "%.5e", r2 * 1e-3); break;
  case 5: std::snprintf(text, sizeof text, "%g", std::round(r2 * 100) / 100); break;
  case 6: std::snprintf(text, sizeof text, "+%.9E", r2); break;
  case 7: std::snprintf(text, sizeof text, "-%.10f", r2); break;
  case 8: std::snprintf(text, sizeof text, "%.30f", r2); break;
  case 9: { // exactly halfway between two floats, or just beside it
    const float f = static_cast<float>(r2);
    // The sum is taken in double, which holds the midpoint of two neighbouring floats exactly.
    // From 0.5 up the midpoint needs at most 25 decimals and its double neighbour 53, so the 100
    // printed below lose nothing there.
    double middle = (static_cast<double>(f) + std::nextafterf(f, 2.0f)) / 2;
    if (random_() % 3 == 0) middle = std::nextafter(middle, random_() % 2 ? 0.0 : 2.0);
    std::snprintf(text, sizeof text, "%.100f", middle);
    break;
  }
  case 10: {
    static const char* const odd[] = {"0", "-0", ".5", "5.", "1e-40", "1e-50", "0e0", "007",
                                      "3.4e38", "-1.5E+3", "0.0078125", "1"};
    return odd[random_() % 12];
  }
  default: // values whose shifted result lands on a six-decimal tie
    // An odd number from 1 to 255 over 128 has exactly seven decimals, the last a 5: 1 / 128 =
    // 0.0078125, halfway between 0.007812 and 0.007813.
    std::snprintf(text, sizeof text, "%.7f", static_cast<double>(random_() % 128 * 2 + 1) / 128);
    break;
  }
  return text;
}

void data_generator::write_ld_pairs(std::FILE* out) {
  std::uniform_int_distribution<int> pick(0, options_.snps - 1);
  for (long p = 0; p < options_.pairs; ++p) {
    blank_lines(out);
    const int a = pick(random_);
    const int b = partner_of(a);
    std::fprintf(out, "%s%s%s%s%s", names_[a].c_str(), separator().c_str(), names_[b].c_str(),
                 separator().c_str(), ld_value_text().c_str());
    if (!(options_.tricky && p + 1 == options_.pairs && random_() % 2)) {
      std::fputs(line_end().c_str(), out);
    }
  }
}
