"""The two commands: their options, and the one line they print when they
cannot do the whole job (exit status 1). They print nothing on success."""

import argparse
import importlib
import math
import os
import signal
import sys

from .errors import one_line, tool_error
from .output_file import CAUGHT_SIGNALS, PLACED_FILES, remove_partial_files

DEBIAN_PACKAGES = {"matplotlib": "python3-matplotlib", "networkx": "python3-networkx", "numpy": "python3-numpy",
                   "pysam": "python3-pysam"}


class one_line_parser(argparse.ArgumentParser):
    """The options of a command whose help is its description, written out in
    full; usage errors as one line, exit status 1, like every other failure."""

    def __init__(self, prog, usage, description):
        super().__init__(prog=prog, usage=usage, description=description, add_help=False,
                         formatter_class=argparse.RawDescriptionHelpFormatter)
        self.add_argument("-h", "--help", action="help", help=argparse.SUPPRESS)

    def error(self, message):
        raise tool_error(None, message + " (see --help)")


def require(module):
    """The module, or a tool_error that names the Debian package that has it."""
    try:
        return importlib.import_module(module)
    except ImportError as error:
        missing = (error.name or module).split(".")[0]
        package = DEBIAN_PACKAGES.get(missing, "python3-" + missing)
        raise tool_error(missing, "not installed for %s; on Debian: apt-get install %s" % (sys.executable, package))


def fail(program, message):
    print("%s: %s" % (program, one_line(message)), file=sys.stderr)
    return 1


def run(program, job):
    """Runs job(), turning a tool_error into one line on stderr and exit status
    1. What no check foresaw is one line too, never a traceback.

    A terminating signal ends the command where it comes: the handler removes
    the files being written, prints its line and ends the program by that
    signal, so that no exception is raised into code that would print it and
    go on (a lock's release inside an import, a finally block). The launcher
    blocks these signals before anything else; they are unblocked once the
    handlers are in place, so that one that comes while Python loads the
    modules is held until then. A signal ignored at the start stays ignored."""

    def on_signal(number, _):
        remove_partial_files()
        # A signal held back while the output was renamed into place comes
        # after it: the output is whole, and stays.
        kept = " and ".join(PLACED_FILES)
        outcome = "%s complete and kept" % kept if kept else "no file written"
        line = "%s: interrupted by %s; %s" % (program, signal.Signals(number).name, outcome)
        os.write(2, (one_line(line) + "\n").encode())
        signal.signal(number, signal.SIG_DFL)
        os.kill(os.getpid(), number)

    for number in CAUGHT_SIGNALS:
        if signal.getsignal(number) is not signal.SIG_IGN:
            signal.signal(number, on_signal)
    try:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, CAUGHT_SIGNALS)
        job()
        return 0
    except tool_error as error:
        return fail(program, str(error))
    except Exception as error:
        return fail(program, "unexpected %s: %s" % (type(error).__name__, str(error).strip().split("\n")[-1]))


def finite_number(text):
    try:
        number = float(text)
    except ValueError:
        number = math.nan
    if not math.isfinite(number):
        raise argparse.ArgumentTypeError("not a finite number: %r" % text)
    return number


def common_options(parser, version):
    parser.add_argument("-o", "--output", metavar="FILE", required=True, help=argparse.SUPPRESS)
    parser.add_argument("--version", action="version", version="%s %s" % (parser.prog, version), help=argparse.SUPPRESS)
    parser.add_argument("--chromosome-name", metavar="NAME", help=argparse.SUPPRESS)
    parser.add_argument("--ld-cutoff", metavar="X", type=finite_number, help=argparse.SUPPRESS)


