"""What the workflow reads of a study before any job runs: the chromosomes of
PLINK's .bim, those on which the gene annotation has genes and the genes
that the regions name, with the chromosome and gene names matched as
weighted_ld_prepare matches them."""
import gzip
import io
import itertools
import string
import subprocess
from dataclasses import dataclass, field

GZIP_MAGIC = b"\x1f\x8b"
ZSTD_MAGIC = b"\x28\xb5\x2f\xfd"
ASCII_LOWER = str.maketrans(string.ascii_uppercase, string.ascii_lowercase)


def bare_name(name):
    """The name as results are named: without a leading chr in any case."""
    return name[3:] if len(name) > 3 and name[:3].lower() == "chr" else name


def chromosome_code(name):
    """The bare name in capitals, with PLINK's codes as letters: 23 X, 24 Y,
    25 XY, 26 and M both MT."""
    code = bare_name(name).upper()
    return {"23": "X", "24": "Y", "25": "XY", "26": "MT", "M": "MT"}.get(code, code)


def open_text(path):
    """The file as text lines, decompressed when it starts as gzip or zstd does."""
    with open(path, "rb") as probe:
        magic = probe.read(4)
    if magic.startswith(GZIP_MAGIC):
        return io.TextIOWrapper(gzip.open(path), encoding="utf-8", errors="replace")
    if magic == ZSTD_MAGIC:
        return zstd_lines(path)
    return open(path, encoding="utf-8", errors="replace")


