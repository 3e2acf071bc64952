// weighted_ld: turns the LD pairs of chromosome 9 into weighted, directed LD
// pairs. Reads and writes fixed files in the working directory; takes no
// arguments.
#include "conversion_run.h"

int main() { return run_conversion(); }
