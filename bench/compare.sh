#!/bin/sh
# Streams the generated documents into the engine and converts them with unrtf in the same
# run, and prints the times and the ratio. Usage: bench/compare.sh [build folder]
set -eu
build=${1:-build/bench}
bench="$build/bin/richedit_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: configure with -DQUILLARET_BENCH=ON -DCMAKE_BUILD_TYPE=Release and build richedit_bench" >&2
    exit 1
fi
if ! command -v unrtf >/dev/null 2>&1; then
    echo "installing unrtf" >&2
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y unrtf >/dev/null
    else
        sudo apt-get install -y unrtf >/dev/null
    fi
fi
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
"$bench" --generate "$docs"
printf '%-22s %10s %12s %8s %8s\n' document engine_s unrtf_text_s ratio lines
for doc in formatted_1mb.rtf formatted_10mb.rtf ascii_10mb.rtf; do
    # The best of three runs for each side.
    best_engine=""
    best_unrtf=""
    for run in 1 2 3; do
        set -- $("$bench" --time "$docs/$doc")
        engine=$1
        lines=$2
        start=$(date +%s.%N)
        # unrtf writes the document's pictures into the current folder: run it in the temporary one.
        (cd "$docs" && unrtf --text "$doc" >/dev/null 2>&1) || true
        end=$(date +%s.%N)
        unrtf_s=$(echo "$end - $start" | bc -l)
        if [ -z "$best_engine" ] || [ "$(echo "$engine < $best_engine" | bc -l)" = 1 ]; then
            best_engine=$engine
        fi
        if [ -z "$best_unrtf" ] || [ "$(echo "$unrtf_s < $best_unrtf" | bc -l)" = 1 ]; then
            best_unrtf=$unrtf_s
        fi
    done
    ratio=$(echo "$best_unrtf / $best_engine" | bc -l)
    printf '%-22s %10.3f %12.3f %7.1fx %8s\n' "$doc" "$best_engine" "$best_unrtf" "$ratio" "$lines"
done