class zstd_lines:
    """The lines of a zstd file, from zstd -dc (Python reads no zstd itself)."""

    def __init__(self, path):
        self.path = path
        self.process = subprocess.Popen(["zstd", "-dcq", "--", path], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.lines = io.TextIOWrapper(self.process.stdout, encoding="utf-8", errors="replace")

    def __enter__(self):
        return self

    def __iter__(self):
        return iter(self.lines)

    def __exit__(self, *error):
        self.lines.close()
        stderr = self.process.stderr.read().decode(errors="replace").strip()
        if self.process.wait() != 0 and error[0] is None:
            raise OSError(f"zstd cannot read it: {stderr.splitlines()[-1] if stderr else 'failed'}")
        self.process.stderr.close()


def bim_chromosomes(lines):
    """The chromosomes of a .bim's lines, in the order they first appear."""
    seen = {}
    same = None  # the start of every line of the last chromosome found
    for line in lines:
        if same and line.startswith(same):
            continue
        fields = line.split(None, 1)
        if fields:
            name = fields[0]
            seen.setdefault(name, None)
            # The name and the blank after it, where the line starts with them.
            same = line[:len(name) + 1] if line.startswith(name) and line[len(name):][:1].isspace() else None
    return list(seen)


def annotation_is_bed(path, lines):
    """A GTF or a BED file: by the name (.gtf, .bed, before any .gz or .zst),
    else by the first record, which has nine tab-separated fields in a GTF."""
    name = path.lower()
    for ending in (".gz", ".zst"):
        if name.endswith(ending):
            name = name[: -len(ending)]
    if name.endswith(".bed"):
        return True
    if name.endswith(".gtf"):
        return False
    for line in lines:
        if line.strip() and not line.startswith(("#", "track", "browser")):
            return len(line.rstrip("\r\n").split("\t")) < 9
    return False


@dataclass
class gene:
    chromosome: str  # as the annotation writes it
    id: str  # a GTF's gene_id, or a BED's name
    name: str  # a GTF's gene_name; "" when it has none, "." in a BED file
    start: int  # 1-based
    end: int


@dataclass
class annotation:
    """The chromosome codes on which the annotation has at least one gene,
    and the genes whose name or ID is one of the names looked for, by that
    name in lower case."""

    codes: set = field(default_factory=set)
    found: dict = field(default_factory=dict)

    def genes_named(self, name):
        """The genes of that name or ID as weighted_ld_prepare --region
        finds them: those that match as written, else in any letter case."""
        genes = self.found.get(ascii_lower(name), [])
        exact = [g for g in genes if name in (g.id, g.name)]
        return exact or genes


def ascii_lower(text):
    return text.translate(ASCII_LOWER)


def gtf_attribute(attributes, key):
    """The value of key in a GTF attribute column (key "value"; ...), read
    as weighted_ld_prepare reads it: an escaped quote stays as written."""
    i, size = 0, len(attributes)
    while i < size:
        while i < size and attributes[i] in " \t;":
            i += 1
        if i == size:
            break
        name_end = i
        while name_end < size and attributes[name_end] not in " \t":
            name_end += 1
        name, i = attributes[i:name_end], name_end
        while i < size and attributes[i] in " \t":
            i += 1
        if i < size and attributes[i] == '"':
            close = i + 1
            while close < size and attributes[close] != '"':
                close += 2 if attributes[close] == "\\" else 1
            close = min(close, size)
            value, i = attributes[i + 1:close], close + 1
        else:
            end = attributes.find(";", i)
            end = size if end < 0 else end
            value, i = attributes[i:end].rstrip(" \t"), end
        if name == key:
            return value
    return ""


def gene_of_record(line, is_bed):
    """The gene of a gene record; None where a bound is not a number (an
    error of weighted_ld_prepare's)."""
    line = line.rstrip("\r\n")
    try:
        if is_bed:
            fields = line.split("\t") if "\t" in line else line.split()
            return gene(fields[0], fields[3] if len(fields) > 3 else ".", ".", int(fields[1]) + 1, int(fields[2]))
        fields = line.split("\t")
        return gene(fields[0], gtf_attribute(fields[8], "gene_id"), gtf_attribute(fields[8], "gene_name"),
                    int(fields[3]), int(fields[4]))
    except (IndexError, ValueError):
        return None


def read_annotation(path, names=()):
    """The chromosomes with genes (a GTF's records whose feature is 'gene',
    or any record of a BED file), and the genes of the names looked for."""
    wanted = {ascii_lower(name) for name in names}
    result = annotation()
    with open_text(path) as lines:
        lines = iter(lines)
        head = list(itertools.islice(lines, 100))
        is_bed = annotation_is_bed(path, head)
        last = None
        for line in itertools.chain(head, lines):
            if line.startswith("#") or (is_bed and line.startswith(("track", "browser"))):
                continue
            fields = line.split("\t", 3) if not is_bed else line.split(None, 1)
            # A chromosome's later records matter only for the names.
            if not fields or (fields[0] == last and not wanted):
                continue
            if is_bed or (len(fields) > 2 and fields[2] == "gene"):
                last = fields[0]
                result.codes.add(chromosome_code(fields[0]))
                if wanted and mentions(line, wanted):
                    add_if_named(result.found, gene_of_record(line, is_bed), wanted)
        return result


def mentions(line, wanted):
    """Whether the line holds one of the names looked for, in any letter
    case: a quick test before the record is read."""
    lowered = ascii_lower(line)
    return any(name in lowered for name in wanted)


def add_if_named(found, record, wanted):
    if record is None:
        return
    for key in {ascii_lower(record.id), ascii_lower(record.name)} & wanted:
        found.setdefault(key, []).append(record)


def has_genes(code, codes):
    """Whether the chromosome has genes; the pseudo-autosomal XY takes those of X."""
    return code in codes or (code == "XY" and "X" in codes)


def read_bim_chromosomes(path):
    with open_text(path) as lines:
        return bim_chromosomes(lines)


def script_interpreter(path):
    """The command of a script's #! line, as a list; None for a file that
    has none."""
    try:
        with open(path, "rb") as script:
            first = script.readline(4096)
    except OSError:
        return None
    if not first.startswith(b"#!"):
        return None
    return first[2:].decode(errors="replace").split() or None
