"""The workflow's settings, checked before any job runs.

read_settings() takes Snakemake's config (config.yaml's defaults with the
command line's values over them) and returns the settings and the problems
found, each one line: unknown or wrong values, programs not on PATH (or a
weighted_ld_plot without matplotlib), a PLINK fileset or an annotation that
is missing, a chromosome the .bim lacks or on which the annotation has no
gene, a region whose gene or chromosome is not found. Nothing is started
while there is one.
"""
import os
import re
import shlex
import shutil
import subprocess
from dataclasses import dataclass, field

import regions as region_texts
import study_files

# No job asks for less: Snakemake's own two processes in a cluster job take
# about 75 MB each.
SMALLEST_JOB_MB = 256
# Of a PLINK job's memory, what is not PLINK's workspace (--memory):
# Snakemake's processes, zstd (about 40 MB) and PLINK beyond its workspace.
PLINK_JOB_RESERVE_MB = 256
SMALLEST_PLINK_WORKSPACE_MB = 64
COMPRESSIONS = {"none": "", "gz": ".gz", "zst": ".zst"}
# The numeric settings: (key, whole number, lowest, highest or None), in the
# order their problems are listed.
NUMBERS = (
    ("ld_window_kb", False, 0, None),
    ("ld_window", True, 1, None),
    ("ld_window_r2", False, 0, 1),
    ("plink_threads", True, 1, None),
    ("convert_threads", True, 1, None),
    ("plink_mem_mb", True, PLINK_JOB_RESERVE_MB + SMALLEST_PLINK_WORKSPACE_MB, None),
    ("region_threads", True, 1, None),
    ("convert_mem_mb", True, SMALLEST_JOB_MB, None),
    ("region_mem_mb", True, SMALLEST_JOB_MB, None),
    ("overview_mem_mb", True, SMALLEST_JOB_MB, None),
)
# Chromosome names that can name files and a PLINK --chr argument.
CHROMOSOME_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.-]*")


@dataclass
class Settings:
    """The values read_settings() found; their defaults are config.yaml's."""

    plink: str = ""
    genes: str = ""
    chromosomes: list = field(default_factory=list)
    outdir: str = ""
    ld_window_kb: float = 0
    ld_window: int = 0
    ld_window_r2: float = 0
    plink_command: str = ""
    compress: str = "none"
    plink_threads: int = 0
    plink_mem_mb: int = 0
    convert_threads: int = 0
    convert_mem_mb: int = 0
    regions: list = field(default_factory=list)
    pictures: bool = True
    region_threads: int = 0
    region_mem_mb: int = 0
    overview_mem_mb: int = 0
    asked_chromosomes: list = None  # as configured; None for every chromosome with genes
    problems: list = field(default_factory=list)

    @property
    def plink_workspace_mb(self):
        return self.plink_mem_mb - PLINK_JOB_RESERVE_MB

    @property
    def network_suffix(self):
        return ".txt" + COMPRESSIONS[self.compress]


def printable(text, limit=60):
    """text quoted, shortened, with bytes that cannot be shown as \\xNN."""
    text = str(text)
    shown = "".join(c if c.isprintable() else "".join(f"\\x{b:02x}" for b in c.encode()) for c in text[:limit])
    return f"'{shown}'" + ("..." if len(text) > limit else "")


def name_list(names, most=8):
    """A few names, quoted, and how many more."""
    names = list(names)
    text = ", ".join(printable(name, 30) for name in names[:most])
    return text + (f" and {len(names) - most} more" if len(names) > most else "")


def number(value, key, problems, integer, lowest, highest):
    """A config value as a number in its range, or a problem."""
    try:
        if isinstance(value, bool):
            raise ValueError
        read = int(str(value)) if integer else float(str(value))
        if read != read or read < lowest or (highest is not None and read > highest):
            raise ValueError
        return int(read) if read == int(read) else read
    except (ValueError, OverflowError):
        kind = "a whole number" if integer else "a number"
        bounds = f"from {lowest} to {highest}" if highest is not None else f"of at least {lowest}"
        problems.append(f"config: '{key}' must be {kind} {bounds}, not {printable(value)}")
        return lowest


def configured_names(value, problems):
    """The chromosomes asked for: a list or one name (or several separated by
    commas or blanks), each once, without a chr prefix; None when not set."""
    if value is None or value == "" or value == []:
        return None
    values = value if isinstance(value, list) else str(value).replace(",", " ").split()
    names, codes = [], set()
    for item in values:
        name = study_files.bare_name(str(item))
        if not CHROMOSOME_NAME.fullmatch(name):
            problems.append(f"config: 'chromosomes': not a chromosome name: {printable(item)}")
            continue
        code = study_files.chromosome_code(name)
        if code not in codes:
            codes.add(code)
            names.append(name)
    return names


