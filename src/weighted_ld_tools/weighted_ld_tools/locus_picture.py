"""The picture of a locus: the LD pairs as arcs over the SNPs' positions,
above the genes stacked in rows; or the genes over the LD heatmap
(ld_heatmap), or both: the arcs, the genes, then the heatmap. With reference
SNPs, a track of their LD values (reference_snps) lies under the SNP axis,
and the SNPs on the axis take the colours of their bins.

Each pair is one quadratic Bezier curve whose top is half the pair's
distance high, so a longer pair makes a higher arc. All arcs are one
PathCollection and all SNP points one scatter: a hundred thousand pairs are
one artist, not a hundred thousand. The LD value sets an arc's colour and
width in LEVELS steps, and the colours are opaque, weak ones paled towards
white. So the arcs of one step can be one path in an SVG or a PDF, which
keeps them fast to write, while a PNG draws each arc as a path of its own,
which is faster there; both give the same picture.

Above MOST_ARCS pairs, only the strongest are drawn as arcs, and the panel
says how many were left out: a region of hundreds of thousands of pairs
would otherwise be one blot, and slow to draw."""

import numpy as np
from matplotlib.cm import ScalarMappable
from matplotlib.collections import PathCollection
from matplotlib.colors import ListedColormap, Normalize
from matplotlib.figure import Figure
from matplotlib.patches import Rectangle
from matplotlib.path import Path

from . import ld_heatmap, reference_snps
from .picture_files import (DPI, INTERGENIC_COLOUR, IN_GENE_COLOUR, chromosome_title, count, drawn_name, mb_axis,
                            picture_format, save, snp_markers, text_width)

WIDTH = 12.0  # inches
LEFT, RIGHT = 0.35, 1.25  # margins, inches; the colour bar is in the right one
ARCS_HEIGHT, ROW_HEIGHT, MOST_ROWS = 4.2, 0.3, 12
GENE_FONT, LABEL_FONT = 7.5, 7.0
ARC_CODES = [Path.MOVETO, Path.CURVE3, Path.CURVE3]
LEVELS = 64  # steps of the LD value for the arcs' colours and widths
MOST_ARCS = 5000  # the arcs drawn at most, by default: the strongest
GAP, AXIS_GAP = 0.1, 0.5  # inches between panels, and under the genes' position axis


def pairs_of(network, min_value):
    """(first SNP, second SNP, LD value) of each pair at or above min_value,
    weakest first, so that the strongest arcs are drawn on top."""
    a = np.array(network.sources[0::2], dtype=np.int64)
    b = np.array(network.targets[0::2], dtype=np.int64)
    ld = np.array(network.lds[0::2], dtype=float)
    if min_value is not None:
        keep = ld >= min_value
        a, b, ld = a[keep], b[keep], ld[keep]
    order = np.argsort(ld, kind="stable")
    return a[order], b[order], ld[order]


def strongest(pairs, most):
    """The strongest `most` of the pairs (sorted weakest first), cut at a
    value: those at or above the most-th highest value, or, where ties there
    would pass `most`, those above it (all of them where every pair ties).
    Returns the pairs and the lowest value kept, or None where all are kept."""
    a, b, ld = pairs
    if not most or len(ld) <= most:
        return pairs, None
    start = np.searchsorted(ld, ld[len(ld) - most], side="left")
    if len(ld) - start > most and ld[-1] > ld[start]:
        start = np.searchsorted(ld, ld[start], side="right")
    return (a[start:], b[start:], ld[start:]), float(ld[start])


def left_out_note(axes, drawn, of, lowest):
    """Says in the arcs' panel which pairs have no arc."""
    axes.text(0.005, 0.99, "arcs: the %s strongest of %s pairs (LD value %g or more); %s weaker pairs not drawn "
              "(--most-arcs)" % ("{:,}".format(drawn), "{:,}".format(of), lowest, "{:,}".format(of - drawn)),
              transform=axes.transAxes, ha="left", va="top", fontsize=GENE_FONT, color="0.3", gid="arcs-left-out")


