# Packages of everything installed: a Debian package (cpack -G DEB) on
# Linux. The Windows zip, which holds both Windows builds, is made by
# windows/package.sh. Included last by the top-level CMakeLists.txt.
set(CPACK_PACKAGE_VENDOR "weighted_ld developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weighted, directed LD lists of the SNPs of one chromosome")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_PACKAGE_NAME weighted-ld)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "weighted_ld maintainers <weighted-ld@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# weighted_ld_plot and weighted_ld_export run on Debian's Python 3; the
# libraries they import are recommended, not required, so that the two
# converters install without matplotlib's dependencies (without them, the
# commands say which package to install). CPack adds the C++ programs'
# libraries to Depends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib, python3-networkx")
# What the workflow in /usr/share/weighted-ld/workflow runs, and what
# weighted_ld_export writes genome-browser tracks with.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "snakemake, plink1.9, zstd, python3-pysam")
# The long description: the summary above becomes its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"weighted_ld turns a list of pairwise linkage-disequilibrium values between
the SNPs of one chromosome into a weighted, directed LD list for network
analyses. Every pair becomes two directed lines, and a line's value is raised
by 0.4 unless its second SNP lies inside a gene. It reads a SNP list, a gene
list and the LD pairs from fixed files in the working directory, streams the
LD pairs, and checks every record, reporting a bad one with its file and line.
weighted_ld_prepare writes those three files from PLINK's .bim and LD table
and a GTF or BED gene annotation, with any variant IDs (long, missing or
repeated), and weighted_ld_join joins a chromosome's converted parts into
one network that shows the study's IDs. weighted_ld_plot draws a network as a
picture of the locus (LD arcs over the SNPs, above the genes) or of a whole
chromosome, and weighted_ld_export writes it as GraphML for networkx, igraph,
Cytoscape and Gephi. A Snakemake workflow in /usr/share/weighted-ld/workflow
runs PLINK and the programs for every chromosome of a study, and for the
regions asked for, with pictures for its report.")

# Debian's own files in the package's documentation folder, and its manual
# pages compressed: done on the staged files, just before packaging
# (CPACK_PRE_BUILD_SCRIPTS: CMake 3.19 or later, as in Debian 12).
set(CPACK_WEIGHTED_LD_DEBIAN_FILES ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian_files.cmake)

include(CPack)
