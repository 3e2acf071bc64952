"""The workflow's settings, checked before any job runs.

read_settings() takes Snakemake's config (config.yaml's defaults with the
command line's values over them) and returns the settings and the problems
found, each one line: unknown or wrong values, programs not on PATH (or a
weighted_ld_plot without matplotlib, a weighted_ld_export without pysam for
the tracks), a PLINK fileset or an annotation that is missing or that
weighted_ld_prepare --check refuses, a chromosome the .bim lacks or on which
the annotation has no gene, a region whose gene or chromosome is not found,
or that holds no SNP. With VCFs instead of a fileset: a pattern that matches
no file for a chromosome, a VCF whose header lacks the INFO field of
info_filter or the FORMAT field of vcf_dosage. Nothing is started while
there is one. The annotation and the .bim are read by weighted_ld_prepare
alone (study_files.py), the VCFs' headers by vcf_files.py.
"""
import os
import pwd
import re
import shlex
import shutil
import subprocess
from dataclasses import dataclass, field

import regions as region_texts
import study_files
import vcf_files

# No job asks for less: Snakemake's own two processes in a cluster job take
# about 75 MB each.
SMALLEST_JOB_MB = 256
# Of a PLINK job's memory, what is not PLINK's workspace (--memory):
# Snakemake's processes, zstd (about 40 MB) and PLINK beyond its workspace.
PLINK_JOB_RESERVE_MB = 256
SMALLEST_PLINK_WORKSPACE_MB = 64
# plink2 takes no --memory below 640 MiB.
SMALLEST_PLINK2_WORKSPACE_MB = 640
COMPRESSIONS = {"none": "", "gz": ".gz", "zst": ".zst"}
# The largest whole number of PLINK's options (--memory, --threads), and of
# a job's threads and memory.
LARGEST = 2**31 - 1
# PLINK 1.9's --parallel takes at most 32768 pieces.
LARGEST_SHARDS = 32768
# The numeric settings: (key, whole number, lowest, highest), in the order
# their problems are listed. PLINK takes an --ld-window up to 2^31 - 2, and
# a window in kb beyond the largest position (2^31 - 1) holds no more.
NUMBERS = (
    ("ld_window_kb", False, 0, LARGEST / 1000),
    ("ld_window", True, 1, LARGEST - 1),
    ("ld_window_r2", False, 0, 1),
    ("plink_threads", True, 1, LARGEST),
    ("convert_threads", True, 1, LARGEST),
    ("plink_mem_mb", True, PLINK_JOB_RESERVE_MB + SMALLEST_PLINK_WORKSPACE_MB, LARGEST),
    ("region_threads", True, 1, LARGEST),
    ("convert_mem_mb", True, SMALLEST_JOB_MB, LARGEST),
    ("region_mem_mb", True, SMALLEST_JOB_MB, LARGEST),
    ("overview_mem_mb", True, SMALLEST_JOB_MB, LARGEST),
    ("import_mem_mb", True, PLINK_JOB_RESERVE_MB + SMALLEST_PLINK2_WORKSPACE_MB, LARGEST),
    ("min_maf", False, 0, 0.5),
    ("ld_shards", True, 1, LARGEST_SHARDS),
)
# Chromosome names that can name files and a PLINK --chr argument.
CHROMOSOME_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.-]*")
# The settings that name files: the results' folder holds the results, and
# every path is in a rule's files or commands. The study is one of plink and
# vcf.
PATHS = ("plink", "vcf", "genes", "outdir", "plink_command", "plink2_command")
REQUIRED_PATHS = ("genes",)
STUDY_PATHS = ("plink", "vcf")
# info_filter: KEY OP NUMBER, as plink2's --extract-if-info takes it, with
# an INFO key that names no file and holds nothing a shell reads.
INFO_FILTER = re.compile(r"\s*([A-Za-z_][A-Za-z0-9_.]*)\s*(<=|>=|!=|<|>|=)\s*"
                         r"([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?)\s*")
# vcf_dosage: the FORMAT field of plink2's dosage= (DS, HDS, ...).
DOSAGE_FIELD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# The settings that are true or false.
SWITCHES = ("pictures", "tracks")
# What each Python command needs for the results that the settings ask for:
# (setting, command, module, Debian package, what the setting's false does).
PYTHON_MODULES = (
    ("pictures", "weighted_ld_plot", "matplotlib", "python3-matplotlib", "draw no picture"),
    ("tracks", "weighted_ld_export", "pysam", "python3-pysam", "write no track"),
)