PLOT_HELP = """\
Draws a set folder's network as a picture of the locus: one arc per LD pair
over the SNPs' positions, coloured by the LD value (recovered from
weighted_ld's output) and wider the higher it is, the SNPs marked by whether
they lie in a gene, and the genes below, named and stacked in rows. Or, with
--style heatmap, the genes over the LD heatmap: one cell per pair in a
triangle, the SNPs in their order, joined to their positions by map lines;
--style both draws the arcs, the genes and the heatmap. With
--chromosome, draws the overview of a chromosome from its node table
(weighted_ld_prepare --node-table): each SNP's number of LD partners along
the chromosome, SNPs in genes marked, and the genes per Mb.

DIR holds weighted_ld's three inputs and its output (chr9_raw_processed.txt,
chr9_gene_processed.txt, chr9_LD_unweighted.txt, chr9_LD_processed.txt), or
is a folder of weighted_ld_prepare --split parts (part-0001/, ...) and their
count (part_count.txt), drawn as one network. The format follows FILE's ending: .png, .svg (text kept as
text) or .pdf.

FILE.html writes an interactive page instead: one file that holds its data
and its script and loads nothing from a network, so that it opens offline
in any web browser. It draws the arcs over the SNP axis, the genes, and
the LD heatmap below (one cell per pair, the SNPs in position order, joined
to their places on the genome by map lines); the wheel zooms, a drag pans;
pointing at a SNP shows its name, position, genes, degree and weight, and
clicking it highlights its partners and lists their values; a slider hides
the pairs below an LD value. A page holds at most 100,000 pairs, the
strongest, and says so when it leaves pairs out; its heatmap is cut, and
its map lines thinned, as the picture's are, and it says what that leaves
out. Of the options, a page takes --chromosome-name, --min-value and
--max-depth.

options:
  -o, --output FILE       the picture to write, or the page (FILE.html)
  --chromosome-name NAME  the chromosome named in the title and the axis (9
                          or chr9); the set's files do not name it
  --min-value X           draw only the pairs whose LD value is X or more
  --label-top N           name the N SNPs with the most LD partners among
                          the arcs drawn (after --min-value and
                          --most-arcs), each with that count in brackets
  --style STYLE           arcs (the default), heatmap or both
  --reference SNP[,SNP...]
                          colour each SNP by its LD value with the
                          reference it has the highest value with, in a
                          track of one row per reference (at most 10)
  --most-arcs N           draw at most N arcs, the strongest (default
                          5000; 0 draws every pair); the picture says
                          how many pairs have no arc
  --max-depth N           cut the heatmap's triangle at N SNPs apart (in
                          their order by position); the picture or page
                          says how many pairs lie farther apart. By
                          default it is cut at the depth that holds 95%
                          of the pairs, where that is at most half the
                          deepest pair's; 0 draws the whole triangle
  --dpi N                 the resolution in dots per inch (default 150):
                          of a PNG, and of the heatmap's cells and the
                          overview's points in an SVG or PDF; the picture
                          is 12 inches wide
  --chromosome NODES      draw the overview of a chromosome from its node
                          table (tab-separated, with the columns snp,
                          position, genes and degree) instead of a set
  --ld-cutoff X           with --chromosome: the least LD value of the
                          pairs that the table's degree counts (PLINK's
                          --ld-window-r2, or weighted_ld_prepare
                          --min-value), named beside degree
  -h, --help              print this help and exit
  --version               print the version and exit

On failure it prints one line on stderr and exits with status 1, leaving no
FILE behind (an existing FILE stays as it was)."""

PLOT_USAGE = """weighted_ld_plot DIR -o FILE [--style arcs|heatmap|both] [--reference SNP[,SNP...]]
                        [--chromosome-name NAME] [--min-value X] [--label-top N] [--most-arcs N] [--max-depth N]
                        [--dpi N]
       weighted_ld_plot --chromosome NODES -o FILE [--chromosome-name NAME] [--ld-cutoff X] [--dpi N]
       weighted_ld_plot DIR -o FILE.html [--chromosome-name NAME] [--min-value X] [--max-depth N]
       weighted_ld_plot --help | --version"""


def picture_path(parser, path):
    if os.path.splitext(path)[1].lower() not in (".png", ".svg", ".pdf", ".html"):
        parser.error("the picture's name must end in .png, .svg or .pdf (or .html, for a page): %s" % path)
    return path


