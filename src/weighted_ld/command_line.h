// The only arguments weighted_ld reads: --help and --version. Every other
// argument is ignored, as the program takes none.
#pragma once

// What --help / -h or --version / -V asks for (the first of them in argv),
// to be printed on stdout instead of converting; nullptr when neither is
// given.
const char* informational_text(int argc, const char* const* argv);
