"""What the workflow knows of a study before any job: the facts that
weighted_ld_prepare --check prints of the annotation, the .bim and the
regions. The files are read by that program alone, with the conversion's
own rules and errors, never again here."""
import subprocess
from dataclasses import dataclass, field


@dataclass
class chromosome:
    """A chromosome of the .bim."""

    name: str  # as the .bim writes it
    code: str  # as weighted_ld_prepare --chromosome matches it
    snps: int
    first: int  # the lowest position
    last: int  # the highest
    genes: int  # the genes that its conversion reads


@dataclass
class placed_region:
    """A region as weighted_ld_prepare --region finds it."""

    chromosome: str  # a range's as written, a gene's as the annotation writes it
    code: str
    start: int
    end: int
    snps: int  # the .bim's SNPs of the chromosome inside it


@dataclass
class study:
    gene_chromosomes: list = field(default_factory=list)  # (name, code), in file order
    bim: list = field(default_factory=list)  # chromosome, in file order
    codes: dict = field(default_factory=dict)  # each chromosome asked for: its code
    regions: list = field(default_factory=list)  # placed_region, in the order asked

    def bim_chromosome(self, code):
        """The .bim's chromosome of that code, or None."""
        return next((c for c in self.bim if c.code == code), None)


class check_failed(Exception):
    """weighted_ld_prepare's one line (without its name), or why it could not run."""


def check_study(genes, bim, chromosomes=(), regions=()):
    """The facts of the study, read by weighted_ld_prepare --check (without
    a .bim when bim is None: the annotation's and the names'); raises
    check_failed with the program's line when it refuses a file or a
    region."""
    command = ["weighted_ld_prepare", "--check", f"--genes={genes}"] + ([f"--bim={bim}"] if bim else [])
    command += [f"--chromosome={name}" for name in chromosomes] + [f"--region={text}" for text in regions]
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
    except OSError as error:
        raise check_failed(f"weighted_ld_prepare: cannot run: {error.strerror}") from None
    if result.returncode != 0:
        lines = result.stderr.decode(errors="replace").splitlines()
        line = lines[-1] if lines else f"exit status {result.returncode}"
        raise check_failed(line.removeprefix("weighted_ld_prepare: "))
    return facts_of(result.stdout.decode(errors="replace"))


def facts_of(text):
    """The study of --check's lines: KIND, then the fields, tab-separated."""
    found = study()
    for line in text.splitlines():
        kind, *fields = line.split("\t")
        if kind == "genes":
            found.gene_chromosomes.append((fields[0], fields[1]))
        elif kind == "snps":
            found.bim.append(chromosome(fields[0], fields[1], *(int(number) for number in fields[2:6])))
        elif kind == "chromosome":
            found.codes[fields[0]] = fields[1]
        elif kind == "region":
            snps = int(fields[5]) if fields[5] != "-" else 0
            found.regions.append(placed_region(fields[1], fields[2], int(fields[3]), int(fields[4]), snps))
    return found
