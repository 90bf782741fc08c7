# Sourced by the fuzz scripts (never run by itself), from the repository root.
#
# fuzz_build TARGET...: configures $build_dir (clang, -DZORVO_FUZZ=ON, the address and
# undefined-behaviour sanitizers) and builds the targets, JOBS (default 3) at a time. Debian's
# clang and libFuzzer are installed first (scripts/install-deps.sh) when clang cannot link a
# libFuzzer program. With FUZZ_DRY_RUN=1 it checks instead that the fuzz build knows how to make
# every target (configured once, then the commands ninja would run listed: nothing compiled) and
# ends the script there, before anything runs (the test fuzz_scripts_targets runs every script
# so).
#
# fuzz_run runs one libFuzzer target, keeps its output in <build folder>/<target>.log and notes
# what the run cost and found; fuzz_report prints the table at the end of the script:
#   target, CPU-minutes (the fuzzer and the processes it forked), executions (libFuzzer's own
#   count of inputs run), findings (crash-, leak-, timeout- and oom- inputs written during the run).
# With FUZZ_SUMMARY naming a file, each row is also appended to it, tab-separated
# (scripts/fuzz-all.sh collects them). fuzz_report returns 1 when a run found something or
# ended with an error, so that the script's status tells.

fuzz_configure() {
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DZORVO_FUZZ=ON -DZORVO_SANITIZE=ON \
    -DZORVO_BUILD_TESTS=OFF -DZORVO_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

# Whether clang links a libFuzzer program (Debian: clang, libclang-rt-14-dev).
fuzz_toolchain_present() {
  command -v clang++ >/dev/null || return 1
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local status=$?
  rm -rf "$probe"
  return $status
}

fuzz_build() {
  if [ -n "${FUZZ_DRY_RUN:-}" ]; then
    [ -f "$build_dir/build.ninja" ] || fuzz_configure >/dev/null
    # The commands that would make the targets (an unknown target is an error); not a dry run
    # (ninja -n), which stops at the build folder's own regeneration step and says nothing.
    ninja -C "$build_dir" -t commands "$@" >/dev/null
    echo "fuzz: the fuzz build makes $*"
    exit 0
  fi
  fuzz_toolchain_present || ./scripts/install-deps.sh
  fuzz_configure
  cmake --build "$build_dir" --parallel "${JOBS:-3}" $(printf -- '--target %s ' "$@")
}

fuzz_rows=()
fuzz_failed=0

# Sets fuzz_cpu to the CPU seconds (user + system) of this shell's finished children. Not in a
# command substitution: a subshell starts with no children's time of its own.
fuzz_cpu_now() {
  local scratch
  scratch="$(mktemp)"
  times >"$scratch"
  # "1m2.345s 0m0.678s" on the second line
  fuzz_cpu="$(awk 'NR == 2 { s = 0; for (i = 1; i <= 2; ++i) { split($i, t, "m"); sub("s", "", t[2]); s += t[1] * 60 + t[2] } printf "%.3f", s }' "$scratch")"
  rm -f "$scratch"
}

# fuzz_run NAME ARTIFACT_PREFIX COMMAND...: runs the fuzzer command, its output shown and kept.
# ARTIFACT_PREFIX is the fuzzer's -artifact_prefix (a folder ending in "/" or a path prefix).
fuzz_run() {
  local name="$1" prefix="$2"
  shift 2
  local log="${build_dir:-.}/$name.log" marker before after status=0
  marker="$(mktemp)"
  fuzz_cpu_now
  before="$fuzz_cpu"
  "$@" 2>&1 | tee "$log" || status=$?
  fuzz_cpu_now
  after="$fuzz_cpu"
  # libFuzzer's final statistics; fork mode prints only its progress lines ("#N ...").
  local executions
  executions="$(awk '/^stat::number_of_executed_units:/ { n += $2; seen = 1 }
                     /^#[0-9]+/ { sub("#", "", $1); sub(":", "", $1); last = $1 }
                     END { print seen ? n : (last == "" ? 0 : last) }' "$log")"
  local dir="${prefix%/*}" base="${prefix##*/}" findings=0
  [ "$dir" = "$prefix" ] && dir=.
  if [ -d "$dir" ]; then
    findings="$(find "$dir" -maxdepth 1 -type f -newer "$marker" \
      \( -name "${base}crash-*" -o -name "${base}leak-*" -o -name "${base}timeout-*" -o -name "${base}oom-*" \) \
      ! -name '*.txt' | wc -l)"
  fi
  rm -f "$marker"
  local minutes
  minutes="$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.2f", (b - a) / 60 }')"
  fuzz_rows+=("$name	$minutes	$executions	$findings")
  [ -n "${FUZZ_SUMMARY:-}" ] && printf '%s\t%s\t%s\t%s\n' "$name" "$minutes" "$executions" "$findings" >>"$FUZZ_SUMMARY"
  if [ "$findings" -gt 0 ] || [ "$status" -ne 0 ]; then
    fuzz_failed=1
  fi
  return 0
}

# The table of the runs so far (header, one row per run).
fuzz_print_rows() {
  printf '%-28s %11s %14s %9s\n' target CPU-minutes executions findings
  local row name minutes executions findings
  for row in "$@"; do
    IFS=$'\t' read -r name minutes executions findings <<<"$row"
    printf '%-28s %11s %14s %9s\n' "$name" "$minutes" "$executions" "$findings"
  done
}

fuzz_report() {
  echo "== fuzz summary (outputs in ${build_dir:-.}/<target>.log)"
  fuzz_print_rows "${fuzz_rows[@]}"
  return "$fuzz_failed"
}
