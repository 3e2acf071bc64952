"""Reference SNPs (weighted_ld_plot --reference): each SNP coloured by its LD
value with a reference, in the bins of regional association plots.

With several references, each SNP takes the reference it has the highest
LD value with (the first one given, on a tie). The picture gets a track of
one row per reference under the SNP axis: each SNP is a point in its
reference's row, as high as its LD value and coloured by its bin; the
reference is a diamond at the top of its row, named; a scale of 0 to 1 on
the left of each row. The SNPs with no pair with any reference in the set
are grey points in a last row of their own, never counted as 0: the LD
table holds no value for them, as it holds only the pairs at or above its
cut-off (PLINK's --ld-window-r2) and within its window."""

import numpy as np
from matplotlib.lines import Line2D

from .errors import quoted, tool_error
from .picture_files import count, drawn_name

# Lower bounds of the bins, highest first, and the colour of each bin and
# of the values below the last bound.
BINS = (0.8, 0.6, 0.4, 0.2)
BIN_COLOURS = ("#d43f3a", "#eea236", "#5cb85c", "#46b8da", "#357ebd")
NO_VALUE_COLOUR = "#b8b8b8"
REFERENCE_COLOUR = "#7b2d96"
MOST_REFERENCES = 10
ROW_HEIGHT = 0.45  # inches
NO_VALUE_LABEL = "not in the\nLD table"
SCALE = (0.0, 0.5, 1.0)  # the values marked on each row's scale


def reference_names(texts):
    """The names of --reference's values (each a comma-separated list), each
    once, in the order given."""
    names = []
    for text in texts:
        for name in text.split(","):
            if not name:
                raise tool_error(None, "--reference takes SNP names separated by commas, with no empty name "
                                       "(see --help)")
            if name not in names:
                names.append(name)
    if len(names) > MOST_REFERENCES:
        raise tool_error(None, "--reference takes at most %d SNPs, not %d (see --help)" % (MOST_REFERENCES, len(names)))
    return names


def find_references(network, names, folder):
    """The SNP indexes of the names; a tool_error names the first one the set
    lacks."""
    index = {name: snp for snp, name in reversed(list(enumerate(network.names)))}
    for name in names:
        if name not in index:
            raise tool_error(folder, "has no SNP %s, named by --reference" % quoted(name))
    return [index[name] for name in names]


def best_reference(snp_count, references, a, b, ld):
    """For each SNP, the position in references of the reference it has the
    highest LD value with, and that value: -1 and NaN where it has no pair
    with any. A reference is its own, with no value."""
    values = np.full((len(references), snp_count), -np.inf)
    for row, reference in enumerate(references):
        for this, other in ((a, b), (b, a)):
            hit = (this == reference) & (other != reference)
            np.maximum.at(values[row], other[hit], ld[hit])
    values[:, references] = -np.inf
    best = np.argmax(values, axis=0)
    value = values[best, np.arange(snp_count)]
    best[value == -np.inf] = -1
    best[references] = np.arange(len(references))
    value[value == -np.inf] = np.nan
    return best, value


def bin_colours(values):
    """The colour of each value's bin (values without a value: grey)."""
    which = np.searchsorted(-np.array(BINS), -values, side="left")  # 0 for 0.8 or more, ...
    colours = np.array(BIN_COLOURS)[np.minimum(which, len(BINS))]
    colours[np.isnan(values)] = NO_VALUE_COLOUR
    return colours


def bin_names():
    bounds = ["%g" % bound for bound in BINS]
    return (["%s or more" % bounds[0]] + ["%s to %s" % (low, high) for low, high in zip(bounds[1:], bounds)] +
            ["below %s" % bounds[-1]])


def track_rows(references, best):
    """The rows of the track: one per reference, and one more for the SNPs
    with no value when there are any."""
    return len(references) + bool((best == -1).any())


def draw_track(axes, x, references, names, best, value, label_font):
    """The track in axes (x in Mb), row r spanning -r - 1 .. -r, with no axis
    of its own, and its legend beside it."""
    rows = track_rows(references, best)
    for row in range(1, rows):
        axes.axhline(-row, color="0.85", linewidth=0.5, zorder=0)
    has_value = ~np.isnan(value) & (best >= 0)
    order = np.flatnonzero(has_value)[np.argsort(value[has_value], kind="stable")]  # strongest on top
    height = row_height(best[order], np.clip(value[order], 0, 1))
    axes.scatter(x[order], height, s=10, c=bin_colours(value[order]), linewidths=0, zorder=2, gid="reference-values",
                 clip_on=False)
    none = np.flatnonzero(best == -1)
    if len(none):
        axes.scatter(x[none], np.full(len(none), -rows + 0.4), s=6, color=NO_VALUE_COLOUR, linewidths=0, zorder=2,
                     gid="no-reference-value")
        snps = count(len(none), "SNPs")
        axes.text(0.002, -rows + 0.97, "no pair with a reference in the LD table (%s): below the table's cut-off, "
                  "or not computed" % snps, va="top", ha="left", transform=axes.get_yaxis_transform(),
                  fontsize=label_font, color="0.35")
    for row, (snp, name) in enumerate(zip(references, names)):
        axes.scatter([x[snp]], [-row - 0.12], s=40, marker="D", color=REFERENCE_COLOUR, edgecolors="white",
                     linewidths=0.6, zorder=3, clip_on=False)
        axes.text(x[snp], -row - 0.12, "  " + drawn_name(name), va="center", ha="left", fontsize=label_font, zorder=4,
                  color=REFERENCE_COLOUR)
    axes.set_ylim(-rows, 0)
    value_scales(axes, len(references))
    legend(axes, names)


def row_height(row, value):
    """Where a value of 0 to 1 lies in the track's row."""
    return -row - 0.85 + 0.7 * value


def value_scales(axes, rows):
    """A scale of SCALE on the left of each reference's row, and no other
    axis."""
    ticks = [row_height(row, v) for row in range(rows) for v in SCALE]
    axes.set_yticks(ticks, ["%g" % v for _ in range(rows) for v in SCALE])
    axes.tick_params(axis="y", labelsize=6, length=2, pad=1, colors="0.35")
    axes.tick_params(axis="x", bottom=False, labelbottom=False)
    for side in axes.spines.values():
        side.set_visible(False)


def mark_references(axes, x, y, references):
    """The references as diamonds on a SNP axis."""
    axes.scatter(x[references], np.full(len(references), y), s=30, marker="D", color=REFERENCE_COLOUR,
                 edgecolors="white", linewidths=0.5, zorder=4, clip_on=False, gid="references")


def legend(axes, names):
    """The bins' legend beside the track, in the right margin."""
    handles = [Line2D([], [], marker="o", linestyle="", color=colour, markersize=5, label=label)
               for colour, label in zip(BIN_COLOURS, bin_names())]
    handles.append(Line2D([], [], marker="o", linestyle="", color=NO_VALUE_COLOUR, markersize=5, label=NO_VALUE_LABEL))
    handles.append(Line2D([], [], marker="D", linestyle="", color=REFERENCE_COLOUR, markersize=5,
                          label="reference SNP"))
    title = "LD value with\nthe reference" if len(names) == 1 else "highest LD value\nwith a reference\n(in its row)"
    axes.legend(handles=handles, title=title, loc="upper left", bbox_to_anchor=(1.01, 1), fontsize=7,
                title_fontsize=7, frameon=False, borderaxespad=0, alignment="left")
