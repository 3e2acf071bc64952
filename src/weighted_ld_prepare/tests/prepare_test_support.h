// What the end-to-end tests of the built weighted_ld_prepare share.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ld_table.h"
#include "test_support.h"

// Writes the kept pairs as the LD pair list does.
struct pair_text : kept_pair_sink {
  std::string text;
  void add(const kept_pair& pair) override {
    text.append(pair.name_a).append(" ").append(pair.name_b).append(" ").append(pair.value).append("\n");
  }
};

// The built program as shell words, under the checker when there is one.
inline std::string prepare_program() { return under_checker(PREPARE_PROGRAM); }

// count SNPs s0, s1, ... at positions 1000 and on as a .bim, and the LD
// table of each one with the next: every pair brings one more SNP, so that
// 2001 or more need --split.
struct snp_chain {
  std::string bim;
  std::string ld;
};
inline snp_chain chain_of_snps(int count) {
  snp_chain chain{"", " CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2\n"};
  for (int i = 0; i < count; ++i) {
    chain.bim += "9 s" + std::to_string(i) + " 0 " + std::to_string(1000 + i) + " A G\n";
    if (i > 0) chain.ld += "9 1 s" + std::to_string(i - 1) + " 9 2 s" + std::to_string(i) + " 0.5\n";
  }
  return chain;
}

// Every file, folder and link under dir, hidden ones too, in name order: one
// line each, with a file's bytes, so that two states compare whole.
inline std::string tree_state(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(dir).string();
    if (entry.is_symlink()) {
      lines.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_directory()) {
      lines.push_back(name + "/");
    } else if (entry.is_regular_file()) {
      lines.push_back(name + ": " + read_file(entry.path()));
    } else {
      lines.push_back(name + " (neither file nor folder)");
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string state;
  for (const std::string& line : lines) state += line + "\n";
  return state;
}

// Whether a run left a folder of its new files (.weighted_ld_prepare.*)
// anywhere under dir.
inline bool holds_run_folder(const std::filesystem::path& dir) {
  return tree_state(dir).find(".weighted_ld_prepare.") != std::string::npos;
}
