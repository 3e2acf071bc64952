"""A set folder read as one network: the SNP list, the gene list, the LD pairs
and weighted_ld's output, with the LD value of each line recovered from the
output.

weighted_ld writes each line's value as 0.8 - (weight of the line's second
SNP - LD value), with six decimals: the LD value plus 0.4 into a SNP outside
every gene (weight 0.4), the LD value itself into a SNP in a gene (weight
0.8). So the LD value is the written value, less 0.4 into an intergenic SNP.
The written value is taken as an exact count of millionths, so the recovered
value is exactly the six-decimal number, with no trace of the 0.4 (0.424000
gives 0.024, not 0.024000000000000021). It is the LD value to six decimals:
weighted_ld reads the LD value in single precision, so a value with more
digits can differ in its sixth decimal.

The output is checked against the pairs file: two lines per pair, in the
pairs' order, with the pair's names and the value weighted_ld computes from
it (to the six-decimal rounding), so that an output left from other inputs is
an error rather than a wrong picture.

A folder of `weighted_ld_prepare --split` parts (part-0001/, part-0002/, ...)
is read as the one network of all its parts, which must be numbered from 1
without a gap and be as many as its part_count.txt counts, as weighted_ld_join
checks them.

The network's SNPs carry their study names: a name that weighted_ld's files
hold as an alias (@POSITION) is replaced by the name that the set's alias
table, chr9_snp_names.txt, gives it. Every name of a set that starts with
'@' is an alias, so a table that lacks one, or has a row of an alias that
the SNP list lacks, is an error. The check above works on the set's own
names."""

import bisect
import itertools
import os
import re
from dataclasses import dataclass, field

from .errors import tool_error
from .records import DECIMAL, integer, quoted, records

SNP_LIST = "chr9_raw_processed.txt"
GENE_LIST = "chr9_gene_processed.txt"
LD_PAIRS = "chr9_LD_unweighted.txt"
OUTPUT = "chr9_LD_processed.txt"
SNP_NAMES = "chr9_snp_names.txt"
# The names above and this one are those of src/common/weighted_ld_files.h.
PART_COUNT = "part_count.txt"
PART = re.compile(r"part-[0-9]{1,9}\Z")
COUNT = re.compile(r"[1-9][0-9]{0,8}\n\Z")
PREPARE_AGAIN = "run weighted_ld_prepare --split again"

IN_GENE_WEIGHT = 0.8
INTERGENIC_WEIGHT = 0.4
# The output's value as millionths: "-0.012000" or "1.234567". A value is
# at most 39 digits before the point, as "%f" writes the largest float.
OUTPUT_VALUE = re.compile(r"-?[0-9]{1,39}\.[0-9]{6}\Z")
RERUN = "the output is not weighted_ld's for these inputs; run weighted_ld again"


@dataclass
class gene:
    label: str
    start: int
    end: int


@dataclass
class ld_network:
    """The SNPs (by index, in the order the SNP lists give them), the genes,
    and one edge per output line: its two SNPs, the written value and the
    recovered LD value. Edges 2k and 2k + 1 are the two lines of pair k."""

    names: list = field(default_factory=list)
    positions: list = field(default_factory=list)
    snp_genes: list = field(default_factory=list)  # labels of the genes holding each SNP
    genes: list = field(default_factory=list)
    sources: list = field(default_factory=list)
    targets: list = field(default_factory=list)
    values: list = field(default_factory=list)
    lds: list = field(default_factory=list)

    def in_gene(self, snp):
        return bool(self.snp_genes[snp])

    def weight(self, snp):
        return IN_GENE_WEIGHT if self.snp_genes[snp] else INTERGENIC_WEIGHT

    def pair_count(self):
        return len(self.sources) // 2

    def degrees(self):
        """How many pairs name each SNP (a pair of a SNP with itself once)."""
        degree = [0] * len(self.names)
        for edge in range(0, len(self.sources), 2):
            a, b = self.sources[edge], self.targets[edge]
            degree[a] += 1
            if b != a:
                degree[b] += 1
        return degree


def gene_label(words):
    """The gene's name (the second text field, as weighted_ld_prepare writes
    gene_name there), else its first text field (gene_id, or a BED name)."""
    for text in (words[1], words[0]):
        if text != ".":
            return text
    return "%s-%s" % (words[3], words[4])


def read_gene_list(path):
    genes = []
    for number, words in records(path, 5):
        start = integer(path, number, words[3], "gene start")
        end = integer(path, number, words[4], "gene end")
        genes.append(gene(gene_label(words), start, end))
    return genes


