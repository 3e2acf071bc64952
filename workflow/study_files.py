"""What the workflow reads of a study before any job runs: the chromosomes of
PLINK's .bim and those on which the gene annotation has genes, with the
chromosome names matched as weighted_ld_prepare matches them."""
import gzip
import io
import itertools
import os
import shutil
import subprocess

GZIP_MAGIC = b"\x1f\x8b"
ZSTD_MAGIC = b"\x28\xb5\x2f\xfd"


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


def gene_chromosomes(path):
    """The chromosome codes on which the annotation has at least one gene: a
    GTF's records whose feature is 'gene', or any record of a BED file."""
    with open_text(path) as lines:
        lines = iter(lines)
        head = list(itertools.islice(lines, 100))
        is_bed = annotation_is_bed(path, head)
        codes = set()
        last = None
        for line in itertools.chain(head, lines):
            if line.startswith("#") or (is_bed and line.startswith(("track", "browser"))):
                continue
            fields = line.split("\t", 3) if not is_bed else line.split(None, 1)
            if not fields or fields[0] == last:
                continue
            if is_bed or (len(fields) > 2 and fields[2] == "gene"):
                last = fields[0]
                codes.add(chromosome_code(fields[0]))
        return codes


def has_genes(code, codes):
    """Whether the chromosome has genes; the pseudo-autosomal XY takes those of X."""
    return code in codes or (code == "XY" and "X" in codes)


def read_bim_chromosomes(path):
    with open_text(path) as lines:
        return bim_chromosomes(lines)


def is_program(command):
    """A name found on PATH, or a path to an executable file."""
    if os.sep in command:
        return os.path.isfile(command) and os.access(command, os.X_OK)
    return shutil.which(command) is not None
