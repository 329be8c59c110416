#!/usr/bin/env bash
# A fuzzing campaign: builds every fuzz target with libFuzzer (ASan + UBSan) in build-fuzz, runs each in
# turn for a budget of CPU-seconds, minimises what it found into the target's corpus folder in the
# repository and prints a table.
#
#   scripts/fuzz-campaign.sh [-s CPU_SECONDS] [-n] [-m] [-B] [target ...]
#     -s  CPU-seconds per target (user + system time of the fuzzer process), default 600
#     -n  no minimising: leave the repository's corpus folders as they are
#     -m  minimise only, without fuzzing
#     -B  no configure and build: run the programs build-fuzz holds
#   Creating build-fuzz/fuzz-campaign.stop ends the campaign early: the running target is interrupted,
#   minimised and counted with the CPU-seconds it had.
#   Without targets, every target the fuzz build declares runs.
#
# The budget is CPU time, not wall time: the machine is shared, so the fuzzer runs under nice and its
# /proc CPU counters decide when it is stopped (SIGINT, libFuzzer's interrupt exit code 72). Any other
# end is a finding; its input is kept under build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

budget=600
minimise=1
fuzz=1
build=1
while getopts "s:nmB" opt; do
  case $opt in
    s) budget=$OPTARG ;;
    n) minimise=0 ;;
    m) fuzz=0 ;;
    B) build=0 ;;
    *)
      sed -n '6,13p' "$0" >&2
      exit 2
      ;;
  esac
done
shift $((OPTIND - 1))

build_dir=${KAVEX_FUZZ_BUILD_DIR:-build-fuzz}
lock=${KAVEX_BUILD_LOCK:-/tmp/kavex-build.lock}
interrupt_code=72
stop_file=$build_dir/fuzz-campaign.stop
max_corpus_file=65536

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
# The same sanitizer settings as the tests.
source scripts/sanitizer-env.sh

if ((build)); then
  bash scripts/setup.sh
  # The machine is shared: configuring and building take the team's build lock, fuzzing does not.
  flock "$lock" env CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKAVEX_FUZZ=ON -DKAVEX_BENCH=OFF >/dev/null
fi

declare -A program corpus_of
all=()
while IFS=$'\t' read -r name exe corpus; do
  [[ -n $name ]] || continue
  program[$name]=$exe
  corpus_of[$name]=$corpus
  all+=("$name")
done <"$build_dir/fuzz/targets.tsv"

targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ -n ${program[$t]:-} ]] || {
    echo "unknown fuzz target: $t (known: ${all[*]})" >&2
    exit 2
  }
done

# A target that does not build (another change half made) is left out and named in the table.
declare -A unbuilt
if ((build)) && ! flock "$lock" nice -n 19 cmake --build "$build_dir" -j2 --target "${targets[@]}"; then
  for t in "${targets[@]}"; do
    flock "$lock" nice -n 19 cmake --build "$build_dir" -j2 --target "$t" >/dev/null 2>&1 || unbuilt[$t]=1
  done
fi

tick=$(getconf CLK_TCK)
rm -f "$stop_file"

# CPU time of a running process in clock ticks (utime + stime, fields 14 and 15 of /proc/<pid>/stat).
cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat") || return 1
  local -a f
  read -ra f <<<"${stat##*) }"
  echo $((f[11] + f[12]))
}

files_of() { find "$1" -type f | wc -l; }
bytes_of() { find "$1" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }

# Replaces the corpus folder's files with a minimal set: the named seeds (real examples, kept always)
# and, of the inputs libFuzzer found before and now (named by the SHA-1 of their content), only
# those that reach code the others do not (edges, not hit counts, so the set stays small).
minimise_corpus() {
  local t=$1 corpus=$2 found=$3 log=$4
  local merged
  merged=$(mktemp -d "$build_dir/merge.XXXXXX")
  find "$corpus" -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged"/ \;
  if ! nice -n 19 "${program[$t]}" -merge=1 -use_counters=0 -timeout=30 "$merged" "$corpus" "$found" \
    >"$log" 2>&1; then
    echo "merge of $t failed, corpus left as it was (see $log)" >&2
    rm -rf "$merged"
    return 1
  fi
  find "$corpus" -mindepth 1 -delete
  cp "$merged"/* "$corpus"/
  rm -rf "$merged"
  find "$corpus" -type f -size +$((max_corpus_file / 1024))k -printf "  note: %p is over 64 KiB (%s bytes)\n"
}

# One table per run, so a later run keeps the figures of an earlier one.
table=$build_dir/fuzz-campaign-$(date +%Y%m%d-%H%M%S).tsv
printf 'target\tcpu_s\texecs\tfiles_before\tfiles_after\tbytes_before\tbytes_after\tfindings\n' >"$table"
failed=0

for t in "${targets[@]}"; do
  if [[ -n ${unbuilt[$t]:-} ]]; then
    printf '%s\t0\t-\t-\t-\t-\t-\tnot run: the target did not build\n' "$t" >>"$table"
    failed=1
    continue
  fi
  corpus=${corpus_of[$t]}
  found=$build_dir/corpus/$t
  findings=$build_dir/findings/$t
  log=$build_dir/logs/$t.log
  mkdir -p "$found" "$findings" "$(dirname "$log")"
  files_before=$(files_of "$corpus")
  bytes_before=$(bytes_of "$corpus")
  artifacts_before=$(find "$findings" -type f | wc -l)

  if ((fuzz)); then
    echo "== $t: $budget CPU-seconds ($(date +%T))"
    nice -n 19 "${program[$t]}" -artifact_prefix="$findings/" -print_final_stats=1 -timeout=30 \
      "$found" "$corpus" >"$log" 2>&1 &
    pid=$!
    used=0
    while ticks=$(cpu_ticks "$pid" 2>/dev/null); do
      used=$ticks
      if ((used >= budget * tick)) || [[ -e $stop_file ]]; then
        kill -INT "$pid" 2>/dev/null || true
        break
      fi
      sleep 1
    done
    rc=0
    wait "$pid" || rc=$?
    cpu_s=$((used / tick))
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)

    artifacts_after=$(find "$findings" -type f | wc -l)
    if ((rc == interrupt_code && artifacts_after == artifacts_before)); then
      result=none
    else
      result="exit $rc, $((artifacts_after - artifacts_before)) input(s) in $findings (see $log)"
      failed=1
    fi

  else
    cpu_s=0 execs=0 result="not fuzzed (minimised only)"
  fi

  if ((minimise)); then
    minimise_corpus "$t" "$corpus" "$found" "$build_dir/logs/$t.merge.log" || failed=1
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$t" "$cpu_s" "${execs:-?}" "$files_before" "$(files_of "$corpus")" \
    "$bytes_before" "$(bytes_of "$corpus")" "$result" >>"$table"
  echo "   $cpu_s CPU-s, ${execs:-?} executions, findings: $result"
  [[ ! -e $stop_file ]] || break
done

echo
column -t -s $'\t' "$table"
echo "(table in $table)"
exit $failed