def arc_vertices(x, a, b):
    """The three points of the curve from each pair's first SNP to its second."""
    start, end = x[a], x[b]
    vertices = np.empty((len(a), 3, 2))
    vertices[:, 0] = np.column_stack([start, np.zeros(len(a))])
    # The control point twice as high as the curve's top.
    vertices[:, 1] = np.column_stack([(start + end) / 2, np.abs(end - start)])
    vertices[:, 2] = np.column_stack([end, np.zeros(len(a))])
    return vertices


def arc_colours():
    """Viridis in LEVELS steps, weak steps paled towards white, so that the
    strong arcs stand out from the many weak ones; the colour bar shows the
    same."""
    steps = np.linspace(0, 1, LEVELS)
    colours = ScalarMappable(Normalize(0, 1), "viridis").to_rgba(steps)
    strength = (0.3 + 0.7 * steps)[:, None]
    colours[:, :3] = colours[:, :3] * strength + (1 - strength)
    return ListedColormap(colours, "viridis, paled")


def arc_collection(x, a, b, ld, norm, path_per_step):
    """The arcs, weakest first: one path per step of the LD value, or one per
    arc, each with its step's colour and width."""
    level = np.rint(np.clip(norm(ld), 0, 1) * (LEVELS - 1)).astype(int)
    vertices = arc_vertices(x, a, b)
    if path_per_step:
        levels = np.unique(level)
        steps = [vertices[level == step] for step in levels]
        paths = [Path(arcs.reshape(-1, 2), np.tile(ARC_CODES, len(arcs))) for arcs in steps]
    else:
        levels = level
        paths = [Path(v, ARC_CODES) for v in vertices]
    return PathCollection(paths, facecolors="none", edgecolors=arc_colours()(levels),
                          linewidths=0.35 + 2.2 * levels / (LEVELS - 1), gid="arcs", zorder=1)


def value_scale(ld):
    """From 0 to 1 for r² and D'; wider where values fall outside (signed r)."""
    low = min(0.0, float(ld.min())) if len(ld) else 0.0
    high = max(1.0, float(ld.max())) if len(ld) else 1.0
    return Normalize(low, high)


def x_range(positions):
    low, high = min(positions) / 1e6, max(positions) / 1e6
    margin = max((high - low) * 0.02, 0.0005)
    return low - margin, high + margin


def gene_rows(genes, low, high, mb_per_point):
    """(gene, row, named) for the genes in low..high Mb, packed into rows so
    that no two genes, with their names, overlap; a gene whose name finds no
    room in MOST_ROWS rows is drawn unnamed where its bar fits."""
    gap = 6 * mb_per_point
    shown = sorted((g for g in genes if g.start <= g.end and g.end / 1e6 >= low and g.start / 1e6 <= high),
                   key=lambda g: (g.start, g.end))
    named_end, bar_end, placed = [], [], []
    for g in shown:
        start, end = max(g.start / 1e6, low), min(g.end / 1e6, high)
        half_name = text_width(drawn_name(g.label), GENE_FONT) * mb_per_point / 2
        left, right = min(start, (start + end) / 2 - half_name), max(end, (start + end) / 2 + half_name)
        row = next((r for r, e in enumerate(named_end) if e + gap < left), None)
        if row is None and len(named_end) < MOST_ROWS:
            row = len(named_end)
            named_end.append(right)
            bar_end.append(end)
        if row is not None:
            named_end[row] = max(named_end[row], right)
            bar_end[row] = max(bar_end[row], end)
            placed.append((g, row, True))
            continue
        row = min(range(len(bar_end)), key=lambda r: (bar_end[r] + gap >= start, r))
        bar_end[row] = max(bar_end[row], end)
        placed.append((g, row, False))
    return placed


def row_count(placed):
    return 1 + max((row for _, row, _ in placed), default=0)


def no_y_axis(axes):
    """Only the bottom line of the axes' frame: no y ticks, no other sides."""
    axes.set_yticks([])
    for side in ("left", "right", "top"):
        axes.spines[side].set_visible(False)


