#!/usr/bin/env bash
# Runs every libFuzzer target of the project for the given number of seconds each (default 300)
# through its own script, one after the other, and prints a summary table: each target's
# CPU-minutes, executions and findings, and the totals. A script that fails (a finding, a build
# error) does not stop the others; the status is 1 when any run found something or failed.
# FUZZ_SCRIPTS chooses the scripts (names without "fuzz-" and ".sh"; default: all of them).
# FUZZ_DRY_RUN=1 only checks that the fuzz build makes every script's targets (fuzz-common.sh).
# Every script's own output stays on the terminal; see each script for its targets and seeds.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds="${1:-300}"
scripts=(${FUZZ_SCRIPTS:-osc sdif audiofiles hrtf sofa wfs keymappings picture pvkernel legacy legacy-hrtf legacy-plane})
export FUZZ_SUMMARY
FUZZ_SUMMARY="$(mktemp)"
failed=()
for s in "${scripts[@]}"; do
  echo "===== scripts/fuzz-$s.sh $seconds"
  if ! "scripts/fuzz-$s.sh" "$seconds"; then
    failed+=("$s")
  fi
done
echo
echo "== all fuzz targets, $seconds s each"
rows=()
while IFS= read -r row; do rows+=("$row"); done <"$FUZZ_SUMMARY"
fuzz_print_rows "${rows[@]}"
awk -F '\t' '{ m += $2; e += $3; f += $4 } END { printf "%-28s %11.2f %14d %9d\n", "total", m, e, f }' "$FUZZ_SUMMARY"
rm -f "$FUZZ_SUMMARY"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "scripts that failed or found something: ${failed[*]}"
  exit 1
fi