def page_job(parser, options, path):
    """The interactive page of a set folder: no library needed."""
    from .html_page import write_page
    from .set_folder import read_network
    if options.chromosome:
        parser.error("a page (.html) shows a set folder, not --chromosome")
    # Every option but these draws a picture: one given is refused.
    drawing = [name for name, value in sorted(vars(options).items()) if value != parser.get_default(name)
               and name not in ("folder", "output", "chromosome_name", "min_value", "max_depth")]
    if drawing:
        parser.error("%s: for pictures (.png, .svg, .pdf), not a page (.html)" %
                     ", ".join("--" + name.replace("_", "-") for name in drawing))
    network = read_network(options.folder)
    if not network.names:
        raise tool_error(options.folder, "holds no SNP: nothing to draw")
    write_page(network, path, options.chromosome_name, options.min_value, options.max_depth)


def plot_main(version, arguments=None):
    parser = one_line_parser("weighted_ld_plot", PLOT_USAGE, PLOT_HELP)
    parser.add_argument("folder", metavar="DIR", nargs="?", help=argparse.SUPPRESS)
    parser.add_argument("--chromosome", metavar="NODES", help=argparse.SUPPRESS)
    parser.add_argument("--min-value", metavar="X", type=finite_number, help=argparse.SUPPRESS)
    parser.add_argument("--label-top", metavar="N", type=int, default=0, help=argparse.SUPPRESS)
    parser.add_argument("--dpi", metavar="N", type=int, default=150, help=argparse.SUPPRESS)
    parser.add_argument("--style", choices=("arcs", "heatmap", "both"), help=argparse.SUPPRESS)
    parser.add_argument("--reference", metavar="SNP[,SNP...]", action="append", default=[], help=argparse.SUPPRESS)
    parser.add_argument("--most-arcs", metavar="N", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--max-depth", metavar="N", type=int, help=argparse.SUPPRESS)
    common_options(parser, version)

    def job():
        options = parser.parse_args(arguments)
        if (options.folder is None) == (options.chromosome is None):
            parser.error("give either a set folder DIR or --chromosome NODES")
        set_only = (options.min_value is not None, options.label_top, options.style, options.reference,
                    options.most_arcs is not None)
        if options.chromosome and any(set_only):
            parser.error("--min-value, --label-top, --style, --reference and --most-arcs draw a set folder, "
                         "not --chromosome")
        if options.folder and options.ld_cutoff is not None:
            parser.error("--ld-cutoff names the cut-off of a node table's degree: it goes with --chromosome")
        if options.label_top < 0 or (options.most_arcs or 0) < 0:
            parser.error("--label-top and --most-arcs take a count of 0 or more")
        if options.style == "heatmap" and (options.label_top or options.most_arcs is not None):
            parser.error("--label-top and --most-arcs draw on the arcs: give --style arcs or both")
        if (options.max_depth or 0) < 0:
            parser.error("--max-depth takes a number of SNPs apart, 0 or more (0 draws the whole triangle)")
        if not 10 <= options.dpi <= 1200:
            parser.error("--dpi takes a resolution of 10 to 1200")
        path = picture_path(parser, options.output)
        if path.lower().endswith(".html"):
            page_job(parser, options, path)
            return
        if options.max_depth is not None and options.style not in ("heatmap", "both"):
            parser.error("--max-depth cuts the heatmap: give --style heatmap or both")
        require("matplotlib")
        if options.chromosome:
            from .chromosome_picture import draw_chromosome
            from .node_table import read_node_table
            draw_chromosome(read_node_table(options.chromosome), path, options.chromosome_name, options.dpi,
                            options.ld_cutoff)
            return
        from .locus_picture import MOST_ARCS, draw_locus
        from .reference_snps import reference_names
        from .set_folder import read_network
        references = reference_names(options.reference)
        network = read_network(options.folder)
        if not network.names:
            raise tool_error(options.folder, "holds no SNP: nothing to draw")
        draw_locus(network, path, options.chromosome_name, options.min_value, options.label_top, options.dpi,
                   options.style or "arcs", references, MOST_ARCS if options.most_arcs is None else options.most_arcs,
                   options.folder, options.max_depth)

    return run(parser.prog, job)


EXPORT_HELP = """\
Writes a set folder's network as a directed graph file that networkx,
igraph, Cytoscape and Gephi read: GraphML (FILE.graphml) or GEXF
(FILE.gexf, written through networkx). Nodes are the SNPs, named by their
SNP names, with the attributes position (int), weight (double: 0.8 in a
gene, 0.4 outside), in_gene (boolean), genes (string: their names joined
by commas, or "."), degree (int: the pairs that name the SNP) and, with
--chromosome-name, chromosome (string). Edges are weighted_ld's output
lines, from the line's first SNP to its second, with value (double: the
line's value, also the GEXF edge's weight) and ld (double: the LD value
recovered from it, to six decimals). The graph has region (string: the
positions of the first and last SNP, START-END), version (string: this
program's) and, where given, chromosome and ld_cutoff (double); a GEXF
file, which has no graph attributes, says them in its description.

Or writes a genome-browser track (FILE.bedpe.gz, with --chromosome-name):
one BEDPE row per pair, the left SNP first, in BED coordinates, with the
columns chrom1 start1 end1 chrom2 start2 end2 name score strand1 strand2
snp1 snp2 ld value_1_2 value_2_1 (score: the LD value in thousandths,
0 to 1000; the values: weighted_ld's lines from snp1 to snp2 and back),
sorted, compressed with bgzip and indexed with tabix as FILE.bedpe.gz.tbi
(through python3-pysam). `tabix FILE.bedpe.gz C:START-END` prints the
pairs whose span crosses START-END; IGV and JBrowse 2 draw them as arcs.

DIR holds weighted_ld's three inputs and its output (chr9_raw_processed.txt,
chr9_gene_processed.txt, chr9_LD_unweighted.txt, chr9_LD_processed.txt), or
is a folder of weighted_ld_prepare --split parts (part-0001/, ...) and their
count (part_count.txt), written as one network.

options:
  -o, --output FILE       the file to write: FILE.graphml, FILE.gexf or
                          FILE.bedpe.gz (and then FILE.bedpe.gz.tbi)
  --chromosome-name NAME  the chromosome, written as given; the set's
                          files do not name it. Needed for FILE.bedpe.gz,
                          on whose rows it must be named as the genome
                          browser names it (chr9 for UCSC's names, 9 for
                          Ensembl's)
  --ld-cutoff X           the least LD value of the pairs (PLINK's
                          --ld-window-r2, or weighted_ld_prepare
                          --min-value), written as the graph's ld_cutoff
  -h, --help              print this help and exit
  --version               print the version and exit

On failure it prints one line on stderr and exits with status 1, leaving no
FILE behind (an existing FILE, and its index, stay as they were)."""

EXPORT_USAGE = """weighted_ld_export DIR -o FILE.graphml|FILE.gexf [--chromosome-name NAME] [--ld-cutoff X]
       weighted_ld_export DIR -o FILE.bedpe.gz --chromosome-name NAME
       weighted_ld_export --help | --version"""


def export_main(version, arguments=None):
    parser = one_line_parser("weighted_ld_export", EXPORT_USAGE, EXPORT_HELP)
    parser.add_argument("folder", metavar="DIR", help=argparse.SUPPRESS)
    common_options(parser, version)

    def job():
        from .bedpe_file import bedpe_path, check_chromosome, write_bedpe
        from .graph_files import WRITERS, graph_attributes
        from .output_file import replaced_on_success
        from .set_folder import read_network
        options = parser.parse_args(arguments)
        if bedpe_path(options.output):
            if options.chromosome_name is None:
                parser.error("a .bedpe.gz track names the chromosome on each row: give --chromosome-name")
            if options.ld_cutoff is not None:
                parser.error("--ld-cutoff is written into a graph file; a .bedpe.gz track does not hold it")
            check_chromosome(options.chromosome_name)
            require("pysam")
            write_bedpe(options.folder, options.output, options.chromosome_name)
            return
        ending = os.path.splitext(options.output)[1].lower()
        if ending not in WRITERS:
            parser.error("the output's name must end in .graphml, .gexf or .bedpe.gz: %s" % options.output)
        if ending == ".gexf":
            require("networkx")
        network = read_network(options.folder)
        about = graph_attributes(network, options.chromosome_name, options.ld_cutoff, "%s %s" % (parser.prog, version))
        with replaced_on_success(options.output) as stream:
            WRITERS[ending](network, stream, options.output, about)

    return run(parser.prog, job)