def draw_genes(axes, placed, low, high):
    for g, row, named in placed:
        start, end = max(g.start / 1e6, low), min(g.end / 1e6, high)
        # A gene shorter than a pixel still shows: the bar's edge has a width.
        axes.add_patch(Rectangle((start, -row - 0.08), end - start, 0.16, facecolor=IN_GENE_COLOUR,
                                 edgecolor=IN_GENE_COLOUR, linewidth=0.6))
        if named:
            axes.text((start + end) / 2, -row - 0.2, drawn_name(g.label), ha="center", va="top", fontsize=GENE_FONT)
    unnamed = sum(not named for _, _, named in placed)
    if unnamed:
        axes.text(1, 0, "%d genes unnamed: no room" % unnamed, transform=axes.transAxes, ha="right", va="bottom",
                  fontsize=GENE_FONT, color="0.4")
    axes.set_ylim(-row_count(placed) + 0.1, 0.35)
    no_y_axis(axes)
    if not placed:
        axes.text(0.5, 0.5, "no gene in this range", transform=axes.transAxes, ha="center", va="center",
                  fontsize=GENE_FONT, color="0.4")


def spread(xs, least_gap):
    """The positions moved apart, in order, so that neighbours are at least
    least_gap apart, as little as that takes."""
    placed = []
    for x in xs:
        placed.append(max(x, placed[-1] + least_gap) if placed else x)
    # Centre the moved run on the original positions.
    shift = (sum(xs) - sum(placed)) / len(xs) if xs else 0
    return [p + shift for p in placed]


def drawn_degrees(snps, a, b):
    """How many of the pairs drawn name each SNP (a pair of a SNP with
    itself once)."""
    return np.bincount(a, minlength=snps) + np.bincount(b[a != b], minlength=snps)


def label_hubs(axes, network, x, how_many, top, mb_per_point, pairs):
    """Names the how_many SNPs with the most partners among the pairs drawn
    above the arcs, each joined to its point by a thin line; a SNP with no
    arc drawn is not named."""
    degree = drawn_degrees(len(network.names), pairs[0], pairs[1])
    hubs = sorted(np.argsort(-degree, kind="stable")[:min(how_many, np.count_nonzero(degree))], key=lambda s: x[s])
    label_x = spread([x[s] for s in hubs], LABEL_FONT * 1.4 * mb_per_point)
    for snp, lx in zip(hubs, label_x):
        axes.plot([x[snp], lx], [0, top * 0.8], color="0.35", linewidth=0.5, zorder=4)
        axes.text(lx, top * 0.81, "%s (%d)" % (drawn_name(network.names[snp]), degree[snp]), rotation=90, ha="center",
                  va="bottom", fontsize=LABEL_FONT, zorder=5)


def span_text(bases):
    return "{:,.2f} Mb".format(bases / 1e6) if bases >= 1e7 else "{:,.0f} kb".format(bases / 1e3)


def title_of(network, chromosome, drawn, min_value):
    low, high = min(network.positions), max(network.positions)
    place = "{}:{:,}-{:,}".format(chromosome, low, high) if chromosome else "{:,}-{:,}".format(low, high)
    pairs = count(network.pair_count(), "pairs")
    if min_value is not None:
        pairs += " ({:,} drawn: LD value at least {:g})".format(drawn, min_value)
    in_genes = sum(map(bool, network.snp_genes))
    return "%s (%s)\n%s, %s, %s" % (place, span_text(high - low), count(len(network.names), "SNPs"), pairs,
                                     count(in_genes, "SNPs in genes"))


