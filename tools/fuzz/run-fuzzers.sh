#!/usr/bin/env bash
# Runs the fuzz targets with their options: the shared dictionary, a working corpus that starts from
# the seeds kept in the repository (which stay as they are), a -max_len above the input limit of the
# reader each target feeds, and a time-out that reports any input taking longer as a hang.
#
#   tools/fuzz/run-fuzzers.sh <fuzz build folder> [seconds per target] [target ...]
#
# Targets: state preset index catalogue entry zipnames (default: all). At most FUZZ_PARALLEL
# targets (default 4) run at once. Each target's log, corpus and findings (crash-*, timeout-*,
# oom-*) go to <build>/fuzz-runs/<target>/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:?usage: run-fuzzers.sh <fuzz build folder> [seconds] [target ...]}" && pwd)"
seconds="${2:-600}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state preset index catalogue entry zipnames)
parallel="${FUZZ_PARALLEL:-4}"

# The largest input each reader accepts, plus room to go past it, so that the limits themselves are
# fuzzed. Each figure follows the library constant named beside it: change them together.
declare -A maxLen=(
    [state]=66000         # a state block: SafeXml::maximumStateBlockBytes (64 kB of text, header, terminator)
    [preset]=66000        # a preset file: read up to SafeXml::maximumStateBlockBytes
    [index]=8389632       # "files.xml": SafeXml::indexLimits.maximumBytes (8 MB)
    [catalogue]=1114112   # an archive: ZipEntryNames::maximumDirectoryBytes (1 MB), its end record
                          # searched in the last searchedBytes (1 MB, library/ZipEndRecord.cpp)
    [zipnames]=1114112    # the same directory reader: ZipEntryNames::maximumDirectoryBytes
    [entry]=266240        # an entry: IrEntryReader::maximumEntryBytes (256 kB)
)

run_target () {
    local target="$1" dir="$build/fuzz-runs/$1"
    mkdir -p "$dir/corpus" "$dir/findings"
    cp -n "$here/seeds/$target/"* "$dir/corpus/" 2>/dev/null || true

    "$build/tools/fuzz/tarnwick_fuzz_$target" "$dir/corpus" \
        -dict="$here/tarnwick.dict" -max_len="${maxLen[$target]}" -max_total_time="$seconds" \
        -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
        > "$dir/log.txt" 2>&1 && echo "$target: no finding" || echo "$target: stopped with a finding (see $dir)"
}

for target in "${targets[@]}"; do
    [ -n "${maxLen[$target]:-}" ] || { echo "unknown target $target" >&2; exit 2; }

    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n
    done

    run_target "$target" &
done

wait