@dataclass
class Settings:
    """The values read_settings() found; their defaults are config.yaml's."""

    plink: str = ""
    vcf: str = ""  # one VCF or BCF file, or a pattern with {chrom}
    genes: str = ""
    chromosomes: list = field(default_factory=list)
    outdir: str = ""
    ld_window_kb: float = 0
    ld_window: int = 0
    ld_window_r2: float = 0
    plink_command: str = ""
    plink2_command: str = ""
    vcf_dosage: str = ""
    info_filter: str = ""  # KEY OP NUMBER, written with one blank between
    min_maf: float = 0
    ld_shards: int = 1
    import_mem_mb: int = 0
    compress: str = "none"
    plink_threads: int = 0
    plink_mem_mb: int = 0
    convert_threads: int = 0
    convert_mem_mb: int = 0
    regions: list = field(default_factory=list)
    pictures: bool = True
    tracks: bool = True
    region_threads: int = 0
    region_mem_mb: int = 0
    overview_mem_mb: int = 0
    asked_chromosomes: list = None  # as configured; None for every chromosome with genes
    problems: list = field(default_factory=list)

    @property
    def network_suffix(self):
        return ".txt" + COMPRESSIONS[self.compress]

    @property
    def vcf_pattern(self):
        return vcf_files.CHROM in self.vcf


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
        if read != read or read < lowest or read > highest:
            raise ValueError
        return int(read) if read == int(read) else read
    except (ValueError, OverflowError):
        kind = "a whole number" if integer else "a number"
        problems.append(f"config: '{key}' must be {kind} from {lowest} to {highest}, not {printable(value)}")
        return lowest


def path(value, key, problems):
    """A config value that names a file or a folder, or "" with a problem.
    Braces would be Snakemake's wildcards in a rule's files: only vcf's
    {chrom} is taken, which the workflow fills in itself. A relative path
    that starts with '-' is made absolute, so that no command reads it as an
    option."""
    if value is None or value == "":
        if key in STUDY_PATHS:
            return ""
        problems.append(f"config: '{key}' is not set; give it as --config {key}=..." if key in REQUIRED_PATHS
                        else f"config: '{key}' is empty")
        return ""
    if isinstance(value, (bool, list, dict)):
        problems.append(f"config: '{key}' must be one path, not {printable(value)}")
        return ""
    text = str(value)
    braces = text.replace(vcf_files.CHROM, "") if key == "vcf" else text
    if "{" in braces or "}" in braces:
        allowed = "; give a path without braces" if key != "vcf" else (
            "; give a path without braces but {chrom}, which stands for the chromosome's name")
        problems.append(f"config: '{key}' {printable(text)} holds a brace, which Snakemake would read as a"
                        f" wildcard{allowed}")
        return ""
    if not all(c.isprintable() for c in text):
        problems.append(f"config: '{key}' {printable(text)} holds a character that cannot be printed")
        return ""
    return os.path.abspath(text) if text.startswith("-") else text


def user_problem(environ, user_name=lambda: pwd.getpwuid(os.getuid()).pw_name):
    """Snakemake's Slurm executor reads USER: when it is unset, it is set to
    the user's name; None, or the problem when there is none."""
    if environ.get("USER"):
        return None
    try:
        environ["USER"] = user_name()
        return None
    except (KeyError, OSError):
        return (f"USER is not set, and user ID {os.getuid()} has no name; Snakemake's Slurm executor needs it:"
                " set USER (export USER=NAME) and run again")


def bare_name(name):
    """The chromosome's name as results are named: without a leading chr in
    any case."""
    return name[3:] if len(name) > 3 and name[:3].lower() == "chr" else name