def locus_figure(panels):
    """The figure, its height the sum of its panels', and the axes of each
    panel, named, from top to bottom; every panel but the heatmap's shares
    the genes' x axis, and beside the arcs and the heatmap is the axes of a
    colour bar ("arcs colours", "triangle colours")."""
    top_margin, bottom_margin = 0.75, 0.55
    gaps = [{"genes": AXIS_GAP, "map": 0}.get(name, GAP) for name, _ in panels[:-1]]
    height = top_margin + sum(h for _, h in panels) + sum(gaps) + bottom_margin
    figure = Figure(figsize=(WIDTH, height))
    in_figure = lambda left, bottom, width, h: [left / WIDTH, bottom / height, width / WIDTH, h / height]
    axes, top = {}, height - top_margin
    for (name, h), gap in zip(panels, gaps + [0]):
        shared = axes.get("genes") or axes.get("arcs") if name not in ("map", "triangle") else None
        axes[name] = figure.add_axes(in_figure(LEFT, top - h, WIDTH - LEFT - RIGHT, h), sharex=shared)
        if name in ("arcs", "triangle"):
            # The heatmap's bar hangs from the panel's top, below the legend
            # of the reference track above.
            bar = h - 0.6 if name == "arcs" else min(h - 0.45, 3.0)
            bottom = top - h + 0.3 if name == "arcs" else top - 0.35 - bar
            axes[name + " colours"] = figure.add_axes(in_figure(WIDTH - RIGHT + 0.25, bottom, 0.15, bar))
        top -= h + gap
    return figure, axes


def snp_points(axes, x, y, in_gene, reference_values=None):
    """The SNPs as points on an axis at height y, coloured by whether they lie
    in a gene, or, with reference SNPs, by the bin of their value in the
    track (reference_values), the strongest on top."""
    if reference_values is not None:
        order = np.argsort(np.nan_to_num(reference_values, nan=-np.inf), kind="stable")
        axes.scatter(x[order], np.full(len(order), y), s=10, c=reference_snps.bin_colours(reference_values[order]),
                     linewidths=0, zorder=3, gid="snps-by-reference", clip_on=False)
        return
    for where, colour, name in ((~in_gene, INTERGENIC_COLOUR, "snps-outside-genes"),
                                (in_gene, IN_GENE_COLOUR, "snps-in-genes")):
        axes.scatter(x[where], np.full(where.sum(), y), s=10, color=colour, linewidths=0, zorder=3, gid=name,
                     clip_on=False)


def draw_arcs(figure, axes, colour_axes, x, pairs, norm, path_per_step):
    """The arcs and the colour bar; returns the height of the highest arc."""
    a, b, _ = pairs
    axes.add_collection(arc_collection(x, *pairs, norm, path_per_step))
    no_y_axis(axes)
    axes.tick_params(labelbottom=False)
    figure.colorbar(ScalarMappable(norm, arc_colours()), cax=colour_axes).set_label("LD value (arc colour and width)")
    spans = np.abs(x[b] - x[a])
    return float(spans.max()) / 2 if len(spans) else 0.0


def arcs_panel(figure, axes, network, x, pairs, options):
    """The arcs' panel: the arcs (at most most_arcs of them), the SNPs on the
    axis, the hubs' names; its x limits are the genes'."""
    drawn, lowest = strongest(pairs, options["most_arcs"])
    arcs_axes = axes["arcs"]
    highest = draw_arcs(figure, arcs_axes, axes["arcs colours"], x, drawn, options["norm"],
                        options["path_per_step"])
    snp_points(arcs_axes, x, 0, options["in_gene"], options["reference_values"])
    if options["references"]:
        reference_snps.mark_references(arcs_axes, x, 0, options["references"])
    low, high = options["x_range"]
    top = (highest if highest > 0 else (high - low) * 0.05) * 1.05
    if lowest is not None:
        top *= 1.08
        left_out_note(arcs_axes, len(drawn[0]), len(pairs[0]), lowest)
    if options["label_top"] > 0:
        top *= 1.35
        label_hubs(arcs_axes, network, x, options["label_top"], top, options["mb_per_point"], drawn)
    arcs_axes.set_ylim(-top * 0.02, top)


