"""The overview of a chromosome from its node table: each SNP's number of LD
partners (degree) along the chromosome, SNPs in genes marked, with the median
degree of each kind per window, and below it the genes per Mb.

The node table holds the SNPs that have an LD pair; a SNP without one is not
in it, and the title says so. The genes are those with a SNP in the table,
told apart by their keys, and the density counts each once, at the middle of
its SNPs, in bins of 1 Mb (narrower on a short stretch).

A whole chromosome has a few hundred thousand SNPs: their points are drawn
as one raster image (in an SVG or PDF too), and the medians and the gene
density are counted per window with numpy."""

import numpy as np
from matplotlib.figure import Figure

from .picture_files import (DPI, INTERGENIC_COLOUR, IN_GENE_COLOUR, chromosome_title, count, drawn_name, mb_axis, save,
                            snp_markers)

WIDTH, HEIGHT = 12.0, 6.0  # inches
WINDOWS = 200  # windows along the chromosome for the medians
DENSITY_BIN = 1.0  # Mb, the gene density's bin
LEAST_BINS = 10  # on a stretch shorter than this many Mb, narrower bins


def window_edges(x):
    low, high = float(x.min()), float(x.max())
    if high == low:
        low, high = low - 0.5, high + 0.5
    return np.linspace(low, high, WINDOWS + 1)


def window_medians(x, y, edges):
    """The median of y in each window that holds a point; NaN elsewhere."""
    window = np.clip(np.searchsorted(edges, x, side="right") - 1, 0, len(edges) - 2)
    order = np.argsort(window, kind="stable")
    window, y = window[order], y[order]
    medians = np.full(len(edges) - 1, np.nan)
    starts = np.searchsorted(window, np.arange(len(edges)))
    for w in range(len(edges) - 1):
        if starts[w] < starts[w + 1]:
            medians[w] = np.median(y[starts[w]:starts[w + 1]])
    return medians


def density_bins(low, high):
    """The gene density's bin edges in Mb, at whole multiples of the bin:
    1 Mb, or on a stretch shorter than LEAST_BINS Mb the widest of 0.5,
    0.2, 0.1, ... Mb that gives LEAST_BINS bins."""
    width = DENSITY_BIN
    for step in (0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001):
        if (high - low) / width >= LEAST_BINS:
            break
        width = step
    first, last = np.floor(low / width), np.floor(high / width) + 1
    return np.arange(first, last + 1) * width


def genes_per_mb(spans, edges):
    """The genes in each bin, per Mb: each gene counted once, in the bin that
    holds the middle of its SNPs (first, last position)."""
    middles = [(first + last) / 2e6 for first, last in spans]
    counts, _ = np.histogram(middles, bins=edges)
    return counts / (edges[1] - edges[0])


def degree_text(ld_cutoff):
    if ld_cutoff is None:
        return "partners in the LD table, cut-off not given"
    return "partners at LD value \u2265 %g" % ld_cutoff


def title_of(nodes, chromosome, degree, in_gene, ld_cutoff):
    low, high = min(nodes.positions) / 1e6, max(nodes.positions) / 1e6
    place = "%s: " % chromosome if chromosome else ""
    hub = int(np.argmax(degree))
    return ("%s%s (SNPs without one are not in the node table), %.2f-%.2f Mb, %s (%.0f%%)\n"
            "degree (%s): median %g, highest %d (%s at %.3f Mb); %s" %
            (place, count(len(nodes.names), "SNPs with an LD pair"), low, high, count(int(in_gene.sum()), "in genes"),
             100 * in_gene.mean(), degree_text(ld_cutoff), np.median(degree), degree[hub],
             drawn_name(nodes.names[hub]), nodes.positions[hub] / 1e6,
             count(len(nodes.gene_spans), "genes with SNPs")))


def draw_chromosome(nodes, path, chromosome_name=None, dpi=DPI, ld_cutoff=None):
    chromosome = chromosome_title(chromosome_name)
    x = np.frombuffer(nodes.positions, dtype=np.int64) / 1e6
    degree = np.frombuffer(nodes.degrees, dtype=np.int64)
    in_gene = np.frombuffer(nodes.in_gene, dtype=np.uint8).astype(bool)
    edges = window_edges(x)
    middles = (edges[:-1] + edges[1:]) / 2

    figure = Figure(figsize=(WIDTH, HEIGHT))
    degree_axes = figure.add_axes([0.06, 0.36, 0.9, 0.46])
    genes_axes = figure.add_axes([0.06, 0.1, 0.9, 0.2], sharex=degree_axes)
    for where, colour in ((~in_gene, INTERGENIC_COLOUR), (in_gene, IN_GENE_COLOUR)):
        degree_axes.scatter(x[where], degree[where], s=1.5, color=colour, alpha=0.3, linewidths=0, rasterized=True)
    for where, colour, name in ((~in_gene, "0.1", "median outside genes"), (in_gene, "#8c1c2b", "median in genes")):
        if where.any():
            degree_axes.plot(middles, window_medians(x[where], degree[where], edges), color=colour, linewidth=1.4,
                             label=name)
    degree_axes.set_ylabel("LD partners (degree)" if ld_cutoff is None else "degree (LD value \u2265 %g)" % ld_cutoff)
    degree_axes.set_title("lines: the median degree per %.2f Mb" % (edges[1] - edges[0]), loc="right", fontsize=8,
                          color="0.3")
    degree_axes.set_ylim(bottom=0)
    degree_axes.tick_params(labelbottom=False)
    degree_axes.legend(handles=snp_markers() + degree_axes.get_lines(), loc="lower left", bbox_to_anchor=(0, 1),
                       fontsize=8, ncol=4, frameon=False)

    bins = density_bins(edges[0], edges[-1])
    density = genes_per_mb(nodes.gene_spans.values(), bins)
    genes_axes.stairs(density, bins, fill=True, color=IN_GENE_COLOUR, alpha=0.8, linewidth=0)
    genes_axes.set_ylabel("genes per Mb\n(%g Mb bins)" % (bins[1] - bins[0]))
    genes_axes.set_ylim(bottom=0)
    genes_axes.set_xlim(edges[0] - (edges[-1] - edges[0]) * 0.01, edges[-1] + (edges[-1] - edges[0]) * 0.01)
    mb_axis(genes_axes, chromosome)
    figure.suptitle(title_of(nodes, chromosome, degree, in_gene, ld_cutoff), x=0.06, y=0.98, ha="left", va="top",
                    fontsize=11)
    save(figure, path, dpi)
