#!/usr/bin/env bash
# The workflow on a real Slurm cluster of one node, started here: munged,
# slurmctld and slurmd run as background daemons with their key, state,
# spool, logs and PID files in a temporary folder. The workflow runs through
# Snakemake's Slurm executor twice, first without and then with memory
# enforced by cgroups; each time its results must equal those of a local run
# byte for byte (the provenance records but for their dates). It runs every
# kind of job: besides the chromosomes' two (with their tracks where
# python3-pysam is installed), their overview pictures (where
# python3-matplotlib is) and one region. Then every daemon is
# stopped by its PID.
#
#   workflow/tests/slurm_cluster.sh SOURCE_DIR PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Needs root, Debian's slurm-wlm and munge, snakemake, plink1.9 and zstd;
# without them it says what is missing in one line and exits 77. Where the
# host gives no writable cgroup v1 hierarchies for memory, cpuset and
# freezer, it says so in one line and runs the rest. During the enforced
# run it samples each job's cgroup and prints its peak memory.
set -euo pipefail
root=$(realpath "$1")
prepare=$(realpath "$2")
weighted_ld=$(realpath "$3")
say() { echo "slurm: $*"; }
if [ "$(id -u)" != 0 ]; then
  say "skipped: starting the daemons needs root"
  exit 77
fi
missing=()
for program in munged munge unmunge slurmctld slurmd sbatch srun sinfo scontrol scancel snakemake plink1.9 zstd runuser; do
  command -v $program >/dev/null || missing+=($program)