def configured_names(value, problems):
    """The chromosomes asked for: a list or one name (or several separated by
    commas or blanks), without a chr prefix; None when not set. The names of
    one chromosome are made one by the study's check."""
    if value is None or value == "" or value == []:
        return None
    values = value if isinstance(value, list) else str(value).replace(",", " ").split()
    names = []
    for item in values:
        name = bare_name(str(item))
        if not CHROMOSOME_NAME.fullmatch(name):
            problems.append(f"config: 'chromosomes': not a chromosome name: {printable(item)}")
        elif name not in names:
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
    for key in PATHS:
        setattr(settings, key, path(config.get(key), key, problems))
    settings.outdir = settings.outdir.rstrip("/") or "/"
    given = [key for key in STUDY_PATHS if config.get(key) not in (None, "")]
    if not given:
        problems.append("config: the study is not set; give --config plink=PREFIX (a PLINK fileset) or"
                        " vcf=FILE (a VCF or BCF file, or a pattern with {chrom} for one file per chromosome)")
    elif len(given) == 2:
        problems.append("config: 'plink' and 'vcf' are both set; give the study as one of them")
    read_vcf_options(settings, config, problems)
    for key, integer, lowest, highest in NUMBERS:
        setattr(settings, key, number(config.get(key), key, problems, integer, lowest, highest))
    # From --config, true and false come as text.
    for key in SWITCHES:
        value = {"true": True, "false": False}.get(str(config.get(key)).lower())
        if value is None:
            problems.append(f"config: '{key}' must be true or false, not {printable(config.get(key))}")
        else:
            setattr(settings, key, value)
    settings.regions, region_problems = region_texts.configured_regions(config.get("regions"), printable)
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
        if not problems:
            check_study_files(settings)
    return settings


def plink2_info_filter(info_filter):
    """info_filter as plink2 is given it. plink2 2.00a3.5 reads an INFO value
    inexactly, by how it is written: with 'R2 >= 0.3' it keeps R2=0.3 and
    R2=0.30000 but drops R2=0.30 and R2=0.300. The threshold is moved by a
    ten-millionth of itself, to the side that judges a value written as the
    threshold as equal to it; values written with up to six significant
    digits are then judged as the numbers they are. = and != are passed as
    given."""
    if not info_filter:
        return ""
    key, op, number = info_filter.split(" ")
    threshold = float(number)
    step = {">=": -1, "<": -1, ">": 1, "<=": 1}.get(op, 0) * abs(threshold) * 1e-7
    return info_filter if step == 0 else f"{key} {op} {threshold + step!r}"


def read_vcf_options(settings, config, problems):
    """vcf_dosage and info_filter: each a form that plink2 takes and that
    holds nothing a shell would read; they, and a nonzero min_maf, need
    vcf."""
    dosage = config.get("vcf_dosage")
    if dosage not in (None, ""):
        if not isinstance(dosage, str) or not DOSAGE_FIELD.fullmatch(dosage):
            problems.append(f"config: 'vcf_dosage' must be the name of a FORMAT field (DS, HDS, ...), not"
                            f" {printable(dosage)}")
        else:
            settings.vcf_dosage = dosage
    info = config.get("info_filter")
    if info not in (None, ""):
        match = INFO_FILTER.fullmatch(info) if isinstance(info, str) else None
        if not match:
            problems.append(f"config: 'info_filter' must be KEY OP NUMBER (R2 >= 0.3, say; OP one of < <= > >= ="
                            f" !=), not {printable(info)}")
        else:
            settings.info_filter = " ".join(match.groups())
    if not config.get("vcf"):
        used = [key for key in ("vcf_dosage", "info_filter") if config.get(key) not in (None, "")]
        if used:
            problems.append(f"config: {name_list(used)} {'is' if len(used) == 1 else 'are'} read from VCFs; give"
                            " the study as vcf=..., or leave them empty")


def check_programs(settings):
    """The programs on PATH, and the Python modules of those the settings
    need; each missing program or module whose results a setting can turn off
    is named with that setting."""
    needed = (["weighted_ld", "weighted_ld_prepare", "weighted_ld_join"] + (["weighted_ld_plot"] if settings.pictures else [])
              + (["weighted_ld_export"] if settings.regions or settings.tracks else []))
    missing = [program for program in needed if not shutil.which(program)]
    if missing:
        # weighted_ld_export writes the regions' GraphML too: without
        # tracks, it is still needed for them.
        without = "".join(f"; or give --config {key}=false to {does}" for key, program, _, _, does in PYTHON_MODULES
                          if program in missing and not (key == "tracks" and settings.regions))
        settings.problems.append(f"{', '.join(missing)}: not found on PATH; install the weighted-ld package,"
                                 f" or put the folder that holds the programs on PATH{without}")
    else:
        for key, program, module, package, does in PYTHON_MODULES:
            if getattr(settings, key):
                check_module(settings, key, program, module, package, does)
    tools = ["zstd"] + (["gzip"] if settings.compress == "gz" else [])
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        settings.problems.append(f"{', '.join(missing)}: not found on PATH; install it (Debian: apt-get install"
                                 f" {' '.join(missing)})")
    # shutil.which() takes a command with a folder in it as the path it is.
    plinks = [("plink_command", "PLINK 1.9", "plink1.9")] + ([("plink2_command", "PLINK 2", "plink2")]
                                                               if settings.vcf else [])
    for key, program, package in plinks:
        command = getattr(settings, key)
        if not shutil.which(command):
            where = "is not an executable file" if os.sep in command else "is not found on PATH"
            settings.problems.append(f"config: {key} {printable(command)} {where}; install {program}"
                                     f" (Debian: apt-get install {package}) or give {key} its full path")


