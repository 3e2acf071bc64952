// How a study's variants are named: the study name of each variant of a
// chromosome, which every output a user reads shows, and the short alias
// that stands for it in weighted_ld's table when the study name cannot.
//
// - The ID as the variant list writes it, byte for byte, of any length.
// - ID "." (missing): CHR:POS:REF:ALT, with the chromosome as the line
//   writes it, and REF and ALT from a .pvar's columns, or a .bim's A2 and
//   A1 (as PLINK writes them when it imports a VCF).
// - A name (after the rule above) listed more than once on the chromosome:
//   NAME~1, NAME~2, ... in the list's order on the chromosome. A NAME~N that
//   is itself another variant's name there is an error.
// - In a set, a study name that weighted_ld's table cannot hold (longer
//   than 19 bytes, or starting with the bytes of a UTF-8 byte-order mark,
//   which weighted_ld drops from the start of its file), or that starts
//   with '@' as an alias does, is written as an alias: @POSITION, or
//   @POSITION.K for the K-th such variant at one position, in list order;
//   the set's chr9_snp_names.txt maps it back. So every name of a set that
//   starts with '@' is an alias, which a reader finds in the table or
//   refuses the set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The ID of a variant without one, as PLINK writes it.
constexpr std::string_view missing_variant_id = ".";

// CHR:POS:REF:ALT, the name of a variant whose ID is missing.
std::string missing_id_name(std::string_view chromosome, std::int32_t position, std::string_view ref,
                            std::string_view alt);

// NAME~N, the name of the N-th (from 1) listing of a name listed more than once.
std::string repeated_name(std::string_view name, int listing);

// Whether a set cannot hold the name as it is: weighted_ld's table cannot,
// or it would read as an alias.
bool needs_alias(std::string_view name);

// @POSITION when one variant at position needs an alias, else
// @POSITION.K for the K-th (from 1) of them; "" when that is longer than
// weighted_ld's table holds (a million such variants at one position).
std::string alias_name(std::int32_t position, int number, int count);