done
if [ ${#missing[@]} -gt 0 ]; then
  say "skipped: not installed: ${missing[*]} (Debian: apt-get install slurm-wlm munge snakemake plink1.9 zstd)"
  exit 77
fi

cluster=$(mktemp -d)
chmod 755 "$cluster" # munged, which runs as the munge user, goes through it
study=$cluster/study
mkdir "$study" "$cluster/bin" "$cluster/munge" "$cluster/state" "$cluster/spool"
ln -s "$prepare" "$cluster/bin/weighted_ld_prepare"
ln -s "$weighted_ld" "$cluster/bin/weighted_ld"
# The Python commands, from beside weighted_ld_prepare.
ln -s "$(dirname "$prepare")/weighted_ld_plot" "$(dirname "$prepare")/weighted_ld_export" \
  "$(dirname "$prepare")/weighted_ld_join" "$cluster/bin/"
export PATH=$cluster/bin:$PATH
export SLURM_CONF=$cluster/slurm.conf
# Snakemake's Slurm executor reads USER, which CI leaves unset: the
# workflow sets it, which this run checks.
unset USER

# Each daemon is stopped by the PID its own PID file gives, and waited for.
stop_daemon() { # pid_file
  [ -s "$1" ] || return 0
  local pid
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$1"; return 0; }
    sleep 0.1
  done
  say "$(basename "$1" .pid) (PID $pid) did not stop on SIGTERM; sending SIGKILL"
  kill -KILL "$pid" 2>/dev/null || true
}
stop_slurm() {
  [ ! -s "$cluster/slurmctld.pid" ] || timeout 20 scancel --full --quiet --partition=ci 2>/dev/null || true
  stop_daemon "$cluster/slurmd.pid"
  stop_daemon "$cluster/slurmctld.pid"
}
sampler=
# The cgroups slurmd makes for its jobs, under slurm_HOST in each hierarchy:
# removed at the end when they were not there at the start.
slurm_cgroups=$(ls -d /sys/fs/cgroup/*/"slurm_$(hostname)" 2>/dev/null || true)
cleanup() {
  [ -z "$sampler" ] || kill "$sampler" 2>/dev/null || true
  stop_slurm
  stop_daemon "$cluster/munge/munged.pid"
  local folder
  for folder in /sys/fs/cgroup/*/"slurm_$(hostname)"; do
    [ -d "$folder" ] && ! grep -qxF "$folder" <<<"$slurm_cgroups" || continue
    find "$folder" -depth -type d -exec rmdir {} + 2>/dev/null || true
  done
  rm -rf "$cluster"
}
trap cleanup EXIT

cd "$study"
source "$root/workflow/tests/simulated_study.sh"
# Each chromosome's overview and one region, drawn where matplotlib is
# installed; each chromosome's track where pysam is.
pictures=$(/usr/bin/python3 -c 'import matplotlib' 2>/dev/null && echo true || echo false)
tracks=$(/usr/bin/python3 -c 'import pysam' 2>/dev/null && echo true || echo false)
settings=(plink=study genes=genes.gtf.gz chromosomes=[9,22] ld_window_kb=10 ld_window_r2=0
  plink_mem_mb=512 convert_mem_mb=256 convert_threads=2 "regions=[GENE5]" "pictures=$pictures" "tracks=$tracks")
run_local() {
  snakemake --snakefile "$root/workflow/Snakefile" --cores 2 --config "${settings[@]}" outdir=local >local.log 2>&1 ||
    { cat local.log; exit 1; }
}

# munged as the munge user, from a key made here, its socket in the folder.
socket=$cluster/munge/munge.socket
dd if=/dev/urandom of="$cluster/munge/munge.key" bs=1024 count=1 status=none
chown -R munge: "$cluster/munge"
chmod 755 "$cluster/munge"
chmod 600 "$cluster/munge/munge.key"
runuser -u munge -- munged --key-file="$cluster/munge/munge.key" --socket="$socket" \
  --pid-file="$cluster/munge/munged.pid" --log-file="$cluster/munge/munged.log" \
  --seed-file="$cluster/munge/munged.seed"
munge -n -S "$socket" | unmunge -S "$socket" >/dev/null || { say "munge cannot decode its own credential"; exit 1; }

# Two free ports for slurmctld and slurmd, on the loopback address.
read -r controller_port node_port < <(/usr/bin/python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')

write_config() { # proctrack task
  cat >"$SLURM_CONF" <<EOF
ClusterName=ci
SlurmctldHost=$(hostname)(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=$1
TaskPlugin=$2
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
ReturnToService=2
$(slurmd -C | head -1) NodeAddr=127.0.0.1
PartitionName=ci Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
}

start_slurm() {
  slurmctld -f "$SLURM_CONF"
  slurmd -f "$SLURM_CONF"
  local state=
  for _ in $(seq 150); do
    state=$(sinfo -h -o %t 2>/dev/null || true)
    [ "$state" = idle ] && break
    sleep 0.2
  done
  if [ "$state" != idle ]; then
    say "the node is '$state', not idle, after 30 s"
    tail -5 "$cluster/slurmctld.log" "$cluster/slurmd.log"
    exit 1
  fi
  [ "$(timeout 60 srun -N1 hostname)" = "$(hostname)" ] || { say "srun hostname failed"; exit 1; }
}

# The workflow through Slurm, as README's Slurm section gives it.
run_slurm() { # outdir
  local start=$SECONDS
  if ! snakemake --snakefile "$root/workflow/Snakefile" --slurm --jobs 4 \
    --default-resources slurm_partition=ci runtime=10 --max-status-checks-per-second 1 \
    --config "${settings[@]}" outdir="$1" >"$1.log" 2>&1; then
    cat "$1.log"
    for log in .snakemake/slurm_logs/*/*.log; do echo "== $log"; cat "$log"; done
    exit 1
  fi
  local jobs
  jobs=$(grep -c "has been submitted with SLURM jobid" "$1.log")
  # The results, and the records without their dates, equal the local run's.
  local result
  for result in chr9 chr22 regions/GENE5; do
    diff <(grep -v "^date:" "local/$result.provenance.yaml") <(grep -v "^date:" "$1/$result.provenance.yaml")
  done
  for result in chr{9,22}.{weighted_ld.txt,nodes.tsv} regions/GENE5.{weighted_ld.txt,nodes.tsv,graphml} \
    $([ $pictures = false ] || echo chr{9,22}.overview.png regions/GENE5.{png,svg,heatmap.png,html}) \
    $([ $tracks = false ] || echo chr{9,22}.bedpe.gz{,.tbi}); do
    cmp "local/$result" "$1/$result"
  done
  say "$2: $jobs jobs in $((SECONDS - start)) s; the results equal the local run's byte for byte"
}

# Each job's cgroup, sampled: the largest memory.max_usage_in_bytes (which
# counts the page cache) and the largest resident memory seen.
sample_jobs() {
  declare -A peak rss name
  while true; do
    while read -r id job_name; do name[$id]=$job_name; done < <(squeue -h -o "%i %j" 2>/dev/null || true)
    for folder in /sys/fs/cgroup/memory/slurm*/uid_*/job_*; do
      [ -d "$folder" ] || continue
      local id=${folder##*job_} usage resident
      usage=$(cat "$folder/memory.max_usage_in_bytes" 2>/dev/null) || continue
      resident=$(awk '$1 == "total_rss" {print $2}' "$folder/memory.stat" 2>/dev/null) || continue
      [ "${peak[$id]:-0}" -ge "$usage" ] || peak[$id]=$usage
      [ "${rss[$id]:-0}" -ge "${resident:-0}" ] || rss[$id]=$resident
      printf '%s %s %s %s\n' "$id" "${name[$id]:-?}" "${peak[$id]}" "${rss[$id]}" >"$cluster/peaks.$id"
    done
    sleep 0.2
  done
}

# cgroup v1: memory, cpuset and freezer hierarchies where a folder can be made.
cgroups_usable() {
  local controller probe
  for controller in memory cpuset freezer; do
    probe=/sys/fs/cgroup/$controller/weighted_ld_probe.$$
    mkdir "$probe" 2>/dev/null && rmdir "$probe" || { echo "no writable cgroup v1 $controller hierarchy"; return 1; }
  done
}

start=$SECONDS
run_local
say "local run: $(grep -c "^Finished job" local.log) jobs in $((SECONDS - start)) s"
write_config proctrack/linuxproc task/none
start_slurm
say "one-node cluster up in $((SECONDS - start)) s from the start: $(sinfo -h -o '%P %D %c CPUs %m MB %t')"
run_slurm slurm "without memory enforcement"
stop_slurm

if reason=$(cgroups_usable); then
  write_config proctrack/cgroup task/cgroup
  printf 'CgroupPlugin=cgroup/v1\nConstrainCores=yes\nConstrainRAMSpace=yes\n' >"$cluster/cgroup.conf"
  start_slurm
  # A job that fills 600 MiB runs with 1000 MiB, and is killed with 256.
  fill='b = b"x" * (600 << 20)'
  timeout 60 srun -N1 --mem=1000 /usr/bin/python3 -c "$fill" || { say "a job of 1000 MiB cannot fill 600 MiB"; exit 1; }
  if timeout 60 srun -N1 --mem=256 /usr/bin/python3 -c "$fill" >/dev/null 2>&1; then
    say "memory is not enforced: a job of 256 MiB filled 600 MiB"
    exit 1
  fi
  say "memory enforced: a job that fills 600 MiB runs with --mem=1000 and is killed with --mem=256"
  sample_jobs &
  sampler=$!
  run_slurm enforced "with memory enforced by cgroups (ConstrainRAMSpace)"
  kill "$sampler" && wait "$sampler" 2>/dev/null || true
  sampler=
  sort -n "$cluster"/peaks.* | while read -r id job_name usage resident; do
    say "job $id $job_name: cgroup peak $((usage >> 20)) MiB with page cache, $((resident >> 20)) MiB resident"
  done
else
  say "memory enforcement skipped: $reason"
fi
cleanup
trap - EXIT
say "done in $((SECONDS - start)) s; slurmd, slurmctld and munged stopped by their PIDs"
