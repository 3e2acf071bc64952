"""The node table that weighted_ld_prepare --node-table writes: a
tab-separated header, then one row per SNP. Columns are found by name, so
columns added later do no harm.

Genes are told apart by the gene_keys column, one key per gene of the genes
column, unique on the chromosome: two genes of one name (the many U6 genes)
stay two. A table written before that column existed names its genes by
genes alone."""

from array import array
from dataclasses import dataclass, field

from .errors import tool_error
from .records import integer, quoted, text_lines

NEEDED = ("snp", "position", "genes", "degree")
GENE_KEYS = "gene_keys"


@dataclass
class chromosome_nodes:
    """One entry per row: the SNP's name, position, degree and whether it
    lies in a gene; and each gene's span over its SNPs (first, last
    position), by its key."""

    names: list = field(default_factory=list)
    positions: array = field(default_factory=lambda: array("q"))
    degrees: array = field(default_factory=lambda: array("q"))
    in_gene: bytearray = field(default_factory=bytearray)
    gene_spans: dict = field(default_factory=dict)


def column_numbers(path, header):
    columns = header.split("\t")
    missing = [name for name in NEEDED if name not in columns]
    if missing:
        raise tool_error(path, "no %s column; the header names %s" %
                         (" or ".join(quoted(name) for name in missing), ", ".join(columns)), 1)
    keys = columns.index(GENE_KEYS) if GENE_KEYS in columns else columns.index("genes")
    return len(columns), [columns.index(name) for name in NEEDED] + [keys]


def read_node_table(path):
    rows = text_lines(path)
    width, (snp, position, genes, degree, keys) = column_numbers(path, next(rows, (1, ""))[1])
    nodes = chromosome_nodes()
    for number, line in rows:
        fields = line.split("\t")
        if fields == [""]:
            continue
        if len(fields) != width:
            raise tool_error(path, "expected %d tab-separated fields, found %d" % (width, len(fields)), number)
        where = integer(path, number, fields[position], "position")
        nodes.names.append(fields[snp])
        nodes.positions.append(where)
        nodes.degrees.append(integer(path, number, fields[degree], "degree"))
        nodes.in_gene.append(fields[genes] != ".")
        if fields[genes] != ".":
            for gene in fields[keys].split(","):
                first, last = nodes.gene_spans.get(gene, (where, where))
                nodes.gene_spans[gene] = (min(first, where), max(last, where))
    if not nodes.names:
        raise tool_error(path, "holds no SNP")
    return nodes
