"""The LD heatmap of a locus: the triangle of one cell per pair under the
SNP axis, the SNPs in their order, and the map lines that join each SNP's
place in that order to its position on the chromosome.

Cell (i, j) of SNPs i < j (their ranks by position) is a square turned by
45 degrees, centred (i + j) / 2 across and (j - i) / 2 down, so the cells of
SNP i run down to the left and to the right of its place on the top edge,
and a pair's depth is how many SNPs apart it is.

The triangle is cut at the depth heatmap_cut gives, and the map lines
thinned as it says (as on the page); a line under the triangle counts the
pairs below the cut. A cut triangle fills at least LEAST_HEIGHT: its cells
are stretched in depth where square ones would be shallower.

The cells are painted into one array at the picture's resolution and placed
as one raster image, in an SVG or a PDF too: each pixel looks up the cell
under its centre, so a thousand cells or a hundred million cost the same
(a value for each pixel). Where cells are narrower than a pixel, the ranks
are taken in runs of k, and a pixel shows the highest value of the pairs in
its runs. A pair missing from the table leaves its cell empty
(transparent), never the colour of 0."""

import math

import numpy as np
from matplotlib.cm import ScalarMappable
from matplotlib.collections import LineCollection

from .heatmap_cut import MOST_MAP_LINES, cut_of, left_out_text, map_step  # noqa: F401

HEATMAP_COLOURS = "magma_r"  # perceptual; light for weak LD, dark for strong
MOST_PIXELS_ACROSS = 3000  # the raster's widest; at a higher resolution, pixels are enlarged
MAP_HEIGHT = 0.55  # inches, the panel of the map lines
LEAST_HEIGHT = 1.2  # inches, the triangle's panel at its shallowest
NOTE_FONT = 7.5


def rank_limits(x, low, high):
    """The triangle axes' x limits in ranks, so that the first SNP's cell
    starts under its position on the gene axis (low..high Mb) and the last
    one's ends under its position: the two axes line up at both ends (SNPs
    all at one position take half the width, centred under it)."""
    n = len(x)
    first, last = (float(x.min()) - low) / (high - low), (float(x.max()) - low) / (high - low)
    ranks_per_width = n / max(last - first, 0.5)
    left = (n - 1) / 2 - (first + last) / 2 * ranks_per_width
    return left, left + ranks_per_width


def pair_ranks(x, a, b):
    """Each pair's two ranks by position, lower first, and the order of the
    SNPs by position (ties by their order in the set)."""
    order = np.argsort(x, kind="stable")
    rank = np.empty(len(x), dtype=np.int64)
    rank[order] = np.arange(len(x))
    ra, rb = rank[a], rank[b]
    return np.minimum(ra, rb), np.maximum(ra, rb), order


def deepest(i, j):
    """How far down the triangle reaches, in ranks: half the largest rank
    distance, plus half a cell."""
    return (float((j - i).max()) + 1) / 2 if len(i) else 0.5


def ranked_cut(i, j, ld, max_depth=None):
    """The heatmap_cut of the pairs of ranks i <= j and LD values ld."""
    return cut_of((j - i).tolist(), ld.tolist(), max_depth)


