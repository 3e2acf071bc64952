"""The network as a genome-browser track: a BEDPE file with one row per LD
pair, sorted, compressed with bgzip and indexed with tabix (both through
pysam, htslib's own code), so that IGV, JBrowse 2 and tabix read it by
region.

Each row holds the pair's left SNP first (start1 <= start2), in BED
coordinates (a SNP at position P spans P - 1 to P), then the standard
BEDPE name, score and strands, then the two SNP names, the LD value and
the two directed values of weighted_ld's output:

  chrom1 start1 end1 chrom2 start2 end2 name score strand1 strand2
  snp1 snp2 ld value_1_2 value_2_1

The score is the LD value in thousandths, rounded, held to 0..1000: the
range in which browsers shade a feature by its score. The index spans each
row from start1 to end2, so a region query returns every pair whose arc
crosses the region. A .tbi index holds positions up to 2^29.

The parts of a --split folder are read one after another, each one's rows
sorted into a file, and the files merged: a chromosome's track is written
in the memory of its largest part."""

import contextlib
import heapq
import itertools
import os

from .errors import quoted, tool_error
from .pairs import left_first, millionths
from .set_folder import network_reader, set_folders

COLUMNS = ("chrom1", "start1", "end1", "chrom2", "start2", "end2", "name", "score", "strand1", "strand2",
           "snp1", "snp2", "ld", "value_1_2", "value_2_1")
ENDING = ".bedpe.gz"
INDEX_ENDING = ".tbi"
LARGEST_POSITION = 2**29  # the largest end a .tbi index holds


def score(ld):
    """The LD value in thousandths, rounded half up, held to 0..1000."""
    return min(1000, max(0, (millionths(ld) + 500) // 1000))


def check_chromosome(name):
    """The chromosome name as browsers match it: no blank or control
    character (it is a field), and no leading '#' (a comment line)."""
    if not name or name.startswith("#") or any(c.isspace() or not c.isprintable() for c in name):
        raise tool_error(None, "--chromosome-name %s cannot be a BEDPE chromosome: it must be a word of printable "
                         "characters that does not start with '#'" % quoted(name))


def check_position(network, snp, folder):
    if not 1 <= network.positions[snp] <= LARGEST_POSITION:
        raise tool_error(folder, "SNP %s is at position %d; a BEDPE file with a tabix index holds positions 1 to %d" %
                         (quoted(network.names[snp]), network.positions[snp], LARGEST_POSITION))


def sorted_rows(network, chromosome, folder):
    """The text of each pair's row, sorted by the left SNP's position, then
    the right one's, then the pairs' order."""
    rows = []
    positions, names = network.positions, network.names
    for p in left_first(network):
        check_position(network, p.left, folder)
        check_position(network, p.right, folder)
        start, end = positions[p.left], positions[p.right]
        text = "%s\t%d\t%d\t%s\t%d\t%d\t%s-%s\t%d\t.\t.\t%s\t%s\t%.6f\t%.6f\t%.6f\n" % (
            chromosome, start - 1, start, chromosome, end - 1, end, names[p.left], names[p.right], score(p.ld),
            names[p.left], names[p.right], p.ld, p.forward, p.backward)
        rows.append((start, end, p.number, text))
    rows.sort()
    return [row[3] for row in rows]


def row_order(row):
    fields = row.split("\t", 5)
    return int(fields[1]), int(fields[4])


def parts_one_by_one(folder):
    """The network after each set folder of DIR is read into it, holding
    that folder's pairs alone: a whole chromosome's pairs are never held
    at once, while the parts are checked against each other as one
    network."""
    reader = network_reader()
    for part in set_folders(folder):
        reader.add_set(part)
        yield reader.network
        network = reader.network
        for edges in (network.sources, network.targets, network.values, network.lds):
            del edges[:]


def write_bedpe(folder, path, chromosome):
    """Writes path and path.tbi, both or neither: each part's rows sorted
    into a file of its own, then all merged in order into the track."""
    import pysam
    from .output_file import replaced_together
    check_chromosome(chromosome)
    with replaced_together([path, path + INDEX_ENDING]) as (data, index):
        runs = []
        for number, network in enumerate(parts_one_by_one(folder)):
            runs.append(os.path.join(os.path.dirname(data), "part-%d.bedpe" % number))
            with open(runs[-1], "w", encoding="utf-8") as run:
                run.writelines(sorted_rows(network, chromosome, folder))
        try:
            with contextlib.ExitStack() as files, pysam.BGZFile(data, "wb") as stream:
                rows = heapq.merge(*(files.enter_context(open(run, encoding="utf-8")) for run in runs), key=row_order)
                stream.write(("#" + "\t".join(COLUMNS) + "\n").encode("utf-8"))
                while True:
                    block = "".join(itertools.islice(rows, 10000))
                    if not block:
                        break
                    stream.write(block.encode("utf-8"))
            pysam.tabix_index(data, force=True, seq_col=0, start_col=1, end_col=5, zerobased=True, meta_char="#",
                              index=index)
        except OSError as error:
            raise tool_error(path, "cannot write: " + (error.strerror or str(error))) from None


def bedpe_path(path):
    return path.lower().endswith(ENDING) and len(os.path.basename(path)) > len(ENDING)
