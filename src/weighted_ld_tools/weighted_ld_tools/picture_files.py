"""What both pictures share: the colours, the title's chromosome, the x-axis
in Mb, text sizes, names drawn as written, and saving a figure in the format
its file name ends in."""

import os
import warnings

import matplotlib
from matplotlib.font_manager import FontProperties, fontManager
from matplotlib.lines import Line2D
from matplotlib.textpath import TextToPath
from matplotlib.ticker import FuncFormatter

from .output_file import replaced_on_success
from .words import count  # noqa: F401 (for the pictures' modules)

FORMATS = (".png", ".svg", ".pdf")
IN_GENE_COLOUR = "#d1495b"
INTERGENIC_COLOUR = "#5b6770"
DPI = 150  # the default resolution, dots per inch

# Text stays text in an SVG and a PDF, so that names can be found and
# edited; the files carry no date, so the same data give the same bytes.
SAVE_SETTINGS = {"svg.fonttype": "none", "pdf.fonttype": 42, "svg.hashsalt": "weighted_ld"}
NO_DATE = {".svg": {"Date": None}, ".pdf": {"CreationDate": None}, ".png": {}}

# The longest name drawn whole: a name of thousands of letters would need a
# bitmap wider than FreeType draws.
LONGEST_NAME = 100
# Fonts drawn behind DejaVu Sans for letters it lacks (CJK names), where
# installed (Debian's fonts-droid-fallback).
FALLBACK_FONTS = ("Droid Sans Fallback",)


def draw_text_as_written():
    """Every text of every picture is drawn as written: never read as TeX
    ($x^2$ stays $x^2$, and $\\frac cannot fail), in DejaVu Sans with an
    installed fallback behind it. A letter that no font has is drawn as a
    box, without a warning: the command is silent when it succeeds."""
    installed = {font.name for font in fontManager.ttflist}
    matplotlib.rcParams["text.parse_math"] = False
    matplotlib.rcParams["font.family"] = ["sans-serif"] + [f for f in FALLBACK_FONTS if f in installed]
    warnings.filterwarnings("ignore", r"Glyph .* missing from")


draw_text_as_written()


def drawn_name(text):
    """A name from the inputs as it is drawn: whole, or its first letters and
    an ellipsis when it is longer than LONGEST_NAME."""
    return text if len(text) <= LONGEST_NAME else text[:LONGEST_NAME - 1] + "\u2026"


def picture_format(path):
    """The file's ending, .png, .svg or .pdf, or None."""
    ending = os.path.splitext(path)[1].lower()
    return ending if ending in FORMATS else None


def save(figure, path, dpi=DPI):
    ending = picture_format(path)
    with matplotlib.rc_context(SAVE_SETTINGS), replaced_on_success(path) as stream:
        figure.savefig(stream, format=ending[1:], dpi=dpi, metadata=NO_DATE[ending])


def chromosome_title(name):
    """chr9 for 9, chr9 or CHR9; an empty text where no name is given."""
    if not name:
        return ""
    return drawn_name(name if name.lower().startswith("chr") else "chr" + name)


def mb_axis(axes, chromosome):
    axes.set_xlabel("position on %s (Mb)" % chromosome if chromosome else "position (Mb)")
    axes.xaxis.set_major_formatter(FuncFormatter(lambda x, _: "%g" % round(x, 6)))


def snp_markers():
    """Legend entries for the SNP points, in full colour."""
    return [Line2D([], [], marker="o", linestyle="", color=colour, markersize=5, label=name)
            for colour, name in ((IN_GENE_COLOUR, "SNP in a gene"), (INTERGENIC_COLOUR, "SNP outside genes"))]


def text_width(text, size):
    """The width of the text in points, in the default font at that size."""
    return TextToPath().get_text_width_height_descent(text, FontProperties(size=size), ismath=False)[0]