def heatmap_panels(figure, axes, x, pairs, options):
    """The map lines from the SNP axis to the SNPs' order, and the triangle
    under them."""
    low, high = options["x_range"]
    x_limits = options["rank_limits"]
    i, j, order = options["ranks"]
    rank_fraction = np.empty(len(x))
    rank_fraction[order] = (np.arange(len(x)) - x_limits[0]) / (x_limits[1] - x_limits[0])
    ld_heatmap.draw_map(axes["map"], (x - low) / (high - low), rank_fraction, options["references"],
                        reference_snps.REFERENCE_COLOUR)
    snp_points(axes["map"], (x - low) / (high - low), 1, options["in_gene"], options["reference_values"])
    if options["references"]:
        reference_snps.mark_references(axes["map"], (x - low) / (high - low), 1, options["references"])
    ld_heatmap.draw_triangle(axes["triangle"], axes["triangle colours"], figure, (i, j, pairs[2], len(x)), x_limits,
                             options["norm"], options["dpi"], options["cut"].depth)
    ld_heatmap.left_out_note(axes["triangle"], options["cut"], ld_heatmap.map_step(len(x)))


def draw_locus(network, path, chromosome_name=None, min_value=None, label_top=0, dpi=DPI, style="arcs",
               reference_names=(), most_arcs=MOST_ARCS, folder=None, max_depth=None):
    """Draws the set's network in the style (arcs, heatmap or both) into path;
    reference_names are SNPs of the set (else a tool_error names the first
    one it lacks, with folder); max_depth cuts the heatmap at that many SNPs
    apart (None: where heatmap_cut.cut_depth cuts it, 0: whole)."""
    chromosome = chromosome_title(chromosome_name)
    references = reference_snps.find_references(network, reference_names, folder or "the set")
    x = np.array(network.positions, dtype=float) / 1e6
    low, high = x_range(network.positions)
    mb_per_point = (high - low) / ((WIDTH - LEFT - RIGHT) * 72)
    placed = gene_rows(network.genes, low, high, mb_per_point)
    pairs = pairs_of(network, min_value)
    panels = [("arcs", ARCS_HEIGHT)] if style != "heatmap" else []
    best, value = None, None
    if references:
        best, value = reference_snps.best_reference(len(x), references, *pairs)
        panels.append(("references", reference_snps.track_rows(references, best) * reference_snps.ROW_HEIGHT))
    panels.append(("genes", 0.25 + row_count(placed) * ROW_HEIGHT))
    options = {"x_range": (low, high), "norm": value_scale(pairs[2]), "references": references,
               "in_gene": np.array([bool(g) for g in network.snp_genes]), "mb_per_point": mb_per_point,
               "label_top": label_top, "reference_values": value, "dpi": dpi, "most_arcs": most_arcs,
               "path_per_step": picture_format(path) != ".png"}
    if style != "arcs":
        options["rank_limits"] = ld_heatmap.rank_limits(x, low, high)
        options["ranks"] = ld_heatmap.pair_ranks(x, pairs[0], pairs[1])
        i, j, _ = options["ranks"]
        options["cut"] = ld_heatmap.ranked_cut(i, j, pairs[2], max_depth)
        panels += [("map", ld_heatmap.MAP_HEIGHT),
                   ("triangle", ld_heatmap.triangle_inches(i, j, options["cut"].depth, options["rank_limits"],
                                                           WIDTH - LEFT - RIGHT))]
    if style == "heatmap" and references:
        # The SNP axis is the map's top edge: the track goes just above it.
        panels.insert(1, panels.pop(0))
    figure, axes = locus_figure(panels)
    genes_axes = axes["genes"]
    genes_axes.set_xlim(low, high)
    if style != "heatmap":
        arcs_panel(figure, axes, network, x, pairs, options)
    if references:
        reference_snps.draw_track(axes["references"], x, references, list(reference_names), best, value, LABEL_FONT)
    if style != "arcs":
        heatmap_panels(figure, axes, x, pairs, options)
    draw_genes(genes_axes, placed, low, high)
    mb_axis(genes_axes, chromosome)
    if not references:  # else the SNPs take the colours of the track's legend
        figure.legend(handles=snp_markers(), loc="upper right",
                      bbox_to_anchor=(1 - 0.2 / WIDTH, 1 - 0.05 / figure.get_figheight()), fontsize=8, frameon=False)
    figure.suptitle(title_of(network, chromosome, len(pairs[0]), min_value), x=LEFT / WIDTH,
                    y=1 - 0.1 / figure.get_figheight(), ha="left", va="top", fontsize=11)
    save(figure, path, dpi)
