// Chromosome names as the inputs write them: "9", "chr9" and "CHR9" name
// the same chromosome, and so do PLINK's numeric codes and the letters
// ("23" and "chrX", "26" and "chrM").
#pragma once

#include <string>
#include <string_view>

// The name without a leading "chr" in any case, in capitals, with PLINK's
// codes as letters: 23 X, 24 Y, 25 XY (the pseudo-autosomal region), 26
// and M both MT.
std::string chromosome_code(std::string_view name);

// True when name and chosen name the same chromosome.
bool same_chromosome(std::string_view name, std::string_view chosen);

// The test a reader makes on every record: whether a name is the chosen
// chromosome, remembering the last name found either way, as files repeat
// their names line after line.
class chromosome_filter {
public:
  // With genes_of_xy, XY also takes the records of X: the pseudo-autosomal
  // SNPs are weighted by the genes of X.
  explicit chromosome_filter(std::string_view chosen, bool genes_of_xy = false);

  bool operator()(std::string_view name) {
    if (name == last_match_) return true;
    if (name == last_other_) return false;
    return check(name);
  }
  const std::string& code() const { return code_; }

private:
  bool check(std::string_view name);

  std::string code_;
  bool genes_of_xy_;
  std::string last_match_;
  std::string last_other_;
};
