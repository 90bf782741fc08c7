#!/usr/bin/env bash
# Writes platform/vdsp/src/VdspFftWisdom.cpp: the FFTW wisdom of the vDSP stand-in's plans,
# measured on this machine (a few minutes). Run on an idle machine of the kind that runs the
# externals; the build must exist (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="${BUILD_DIR:-build}"
cmake --build "$build_dir" --target vdsp_fft_wisdom
out=platform/vdsp/src/VdspFftWisdom.cpp
"$build_dir/bin/vdsp_fft_wisdom" > "$out.new"
mv "$out.new" "$out"
echo "wrote $out ($(wc -c < "$out") bytes)"