class gene_finder:
    """The genes holding a position (start <= position <= end), found without
    a scan of them all: the genes sorted by start, with the largest end among
    each one and those before it."""

    def __init__(self, genes):
        self.order = sorted(range(len(genes)), key=lambda g: genes[g].start)
        self.genes = genes
        self.starts = [genes[g].start for g in self.order]
        self.reach = list(itertools.accumulate((genes[g].end for g in self.order), max))

    def labels(self, position):
        """The labels of the genes that hold position, in the gene list's
        order, as the node table lists them."""
        found = []
        i = bisect.bisect_right(self.starts, position)
        while i > 0 and self.reach[i - 1] >= position:
            i -= 1
            if self.genes[self.order[i]].end >= position:
                found.append(self.order[i])
        return [self.genes[g].label for g in sorted(found)]


def read_snp_list(path):
    """(name, position) of each SNP, the first one of a name only, as
    weighted_ld uses the first."""
    snps, seen = [], set()
    for number, words in records(path, 3):
        position = integer(path, number, words[1], "position")
        if words[0] not in seen:
            seen.add(words[0])
            snps.append((words[0], position))
    return snps


def read_snp_names(path, set_names):
    """{alias: study name} from a set's alias table, "ALIAS<TAB>NAME" a line,
    checked against the names of the set's SNP list: weighted_ld_prepare
    writes every name that starts with '@' as an alias, so each one the list
    names must have a row, and each row's alias must be named there. A set
    without a table (written before aliases were) has no alias, unless its
    SNP list holds a name that starts like one."""
    aliases = [name for name in set_names if name.startswith("@")]
    if not os.path.exists(path):
        if aliases:
            raise tool_error(path, "no such file, and the SNP list names %s, an alias: the set is incomplete; "
                             "run weighted_ld_prepare again" % quoted(aliases[0]))
        return {}
    names = {}
    for number, (alias, name) in records(path, 2):
        if not alias.startswith("@"):
            raise tool_error(path, "not an alias: " + quoted(alias), number)
        if alias in names:
            raise tool_error(path, "lists the alias %s twice" % quoted(alias), number)
        names[alias] = name
    for alias in aliases:
        if alias not in names:
            raise tool_error(path, "has no row for the alias %s that %s names: the set is incomplete; run "
                             "weighted_ld_prepare again" % (quoted(alias), SNP_LIST))
    if len(names) > len(set(aliases)):
        named = set(aliases)
        alias = next(alias for alias in names if alias not in named)
        raise tool_error(path, "has a row for the alias %s, which %s does not name: the table is from another run; "
                         "run weighted_ld_prepare again" % (quoted(alias), SNP_LIST))
    return names


def millionths(path, number, text):
    if not OUTPUT_VALUE.match(text):
        raise tool_error(path, "value is not weighted_ld's six-decimal number: %s; %s" % (quoted(text), RERUN), number)
    return int(text.replace(".", ""))


