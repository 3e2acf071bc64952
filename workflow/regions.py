"""The regions of the config key regions: gene names and C:START-END ranges.

Each region is given to weighted_ld_prepare --region as written, and names
its result files: RESULTS/regions/NAME.*, NAME being the text with ':'
written as '_'. A text that cannot name a file is refused, never changed.
A range is read here as weighted_ld_prepare reads it (19900000,
19,900,000, 19.9Mb; a unit after the end alone holds for the start too),
so that a wrong one is refused before any job; a gene's chromosome is found
in the annotation (study_files.read_annotation).
"""
import re
from dataclasses import dataclass

# Letters, digits and _ . , -, not first a dot or a dash: a file's name in
# RESULTS/regions, never a path or an option.
FILE_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.,-]{0,99}")
# A length as written: digits with commas between them, then maybe a point
# and more digits, then maybe a unit.
LENGTH = re.compile(r"([0-9]+(?:,[0-9]+)*)(?:\.([0-9]+))?([A-Za-z]*)")
GROUPED_IN_THREES = re.compile(r"[0-9]{1,3}(?:,[0-9]{3})*|[0-9]+")
UNITS = {"": 0, "bp": 1, "kb": 1000, "mb": 1000000}
LAST_POSITION = 2**31 - 1


@dataclass
class region:
    text: str  # as written: weighted_ld_prepare's --region
    name: str  # the result files' name
    range_chromosome: str = None  # C of a range C:START-END; None for a gene
    chromosome: str = None  # the chromosome whose LD table it is cut from, once found

    @property
    def is_gene(self):
        return self.range_chromosome is None


def length(text):
    """(whole digits, decimals without trailing zeros, scale) of a length,
    the scale 0 without a unit; None when text is no length."""
    match = LENGTH.fullmatch(text)
    if not match or match.group(3).lower() not in UNITS:
        return None
    whole, decimals, unit = match.groups()
    # With a point or a unit, commas must group the digits in threes: 1,5Mb
    # may mean 1.5Mb.
    if (decimals is not None or unit) and not GROUPED_IN_THREES.fullmatch(whole):
        return None
    return whole.replace(",", ""), (decimals or "").rstrip("0"), UNITS[unit.lower()]


def base_pairs(written, scale):
    whole, decimals, _ = written
    if len(whole) > 12 or len(decimals) > 12:
        raise ValueError("positions run from 1 to %d" % LAST_POSITION)
    scale = scale or 1
    fraction = int(decimals or 0) * scale
    if fraction % 10 ** len(decimals):
        raise ValueError("that is not a whole number of base pairs")
    total = int(whole) * scale + fraction // 10 ** len(decimals)
    if total > LAST_POSITION:
        raise ValueError("positions run from 1 to %d" % LAST_POSITION)
    return total


def range_bounds(text):
    """The 1-based bounds of [C:]START-END; None when text is not shaped as
    a range (as a gene's name is not); ValueError when the range is wrong."""
    written = text.split(":", 1)[-1]
    start_text, dash, end_text = written.partition("-")
    start, end = length(start_text), length(end_text)
    if not dash or start is None or end is None:
        return None
    first = base_pairs(start, start[2] or end[2])
    last = base_pairs(end, end[2])
    if first < 1:
        raise ValueError("positions run from 1 to %d" % LAST_POSITION)
    if first > last:
        raise ValueError("the start is after the end")
    return first, last


def texts_of(value):
    """The texts asked for: a list, or one text (several separated by
    blanks); None when the value is neither."""
    if value is None or value == "":
        return []
    if isinstance(value, list):
        items = value
    elif isinstance(value, (str, int, float)) and not isinstance(value, bool):
        items = str(value).split()
    else:
        return None
    if any(isinstance(item, (dict, list, bool)) or item is None for item in items):
        return None
    return [str(item) for item in items]


def configured_regions(value, chromosome_name, printable):
    """The regions of the config value, each once, and the problems found,
    each one line. chromosome_name matches the chromosome names that can
    name files; printable quotes a text for a message."""
    texts = texts_of(value)
    if texts is None:
        return [], [f"config: 'regions' must be a list of gene names and ranges C:START-END, not {printable(value)}"]
    regions, problems, by_name = [], [], {}
    for text in texts:
        name = text.replace(":", "_")
        if name in by_name:
            if by_name[name].text != text:
                problems.append(f"config: 'regions': {printable(by_name[name].text)} and {printable(text)} would"
                                f" both be written as regions/{name}.*")
            continue
        problem, chromosome = read_region(text, chromosome_name, printable)
        if problem is None and not FILE_NAME.fullmatch(name):
            problem = (f"config: 'regions': {printable(text)} cannot name a file: a region's name holds letters,"
                       " digits and _ . , - (':' written as '_'); give the gene's ID, or its range C:START-END")
        if problem:
            problems.append(problem)
            continue
        by_name[name] = region(text, name, chromosome)
        regions.append(by_name[name])
    return regions, problems


def read_region(text, chromosome_name, printable):
    """(problem or None, the range's chromosome or None for a gene)."""
    try:
        bounds = range_bounds(text)
    except ValueError as error:
        return f"config: 'regions': {printable(text)}: {error}", None
    if ":" not in text:
        if bounds is None:
            return None, None
        return (f"config: 'regions': the range {printable(text)} names no chromosome; write it C:START-END,"
                f" as 22:19.9Mb-20.1Mb"), None
    chromosome = text.split(":", 1)[0]
    if bounds is None:
        return (f"config: 'regions': {printable(text)} is not a range C:START-END (START and END written as"
                " 19900000, 19,900,000 or 19.9Mb)"), None
    if not chromosome_name.fullmatch(chromosome):
        return f"config: 'regions': {printable(text)}: not a chromosome name: {printable(chromosome)}", None
    return None, chromosome