def block_values(i, j, ld, n, k):
    """The highest value of the pairs in each block of runs of k ranks: an
    m x m array (m = n / k rounded up), NaN where no pair falls."""
    m = -(-n // k)
    block = (i // k) * m + (j // k)
    order = np.lexsort((ld, block))
    block, ld = block[order], ld[order]
    highest = np.ones(len(block), dtype=bool)  # the last, highest, of each block
    highest[:-1] = block[1:] != block[:-1]
    values = np.full(m * m, np.nan)
    values[block[highest]] = ld[highest]
    return values.reshape(m, m)


def triangle_raster(i, j, ld, n, x_limits, y_depth, size):
    """The values under each pixel's centre, an array of size (rows,
    columns): the axes span x_limits across (in ranks) and 0..y_depth down,
    in square units. NaN where no cell is, or a missing pair's."""
    rows, columns = size
    per_pixel = (x_limits[1] - x_limits[0]) / columns
    k = max(1, math.ceil(per_pixel))
    blocks = block_values(i, j, ld, n, k)
    m = blocks.shape[0]
    x = x_limits[0] + (np.arange(columns) + 0.5) * per_pixel
    y = (np.arange(rows) + 0.5) * (y_depth / rows)
    # The cell under (x, y): ranks i = x - y and j = x + y, rounded.
    first = np.floor((x[None, :] - y[:, None] + 0.5) / k).astype(np.int64)
    second = np.floor((x[None, :] + y[:, None] + 0.5) / k).astype(np.int64)
    inside = (first >= 0) & (second < m) & (first <= second)
    raster = np.full((rows, columns), np.nan)
    raster[inside] = blocks[first[inside], second[inside]]
    return raster


def heatmap_colours():
    return ScalarMappable(cmap=HEATMAP_COLOURS).get_cmap()


def raster_rgba(raster, norm):
    """RGBA bytes of the raster's values; transparent where NaN."""
    rgba = heatmap_colours()(norm(np.nan_to_num(raster, nan=0.0)), bytes=True)
    rgba[np.isnan(raster)] = 0
    return rgba


def triangle_inches(i, j, cut, x_limits, width):
    """The height of the triangle's panel for square cells, given its width;
    a cut triangle's (cut SNPs apart at the deepest) at least LEAST_HEIGHT."""
    depth = deepest(i, j) if cut is None else (cut + 1) / 2
    return max(LEAST_HEIGHT, depth * width / (x_limits[1] - x_limits[0]))


def left_out_note(axes, cut, step):
    """Says under the triangle which pairs have no cell (cut, a heatmap_cut),
    and which SNPs have no map line (those but every step-th)."""
    text = left_out_text(cut, step)
    if text:
        axes.text(0.005, -0.01, text, transform=axes.transAxes, ha="left", va="top", fontsize=NOTE_FONT, color="0.3",
                  gid="heatmap-left-out")


def draw_triangle(axes, colour_axes, figure, pairs, x_limits, norm, dpi, cut=None):
    """The cells as one image in axes, whose x spans x_limits in ranks and y
    the depth the panel's height gives square cells, or, where the triangle
    is cut at cut SNPs apart, down to that depth; the colour bar in
    colour_axes."""
    i, j, ld, n = pairs
    width, height = (axes.get_position().width * figure.get_figwidth(),
                     axes.get_position().height * figure.get_figheight())
    y_depth = (x_limits[1] - x_limits[0]) * height / width if cut is None else (cut + 1) / 2
    scale = min(1.0, MOST_PIXELS_ACROSS / (width * dpi))
    size = (max(1, round(height * dpi * scale)), max(1, round(width * dpi * scale)))
    keep = (i != j) & (j - i <= cut) if cut is not None else i != j
    raster = triangle_raster(i[keep], j[keep], ld[keep], n, x_limits, y_depth, size)
    axes.imshow(raster_rgba(raster, norm), extent=(x_limits[0], x_limits[1], -y_depth, 0), origin="upper",
                interpolation="nearest", aspect="auto", gid="ld-cells")
    axes.set_xlim(*x_limits)
    axes.set_ylim(-y_depth, 0)
    axes.set_axis_off()
    figure.colorbar(ScalarMappable(norm, heatmap_colours()), cax=colour_axes).set_label("LD value (cell colour)")


def draw_map(axes, x_fraction, rank_fraction, marked=(), marked_colour=None):
    """The map lines: from each SNP's position on the top edge (a fraction
    of the width) to its place in the order on the bottom edge, of every
    map_step-th SNP in the order and the last; the marked SNPs' lines in
    marked_colour, on top."""
    segments = np.stack([np.column_stack([x_fraction, np.ones(len(x_fraction))]),
                         np.column_stack([rank_fraction, np.zeros(len(rank_fraction))])], axis=1)
    in_order = np.argsort(rank_fraction, kind="stable")
    shown = np.unique(np.append(in_order[::map_step(len(in_order))], in_order[-1:]))
    axes.add_collection(LineCollection(segments[shown], colors="0.65", linewidths=0.3, gid="snp-map"))
    if len(marked):
        axes.add_collection(LineCollection(segments[marked], colors=marked_colour, linewidths=1.0, zorder=3))
    axes.axhline(1, color="0.2", linewidth=0.6)
    axes.set_xlim(0, 1)
    axes.set_ylim(0, 1)
    axes.set_axis_off()