def check_module(settings, key, program, module, package, does):
    """The module, for the Python that runs the program (weighted_ld_plot's
    matplotlib, weighted_ld_export's pysam): the one its first line names,
    with the module folders that the launcher adds (it starts Python without
    its site module, -S, and loads it itself)."""
    python = script_interpreter(shutil.which(program))
    # A launcher of another kind is not probed.
    if not python or not any(os.path.basename(word).startswith("python") for word in python[:2]):
        return
    probe = f"import importlib.util, site, sys; site.main(); sys.exit(importlib.util.find_spec({module!r}) is None)"
    try:
        found = subprocess.run(python + ["-c", probe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        found = False
    if not found:
        settings.problems.append(f"{program}: {module} is not installed for {shlex.join(python)}; install"
                                 f" it (Debian: apt-get install {package}), or give --config"
                                 f" {key}=false to {does}")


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


def check_study_files(settings):
    """The fileset and the annotation exist, and weighted_ld_prepare --check
    reads them; the chromosomes asked for are in the .bim and have genes;
    without a list, every chromosome of the .bim that has genes. Each region
    finds its chromosome, and holds SNPs."""
    problems = settings.problems
    missing = missing_file(settings)
    if missing:
        problems.append(missing)
        return
    if settings.vcf:
        check_vcf_study(settings)
        return
    bim = settings.plink + ".bim"
    try:
        study = study_files.check_study(settings.genes, bim, settings.asked_chromosomes or [],
                                        [region.text for region in settings.regions])
    except study_files.check_failed as failure:
        # A region's problem is one of the settings'.
        problems.append(re.sub(r"^option --region ", "config: 'regions': ", str(failure)))
        return
    if settings.asked_chromosomes is not None:
        check_chromosomes(settings, bim, study)
    else:
        default_chromosomes(settings, bim, study)
    place_regions(settings, bim, study)
    check_shards(settings, bim, study)


def missing_file(settings):
    """The problem of the first of the study's files that is missing (the
    fileset's, or the one VCF, then the annotation), or None."""
    if settings.vcf and not settings.vcf_pattern and not os.path.isfile(settings.vcf):
        return (f"{settings.vcf}: no such file; 'vcf' names a VCF or BCF file, or a pattern with {{chrom}} for one"
                " file per chromosome")
    for ending in (".bed", ".bim", ".fam") if not settings.vcf else ():
        if not os.path.isfile(settings.plink + ending):
            return (f"{settings.plink + ending}: no such file; 'plink' names the prefix of the PLINK fileset's .bed,"
                    " .bim and .fam")
    if not os.path.isfile(settings.genes):
        return f"{settings.genes}: no such file; 'genes' names the gene annotation, a GTF or a BED file"
    return None


def check_shards(settings, bim, study):
    """PLINK 1.9's --parallel cuts a chromosome into pieces of at least 2
    SNPs: with ld_shards, each chromosome whose LD is made (the run's, and
    the regions') needs twice ld_shards SNPs."""
    if settings.ld_shards == 1:
        return
    names = set(settings.chromosomes) | {region.chromosome for region in settings.regions}
    codes = {study.codes.get(name) for name in names}
    for c in study.bim:
        if (bare_name(c.name) in names or c.code in codes) and c.snps < 2 * settings.ld_shards:
            settings.problems.append(f"{bim}: chromosome {printable(c.name)} has {c.snps} SNPs, too few for"
                                     f" ld_shards={settings.ld_shards} (PLINK's --parallel needs 2 SNPs a piece);"
                                     f" give ld_shards={max(1, c.snps // 2)} or fewer")
            return


def region_chromosome(settings, name):
    """The chromosome of the region of that name. A cluster job's settings
    are not checked: there the study's files are read again, for the
    chromosome that the checks before work found."""
    if any(region.chromosome is None for region in settings.regions):
        check_study_files(settings)
        if settings.problems:
            raise ValueError("; ".join(settings.problems))
    return next(region.chromosome for region in settings.regions if region.name == name)


def genes_on(study):
    return name_list(sorted({code for _, code in study.gene_chromosomes})) or "none"


def bim_names(study):
    return name_list(c.name for c in study.bim)


def check_chromosomes(settings, bim, study):
    """The chromosomes asked for, each once (by its code), in the .bim and
    with genes."""
    names, missing, no_genes, codes = [], [], [], set()
    for name in settings.asked_chromosomes:
        code = study.codes[name]
        found = study.bim_chromosome(code)
        if found is None:
            missing.append(name)
        elif found.genes == 0:
            no_genes.append(name)
        elif code not in codes:
            codes.add(code)
            names.append(name)
    if missing:
        settings.problems.append(f"{bim}: no chromosome {name_list(missing)}; it has chromosomes {bim_names(study)}")
    if no_genes:
        settings.problems.append(f"{settings.genes}: no gene on chromosome {name_list(no_genes)};"
                                 f" it has genes on {genes_on(study)}")
    settings.chromosomes = names


def default_chromosomes(settings, bim, study):
    by_code = {}
    for c in study.bim:
        if c.genes > 0:
            by_code.setdefault(c.code, bare_name(c.name))
    chosen = list(by_code.values())
    unnamable = [name for name in chosen if not CHROMOSOME_NAME.fullmatch(name)]
    if unnamable:
        settings.problems.append(f"{bim}: chromosome {name_list(unnamable)} cannot name a result file;"
                                 " list the chromosomes to convert with --config chromosomes=...")
    elif not chosen:
        settings.problems.append(f"{settings.genes}: no gene on any chromosome of {bim} ({bim_names(study)});"
                                 f" it has genes on {genes_on(study)}")
    settings.chromosomes = chosen


def place_regions(settings, bim, study):
    """Each region's chromosome, as weighted_ld_prepare found it: named as
    the run names it when it is one of the run's, else as the .bim does. It
    must be in the .bim, have genes, and hold SNPs."""
    codes = {bare_name(c.name): c.code for c in study.bim}
    codes.update(study.codes)
    run = {codes[name]: name for name in settings.chromosomes}
    for region, placed in zip(settings.regions, study.regions):
        found = study.bim_chromosome(placed.code)
        where = f"the region {printable(region.text)}"
        if found is None:
            settings.problems.append(f"{bim}: no chromosome {printable(placed.chromosome)} for {where};"
                                     f" it has chromosomes {bim_names(study)}")
        elif found.genes == 0:
            settings.problems.append(f"{settings.genes}: no gene on chromosome {printable(placed.chromosome)} of"
                                     f" {where}; it has genes on {genes_on(study)}")
        elif placed.snps == 0:
            settings.problems.append(f"{bim}: no SNP lies in {where} ({placed.start}-{placed.end} on chromosome"
                                     f" {printable(found.name)}); the chromosome's {found.snps} SNPs lie at"
                                     f" {found.first}-{found.last}")
        elif not CHROMOSOME_NAME.fullmatch(run.get(placed.code, bare_name(found.name))):
            settings.problems.append(f"{bim}: chromosome {printable(found.name)} of {where} cannot name a file;"
                                     " give it in --config chromosomes=...")
        else:
            region.chromosome = run.get(placed.code, bare_name(found.name))


def study_paths(settings):
    """The study's files, whose sizes and SHA-256 the records list: the
    fileset, or every VCF that vcf names."""
    if not settings.vcf:
        return [settings.plink + ending for ending in (".bed", ".bim", ".fam")]
    if settings.vcf_pattern:
        return sorted(vcf_files.pattern_files(settings.vcf).values())
    return [settings.vcf]


def vcf_chromosomes(settings):
    """The VCF's chromosomes as {name as written: path}: for a pattern, the
    text that stands for {chrom} in each file it matches; for one file, the
    IDs of its ##contig lines, or (without any) the chromosomes of its
    records, which reads the whole file."""
    if settings.vcf_pattern:
        return vcf_files.pattern_files(settings.vcf)
    found = vcf_files.read_header(settings.vcf)
    names = found.contigs or ([] if vcf_files.is_bcf_name(settings.vcf)
                              else vcf_files.record_chromosomes(settings.vcf))
    return {name: settings.vcf for name in names}


def vcf_path(settings, chromosome):
    """The VCF of a chromosome of the run (named as results are: the VCF's
    name without chr)."""
    if not settings.vcf_pattern:
        return settings.vcf
    return next(path for value, path in sorted(vcf_files.pattern_files(settings.vcf).items())
                if bare_name(value) == chromosome)


def check_vcf_study(settings):
    """The VCFs and the annotation: weighted_ld_prepare --check reads the
    annotation and finds each name's chromosome; the chromosomes asked for
    have a VCF (a file of the pattern, or a contig of the one file) and
    genes; without a list, every chromosome of the VCFs that has genes. The
    header of each VCF of the run has the INFO field of info_filter and the
    FORMAT field of vcf_dosage. Each region finds its chromosome among the
    VCFs'; whether it holds variants, its job finds (they are known once
    plink2 has read the VCF)."""
    problems = settings.problems
    where = f"{settings.vcf}" if not settings.vcf_pattern else f"'vcf' {printable(settings.vcf)}"
    try:
        written = {name: path for name, path in vcf_chromosomes(settings).items()
                   if CHROMOSOME_NAME.fullmatch(bare_name(name))}
    except vcf_files.unreadable as failure:
        problems.append(str(failure))
        return
    if not written:
        problems.append(f"{where}: matches no file" if settings.vcf_pattern
                        else f"{settings.vcf}: no chromosome in its header's ##contig lines nor in its records")
        return
    asked = settings.asked_chromosomes or []
    try:
        study = study_files.check_study(settings.genes, None, list(written) + [n for n in asked if n not in written],
                                        [region.text for region in settings.regions])
    except study_files.check_failed as failure:
        problems.append(re.sub(r"^option --region ", "config: 'regions': ", str(failure)))
        return
    by_code = {}
    for name in written:
        if study.codes[name] in by_code:
            problems.append(f"{where}: chromosome {printable(by_code[study.codes[name]])} and {printable(name)} are"
                            " the same chromosome; give one file each")
            return
        by_code[study.codes[name]] = name
    gene_codes = {code for _, code in study.gene_chromosomes}
    vcf_names = name_list(written)
    if settings.asked_chromosomes is not None:
        missing = [name for name in asked if study.codes[name] not in by_code]
        no_genes = [name for name in asked if study.codes[name] in by_code and study.codes[name] not in gene_codes]
        if missing:
            looked = (f" (no file {printable(settings.vcf.replace(vcf_files.CHROM, missing[0]))})"
                      if settings.vcf_pattern else "")
            problems.append(f"{where}: no chromosome {name_list(missing)}{looked}; it has chromosomes {vcf_names}")
        if no_genes:
            problems.append(f"{settings.genes}: no gene on chromosome {name_list(no_genes)};"
                            f" it has genes on {genes_on(study)}")
        codes = list(dict.fromkeys(study.codes[name] for name in asked if study.codes[name] in by_code))
    else:
        codes = [study.codes[name] for name in written if study.codes[name] in gene_codes]
        if not codes:
            problems.append(f"{settings.genes}: no gene on any chromosome of {where} ({vcf_names}); it has genes on"
                            f" {genes_on(study)}")
    settings.chromosomes = [bare_name(by_code[code]) for code in codes]
    for region, placed in zip(settings.regions, study.regions):
        text = f"the region {printable(region.text)}"
        if placed.code not in by_code:
            problems.append(f"{where}: no chromosome {printable(placed.chromosome)} for {text}; it has chromosomes"
                            f" {vcf_names}")
        elif placed.code not in gene_codes:
            problems.append(f"{settings.genes}: no gene on chromosome {printable(placed.chromosome)} of {text};"
                            f" it has genes on {genes_on(study)}")
        else:
            region.chromosome = bare_name(by_code[placed.code])
    if problems:
        return
    run_codes = set(codes) | {placed.code for placed in study.regions}
    check_vcf_headers(settings, sorted({written[by_code[code]] for code in run_codes}))


def check_vcf_headers(settings, paths):
    """Each VCF's header names the INFO field of info_filter, and the FORMAT
    field of vcf_dosage."""
    info = settings.info_filter.split(" ")[0] if settings.info_filter else None
    for path in paths:
        try:
            found = vcf_files.read_header(path)
        except vcf_files.unreadable as failure:
            settings.problems.append(str(failure))
            continue
        if info and info not in found.info:
            settings.problems.append(f"{path}: its header has no INFO field {printable(info)} (no ##INFO=<ID={info},...>"
                                     f" line), which 'info_filter' reads; it has {name_list(found.info) or 'none'}")
        if settings.vcf_dosage and settings.vcf_dosage not in found.formats:
            settings.problems.append(f"{path}: its header has no FORMAT field {printable(settings.vcf_dosage)}, which"
                                     f" 'vcf_dosage' reads; it has {name_list(found.formats) or 'none'}")