def read_settings(config, known_keys, check_study=True):
    """The settings from Snakemake's config; with check_study, also the
    programs and the study's files are checked, and the default chromosomes
    found."""
    settings = Settings()
    problems = settings.problems
    unknown = [key for key in config if key not in known_keys]
    if unknown:
        problems.append(f"config: unknown {'key' if len(unknown) == 1 else 'keys'} {name_list(unknown)};"
                        f" the keys are {', '.join(sorted(known_keys))}")
    for key in ("plink", "genes"):
        value = config.get(key)
        if value is None or str(value) == "":
            problems.append(f"config: '{key}' is not set; give it as --config {key}=...")
        else:
            setattr(settings, key, str(value))
    for key in ("outdir", "plink_command"):
        value = str(config.get(key) or "")
        if not value:
            problems.append(f"config: '{key}' is empty")
        setattr(settings, key, value)
    settings.outdir = settings.outdir.rstrip("/") or "/"
    for key, integer, lowest, highest in NUMBERS:
        setattr(settings, key, number(config.get(key), key, problems, integer, lowest, highest))
    # From --config, true and false come as text.
    pictures = {"true": True, "false": False}.get(str(config.get("pictures")).lower())
    if pictures is None:
        problems.append(f"config: 'pictures' must be true or false, not {printable(config.get('pictures'))}")
    else:
        settings.pictures = pictures
    settings.regions, region_problems = region_texts.configured_regions(config.get("regions"), CHROMOSOME_NAME,
                                                                        printable)
    problems.extend(region_problems)
    compress = str(config.get("compress") or "none")
    if compress not in COMPRESSIONS:
        problems.append(f"config: 'compress' must be none, gz or zst, not {printable(compress)}")
    else:
        settings.compress = compress
    settings.asked_chromosomes = configured_names(config.get("chromosomes"), problems)
    settings.chromosomes = settings.asked_chromosomes or []
    if check_study and not problems:
        check_programs(settings)
        check_study_files(settings)
    return settings


def check_programs(settings):
    needed = (["weighted_ld", "weighted_ld_prepare", "weighted_ld_join"] + (["weighted_ld_plot"] if settings.pictures else [])
              + (["weighted_ld_export"] if settings.regions else []))
    missing = [program for program in needed if not shutil.which(program)]
    if missing:
        without = "; or give --config pictures=false to draw no picture" if "weighted_ld_plot" in missing else ""
        settings.problems.append(f"{', '.join(missing)}: not found on PATH; install the weighted-ld package,"
                                 f" or put the folder that holds the programs on PATH{without}")
    elif settings.pictures:
        check_matplotlib(settings)
    tools = ["zstd"] + (["gzip"] if settings.compress == "gz" else [])
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        settings.problems.append(f"{', '.join(missing)}: not found on PATH; install it (Debian: apt-get install"
                                 f" {' '.join(missing)})")
    # shutil.which() takes a command with a folder in it as the path it is.
    command = settings.plink_command
    if not shutil.which(command):
        where = "is not an executable file" if os.sep in command else "is not found on PATH"
        settings.problems.append(f"config: plink_command {printable(command)} {where}; install PLINK 1.9"
                                 " (Debian: apt-get install plink1.9) or give plink_command its full path")


