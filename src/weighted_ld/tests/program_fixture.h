// The built program in a temporary directory holding the worked example's
// files and an earlier output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

inline const char* const snp_file = "chr9_raw_processed.txt";
inline const char* const ld_file = "chr9_LD_unweighted.txt";
inline const char* const gene_file = "chr9_gene_processed.txt";
inline const char* const output_file = "chr9_LD_processed.txt";

inline const char* const worked_ld_pairs = "rs1 rs2 0.25\nrs2 rs1 0.25\nrs1 rs1 0.5\nrs2 rs2 0.0\nrs1 rs2 1.0\n";
inline const char* const worked_output =
    "rs1 rs2 0.250000\nrs2 rs1 0.650000\n"
    "rs2 rs1 0.650000\nrs1 rs2 0.250000\n"
    "rs1 rs1 0.900000\nrs1 rs1 0.900000\n"
    "rs2 rs2 0.000000\nrs2 rs2 0.000000\n"
    "rs1 rs2 1.000000\nrs2 rs1 1.400000\n";

// Differs from any converted output, so a test can tell an untouched file from an emptied or
// rewritten one.
inline const char* const earlier_output = "an earlier result\n";

class ProgramTest : public ::testing::Test {
protected:
  // Tests that loop over cases call this again to restore all four files before they damage the
  // next one.
  void SetUp() override {
    write_file(dir / snp_file, "rs1 100 A/G\nrs2 200 C/T\n");
    write_file(dir / gene_file, "GENE1 ENSG1 protein_coding 150 250\n");
    write_file(dir / ld_file, worked_ld_pairs);
    write_file(dir / output_file, earlier_output);
  }
  run_result run(const std::string& arguments = "") {
    return run_in(dir.path(), weighted_ld_program() + " " + arguments);
  }
  std::string output() { return read_file(dir / output_file); }

  temp_dir dir;
};

