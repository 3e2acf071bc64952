"""The network as one self-contained interactive page: page_template.html
with the data and page_script.js written into it, so that it opens offline
from the file alone and loads nothing from a network.

The numbers go in as base64 text of little-endian 32-bit integers (the
values as exact counts of millionths): about 27 bytes a pair. A page holds
at most PAGE_PAIRS pairs, the strongest, and says what it left out. Its
heatmap is cut, and its map lines thinned, as the picture's are
(heatmap_cut): the depth is that of every pair at or above --min-value,
whether the page holds it or not, so that a page and a picture of one set
are cut alike and say the same counts."""

import base64
import html
import json
import os
import sys
from array import array

from .heatmap_cut import cut_of, heatmap_note, map_steps
from .output_file import replaced_on_success
from .pairs import left_first, millionths

PAGE_PAIRS = 100000
HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATE, SCRIPT = "page_template.html", "page_script.js"


def packed(values, typecode):
    """The values as base64 text of little-endian integers."""
    numbers = array(typecode, values)
    if sys.byteorder == "big":
        numbers.byteswap()
    return base64.b64encode(numbers.tobytes()).decode("ascii")


def page_pairs(network, min_value):
    """The pairs the page holds, weakest first (so that the strongest are
    drawn on top), and the sentence that says what was left out, or ''."""
    pairs = list(left_first(network))
    notes = []
    if min_value is not None:
        below = sum(p.ld < min_value for p in pairs)
        pairs = [p for p in pairs if p.ld >= min_value]
        if below:
            notes.append("{:,} pairs of LD value below {:g} (--min-value) are left out.".format(below, min_value))
    pairs.sort(key=lambda p: (p.ld, -p.number))
    if len(pairs) > PAGE_PAIRS:
        left_out, pairs = pairs[:-PAGE_PAIRS], pairs[-PAGE_PAIRS:]
        weakest = pairs[0].ld
        notes.append("This page holds the {:,} pairs of highest LD value, {:.6f} and above; the other {:,} pairs, "
                     "of {} values, are left out, to keep the page small.".format(
                         PAGE_PAIRS, weakest, len(left_out),
                         "lower or equal" if left_out[-1].ld == weakest else "lower"))
    return pairs, " ".join(notes)


def span_text(bases):
    return "{:,.2f} Mb".format(bases / 1e6) if bases >= 1e7 else "{:,.0f} kb".format(bases / 1e3)


def headings(network, chromosome):
    low, high = min(network.positions), max(network.positions)
    place = "{}:{:,}-{:,}".format(chromosome, low, high) if chromosome else "{:,}-{:,}".format(low, high)
    return ("%s (%s)" % (place, span_text(high - low)),
            "{:,} SNPs, {:,} pairs, {:,} SNPs in genes".format(len(network.names), network.pair_count(),
                                                              sum(map(bool, network.snp_genes))))


def heatmap_data(network, rank, min_value, max_depth):
    """The heatmap's cut, of the pairs at or above min_value (ranks by
    position), its note, and the map lines' steps for views of 1 SNP on."""
    ends = zip(network.sources[0::2], network.targets[0::2], network.lds[0::2])
    shown = [(abs(rank[a] - rank[b]), ld) for a, b, ld in ends if min_value is None or ld >= min_value]
    cut = cut_of([apart for apart, _ in shown], [ld for _, ld in shown], max_depth)
    return {"depth": cut.depth, "note": heatmap_note(cut), "mapSteps": map_steps(len(rank))}


def page_data(network, chromosome, min_value, max_depth=None):
    if chromosome and not chromosome.lower().startswith("chr"):
        chromosome = "chr" + chromosome
    order = sorted(range(len(network.names)), key=lambda snp: network.positions[snp])
    rank = [0] * len(order)
    for place, snp in enumerate(order):
        rank[snp] = place
    low, high = network.positions[order[0]], network.positions[order[-1]]
    genes = [g for g in network.genes if g.start <= g.end and g.end >= low and g.start <= high]
    pairs, left_out = page_pairs(network, min_value)
    lds = [p.ld for p in left_first(network)]
    degrees = network.degrees()
    heading, summary = headings(network, chromosome)
    return {
        "heading": heading, "summary": summary, "chromosome": chromosome or "", "leftOut": left_out,
        "scale": [min(0.0, min(lds, default=0.0)), max(1.0, max(lds, default=1.0))],
        "minValue": min_value,
        "snps": {
            "names": [network.names[s] for s in order],
            "positions": packed((network.positions[s] for s in order), "i"),
            "genes": [", ".join(network.snp_genes[s]) for s in order],
            "degrees": packed((degrees[s] for s in order), "I"),
            "weights": [network.weight(s) for s in order],
        },
        "genes": [[g.label, g.start, g.end] for g in genes],
        "heatmap": heatmap_data(network, rank, min_value, max_depth),
        "pairs": {
            "total": network.pair_count(),
            "left": packed((rank[p.left] for p in pairs), "I"),
            "right": packed((rank[p.right] for p in pairs), "I"),
            "ld": packed((millionths(p.ld) for p in pairs), "i"),
            "forward": packed((millionths(p.forward) for p in pairs), "i"),
            "backward": packed((millionths(p.backward) for p in pairs), "i"),
        },
    }


def script_text(text):
    """JSON as the text of a script element: no '<', so that nothing in the
    data can end the element or open a comment."""
    return text.replace("<", "\\u003c")


def page_text(network, chromosome=None, min_value=None, max_depth=None):
    with open(os.path.join(HERE, TEMPLATE), encoding="utf-8") as template:
        page = template.read()
    with open(os.path.join(HERE, SCRIPT), encoding="utf-8") as script:
        code = script.read()
    data = page_data(network, chromosome, min_value, max_depth)
    # One pass over the template, so that a placeholder's text in the data
    # or the script is never replaced in turn.
    parts = {"{{TITLE}}": html.escape(data["heading"]), "{{SCRIPT}}": code,
             "{{DATA}}": script_text(json.dumps(data, ensure_ascii=True, separators=(",", ":")))}
    pieces = page.split("{{")
    out = [pieces[0]]
    for piece in pieces[1:]:
        key, rest = piece.split("}}", 1)
        out.append(parts["{{%s}}" % key] + rest)
    return "".join(out)


def write_page(network, path, chromosome=None, min_value=None, max_depth=None):
    text = page_text(network, chromosome, min_value, max_depth)
    with replaced_on_success(path) as stream:
        stream.write(text.encode("utf-8"))