def check_matplotlib(settings):
    """matplotlib, for the Python that runs weighted_ld_plot: the one its
    first line names, with the module folders that the launcher adds (it
    starts Python without its site module, -S, and loads it itself)."""
    python = study_files.script_interpreter(shutil.which("weighted_ld_plot"))
    # A launcher of another kind is not probed.
    if not python or not any(os.path.basename(word).startswith("python") for word in python[:2]):
        return
    probe = "import importlib.util, site, sys; site.main(); sys.exit(importlib.util.find_spec('matplotlib') is None)"
    try:
        found = subprocess.run(python + ["-c", probe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        found = False
    if not found:
        settings.problems.append(f"weighted_ld_plot: matplotlib is not installed for {shlex.join(python)}; install"
                                 " it (Debian: apt-get install python3-matplotlib), or give --config"
                                 " pictures=false to draw no picture")


def check_study_files(settings):
    """The fileset and the annotation exist; the chromosomes asked for are in
    the .bim and have genes; without a list, every chromosome of the .bim
    that has genes. Each region finds its chromosome."""
    problems = settings.problems
    for ending in (".bed", ".bim", ".fam"):
        path = settings.plink + ending
        if not os.path.isfile(path):
            problems.append(f"{path}: no such file; 'plink' names the prefix of the PLINK fileset's"
                            " .bed, .bim and .fam")
            return
    if not os.path.isfile(settings.genes):
        problems.append(f"{settings.genes}: no such file; 'genes' names the gene annotation, a GTF or a BED file")
        return
    bim = settings.plink + ".bim"
    try:
        in_bim = study_files.read_bim_chromosomes(bim)
    except (OSError, EOFError) as error:
        problems.append(f"{bim}: cannot read: {getattr(error, 'strerror', None) or error}")
        return
    try:
        annotation = study_files.read_annotation(settings.genes, [r.text for r in settings.regions if r.is_gene])
    except (OSError, EOFError) as error:
        problems.append(f"{settings.genes}: cannot read: {getattr(error, 'strerror', None) or error}")
        return
    with_genes = annotation.codes
    if settings.asked_chromosomes is not None:
        check_chromosomes(settings, settings.asked_chromosomes, bim, in_bim, with_genes)
    else:
        default_chromosomes(settings, bim, in_bim, with_genes)
    place_regions(settings, bim, in_bim, annotation)


def region_chromosome(settings, name):
    """The chromosome of the region of that name. A cluster job's settings
    are not checked: there the study's files are read again, for the
    chromosome that the checks before work found."""
    if any(region.chromosome is None for region in settings.regions):
        check_study_files(settings)
        if settings.problems:
            raise ValueError("; ".join(settings.problems))
    return next(region.chromosome for region in settings.regions if region.name == name)


def genes_on(with_genes):
    return name_list(sorted(with_genes)) or "none"


def check_chromosomes(settings, asked, bim, in_bim, with_genes):
    bim_codes = {study_files.chromosome_code(name) for name in in_bim}
    missing = [name for name in asked if study_files.chromosome_code(name) not in bim_codes]
    if missing:
        settings.problems.append(f"{bim}: no chromosome {name_list(missing)}; it has chromosomes {name_list(in_bim)}")
    no_genes = [name for name in asked if name not in missing
                and not study_files.has_genes(study_files.chromosome_code(name), with_genes)]
    if no_genes:
        settings.problems.append(f"{settings.genes}: no gene on chromosome {name_list(no_genes)};"
                                 f" it has genes on {genes_on(with_genes)}")


def default_chromosomes(settings, bim, in_bim, with_genes):
    chosen = [study_files.bare_name(name) for name in in_bim
              if study_files.has_genes(study_files.chromosome_code(name), with_genes)]
    unnamable = [name for name in chosen if not CHROMOSOME_NAME.fullmatch(name)]
    if unnamable:
        settings.problems.append(f"{bim}: chromosome {name_list(unnamable)} cannot name a result file;"
                                 " list the chromosomes to convert with --config chromosomes=...")
    elif not chosen:
        settings.problems.append(f"{settings.genes}: no gene on any chromosome of {bim} ({name_list(in_bim)});"
                                 f" it has genes on {genes_on(with_genes)}")
    settings.chromosomes = chosen


def place_regions(settings, bim, in_bim, annotation):
    """Each region's chromosome: a range's own, a gene's from the annotation,
    named as the run names it when it is one of the run's, else as the .bim
    does. It must be in the .bim, and have genes."""
    run = {study_files.chromosome_code(name): name for name in settings.chromosomes}
    bim_names = {}
    for name in in_bim:
        bim_names.setdefault(study_files.chromosome_code(name), study_files.bare_name(name))
    for region in settings.regions:
        written = region.range_chromosome if not region.is_gene else gene_chromosome(settings, region, annotation)
        if written is None:
            continue
        code = study_files.chromosome_code(written)
        if code not in bim_names:
            settings.problems.append(f"{bim}: no chromosome {printable(written)} for the region"
                                     f" {printable(region.text)}; it has chromosomes {name_list(in_bim)}")
        elif not study_files.has_genes(code, annotation.codes):
            settings.problems.append(f"{settings.genes}: no gene on chromosome {printable(written)} of the region"
                                     f" {printable(region.text)}; it has genes on {genes_on(annotation.codes)}")
        elif not CHROMOSOME_NAME.fullmatch(run.get(code, bim_names[code])):
            settings.problems.append(f"{bim}: chromosome {printable(bim_names[code])} of the region"
                                     f" {printable(region.text)} cannot name a file; give it in --config"
                                     " chromosomes=...")
        else:
            region.chromosome = run.get(code, bim_names[code])


def gene_chromosome(settings, region, annotation):
    """The chromosome of the one gene that the region names, as the
    annotation writes it; None, with the problem noted, when no gene or
    several match."""
    genes = annotation.genes_named(region.text)
    where = f"{settings.genes}: the region {printable(region.text)}"
    chromosomes = list(dict.fromkeys(g.chromosome for g in genes))
    if not genes:
        settings.problems.append(f"{where}: no gene has that name or ID; give a gene of the annotation, or a range"
                                 " C:START-END")
    elif len({study_files.chromosome_code(name) for name in chromosomes}) > 1:
        settings.problems.append(f"{where}: genes of that name lie on chromosomes {name_list(chromosomes)};"
                                 " give one's ID, or its range C:START-END")
    elif len(genes) > 1:
        listed = ", ".join(f"{printable(g.id, 30)} ({g.start}-{g.end})" for g in genes[:5])
        more = f" and {len(genes) - 5} more" if len(genes) > 5 else ""
        settings.problems.append(f"{where}: {len(genes)} genes of chromosome {printable(chromosomes[0])} match:"
                                 f" {listed}{more}; give one's ID, or its range C:START-END")
    else:
        return genes[0].chromosome
    return None