class network_reader:
    """Adds set folders, one after another, to one network."""

    def __init__(self):
        self.network = ld_network()
        self.index = {}
        self.finder = None
        self.gene_list_path = None

    def add_set(self, folder):
        path = lambda name: os.path.join(folder, name)
        genes = read_gene_list(path(GENE_LIST))
        if self.finder is None:
            self.network.genes = genes
            self.finder = gene_finder(genes)
            self.gene_list_path = path(GENE_LIST)
        elif genes != self.network.genes:
            raise tool_error(path(GENE_LIST), "differs from %s: the parts are not from one run" % self.gene_list_path)
        snps = read_snp_list(path(SNP_LIST))
        study_names = read_snp_names(path(SNP_NAMES), [name for name, _ in snps])
        for name, position in snps:
            self.add_snp(path(SNP_LIST), study_names.get(name, name), position)
        if not os.path.exists(path(OUTPUT)):
            raise tool_error(path(OUTPUT), "no such file: run weighted_ld in %s first" % folder)
        self.add_output(path(OUTPUT), path(LD_PAIRS), {name for name, _ in snps}, study_names)

    def add_snp(self, snp_list, name, position):
        network = self.network
        if name in self.index:
            if network.positions[self.index[name]] != position:
                raise tool_error(snp_list, "SNP %s at %d, but at %d in an earlier part" %
                                 (quoted(name), position, network.positions[self.index[name]]))
            return
        self.index[name] = len(network.names)
        network.names.append(name)
        network.positions.append(position)
        network.snp_genes.append(self.finder.labels(position))

    def add_output(self, output_path, pairs_path, listed, study_names):
        lines = records(output_path, 3)
        read_any = False
        for pair_number, (a, b, value_text) in records(pairs_path, 3):
            if not DECIMAL.match(value_text):
                raise tool_error(pairs_path, "LD value is not a decimal number: " + quoted(value_text), pair_number)
            value = float(value_text)
            for source, target in ((a, b), (b, a)):
                line = next(lines, None)
                if line is None and not read_any:
                    raise tool_error(output_path, "is empty, but %s holds pairs: weighted_ld empties its output "
                                     "when it fails; run weighted_ld again" % pairs_path)
                if line is None:
                    raise tool_error(output_path, "ends before the pair at %s:%d; %s" %
                                     (pairs_path, pair_number, RERUN))
                self.add_edge(output_path, line, listed, study_names, (source, target, value),
                              "%s:%d" % (pairs_path, pair_number))
                read_any = True
        extra = next(lines, None)
        if extra is not None:
            raise tool_error(output_path, "a line beyond the pairs of %s; %s" % (pairs_path, RERUN), extra[0])

    def add_edge(self, path, line, listed, study_names, expected, pair_place):
        number, (source, target, text) = line
        for name in (source, target):
            if name not in listed:
                raise tool_error(path, "SNP %s is not in the SNP list; %s" % (quoted(name), RERUN), number)
        micro = millionths(path, number, text)
        network = self.network
        s, t = (self.index[study_names.get(name, name)] for name in (source, target))
        weight = network.weight(t)
        want_source, want_target, ld = expected
        # The pair's value through single precision and six decimals: a
        # margin of the rounding, so that only other inputs are found.
        margin = 6e-7 + abs(ld) * 2**-23
        if (source, target) != (want_source, want_target) or abs(micro / 1e6 - (0.8 - (weight - ld))) > margin:
            raise tool_error(path, "%s is not weighted_ld's line for the pair at %s; %s" %
                             (quoted(" ".join(line[1])), pair_place, RERUN), number)
        network.sources.append(s)
        network.targets.append(t)
        network.values.append(micro / 1e6)
        network.lds.append((micro - (400000 if weight == INTERGENIC_WEIGHT else 0)) / 1e6)


def recorded_part_count(folder):
    """The count of the parts that weighted_ld_prepare --split wrote into
    folder with them: one line of 1 to 9 digits, the first not 0."""
    path = os.path.join(folder, PART_COUNT)
    if not os.path.exists(path):
        raise tool_error(path, "no such file: the count of the parts, which weighted_ld_prepare --split writes with "
                         "them, is missing, and without it a lost last part would go unseen; " + PREPARE_AGAIN)
    try:
        with open(path, "rb") as stream:
            text = stream.read(16)
    except OSError as error:
        raise tool_error(path, "cannot read: " + error.strerror)
    line = text.decode("utf-8", "surrogateescape")
    if not COUNT.match(line):
        shown = quoted(text[:12].decode("utf-8", "surrogateescape"))
        raise tool_error(path, "not a count of parts: %s; %s" % (shown, PREPARE_AGAIN), 1)
    return int(line)


def part_name(number, digits):
    return "part-%0*d" % (digits, number)


def set_folders(folder):
    """The set folders of DIR: DIR itself, or its --split parts in order."""
    if not os.path.isdir(folder):
        raise tool_error(folder, "no such folder")
    if os.path.exists(os.path.join(folder, SNP_LIST)):
        return [folder]
    parts = sorted((name for name in os.listdir(folder)
                    if PART.match(name) and os.path.isdir(os.path.join(folder, name))),
                   key=lambda name: int(name[5:]))
    if not parts and not os.path.exists(os.path.join(folder, PART_COUNT)):
        raise tool_error(folder, "holds neither %s nor --split parts (part-0001/, ...)" % SNP_LIST)
    count = recorded_part_count(folder)
    for expected, name in enumerate(parts, 1):
        number = int(name[5:])
        if number < expected:
            raise tool_error(folder, "two parts of one number: %s and %s" % (parts[expected - 2], name))
        if expected > count:
            raise tool_error(os.path.join(folder, name), "a part beyond the %d that %s counts: left from another run; "
                             "%s into a new or empty folder" % (count, PART_COUNT, PREPARE_AGAIN))
        if number != expected:
            raise tool_error(os.path.join(folder, part_name(expected, len(name) - 5)),
                             "no such part, but %s is there: a part is missing; %s" % (name, PREPARE_AGAIN))
    if len(parts) < count:
        raise tool_error(os.path.join(folder, part_name(len(parts) + 1, max(4, len(str(count))))),
                         "no such part, but %s counts %d parts: a part is missing; %s" % (PART_COUNT, count, PREPARE_AGAIN))
    return [os.path.join(folder, name) for name in parts]


def read_network(folder):
    reader = network_reader()
    for part in set_folders(folder):
        reader.add_set(part)
    return reader.network
