"""What the workflow reads of a study's VCF or BCF files before any job: the
files that a {chrom} pattern matches, and each file's header (its INFO and
FORMAT fields, its contigs). The genotypes are read by plink2 alone, in the
jobs.

A file is plain text, gzip or bgzip (VCF), or BCF, compressed or not: told
apart by its first bytes. A file is a BCF, for plink2's --bcf, when its name
ends in .bcf (or .bcf.gz); else a VCF (--vcf).
"""
import glob
import gzip
import os
import re
import struct
import zlib
from dataclasses import dataclass, field

CHROM = "{chrom}"


@dataclass
class header:
    info: list = field(default_factory=list)  # the INFO fields' IDs, in header order
    formats: list = field(default_factory=list)  # the FORMAT fields' IDs
    contigs: list = field(default_factory=list)  # the ##contig lines' IDs


class unreadable(Exception):
    """The file's line (its name, and what is wrong)."""


def is_bcf_name(path):
    return path.endswith(".bcf") or path.endswith(".bcf.gz")


def pattern_files(pattern):
    """The files that the pattern matches, as {value: path}: value is what
    stands for {chrom} in the path (the same text for each {chrom}). A value
    holds no '/'."""
    parts = pattern.split(CHROM)
    wildcard = "*".join(glob.escape(part) for part in parts)
    regex = re.compile(re.escape(parts[0]) + "(?P<chrom>[^/]+)" + re.escape(parts[1])
                       + "".join("(?P=chrom)" + re.escape(part) for part in parts[2:]))
    found = {}
    for path in sorted(glob.glob(wildcard)):
        match = regex.fullmatch(path)
        if match and os.path.isfile(path):
            found.setdefault(match.group("chrom"), path)
    return found


def opened(path):
    """The file as a binary stream of its text (VCF) or records (BCF),
    decompressed when it is gzip or bgzip."""
    with open(path, "rb") as stream:
        compressed = stream.read(2) == b"\x1f\x8b"
    return gzip.open(path, "rb") if compressed else open(path, "rb")


def read_header(path):
    """The file's header; raises unreadable when the file is neither a VCF
    nor a BCF, or is cut short before its header ends."""
    try:
        with opened(path) as stream:
            magic = stream.read(5)
            if magic[:3] == b"BCF":
                size = stream.read(4)
                if len(size) < 4:
                    raise unreadable(f"{path}: cut short in its BCF header")
                text = stream.read(struct.unpack("<I", size)[0]).rstrip(b"\0")
                lines = text.decode(errors="replace").splitlines()
            else:
                lines = vcf_header_lines(path, magic, stream)
    except (OSError, EOFError, zlib.error, gzip.BadGzipFile) as error:
        raise unreadable(f"{path}: cannot be read: {getattr(error, 'strerror', None) or error}") from None
    found = header()
    for line in lines:
        for prefix, ids in (("##INFO=<", found.info), ("##FORMAT=<", found.formats), ("##contig=<", found.contigs)):
            if line.startswith(prefix):
                match = re.search(r"(?:^|,)ID=([^,>]*)", line[len(prefix):])
                if match:
                    ids.append(match.group(1))
    return found


def vcf_header_lines(path, start, stream):
    """The ## lines of a VCF, up to its #CHROM line."""
    lines = []
    first = start + stream.readline()
    if not first.startswith(b"##fileformat=VCF"):
        raise unreadable(f"{path}: neither a VCF (whose first line is ##fileformat=VCF...) nor a BCF")
    line = first
    while line.startswith(b"##"):
        lines.append(line.decode(errors="replace").rstrip("\r\n"))
        line = stream.readline()
    if not line.startswith(b"#CHROM"):
        raise unreadable(f"{path}: its header ends without the #CHROM line")
    return lines


def record_chromosomes(path):
    """The chromosomes of a VCF's records, in file order, each once; the
    whole file is read."""
    chromosomes = {}
    try:
        with opened(path) as stream:
            for line in stream:
                if not line.startswith(b"#"):
                    chromosomes.setdefault(line.split(b"\t", 1)[0].decode(errors="replace"), None)
    except (OSError, EOFError, zlib.error, gzip.BadGzipFile) as error:
        raise unreadable(f"{path}: cannot be read: {getattr(error, 'strerror', None) or error}") from None
    return list(chromosomes)
