#!/usr/bin/env bash
# Runs the standalone program under a virtual display and saves a screenshot of its window as
# docs/editor.png (or the path given), so that the README's picture can be made again after a
# change. Needs a Release build (tools/run-standalone.sh makes one, or set TARNWICK_BUILD_DIR),
# Xvfb, ImageMagick's `import` and `xwininfo` (Debian: xvfb imagemagick x11-utils).
#
# The program runs with folders of its own in a temporary folder, holding the demo library and
# the factory presets, so the picture never depends on, or changes, the user's own folders.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNWICK_BUILD_DIR:-$here/build-release}"
output="${1:-$here/docs/editor.png}"
program="$build/TarnwickQE_artefacts/Release/Standalone/Tarnwick Quellin Edition"
title="Tarnwick Quellin Edition"

for tool in Xvfb import xwininfo; do
    command -v "$tool" > /dev/null || { echo "screenshot.sh needs $tool (apt-get install xvfb imagemagick x11-utils)" >&2; exit 1; }
done

[ -x "$program" ] || { echo "No standalone program at $program: build it first (tools/run-standalone.sh)" >&2; exit 1; }

scratch="$(mktemp -d)"
display=""
xvfb_pid=""
program_pid=""

cleanup()
{
    [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null && wait "$program_pid" 2> /dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export HOME="$scratch/home"
export TARNWICK_COMMON_DATA_DIR="$scratch/common"
export TARNWICK_USER_DATA_DIR="$scratch/user"
export TARNWICK_DOCUMENTS_DIR="$scratch/documents"
# The update check goes to a closed local port: no network, and no notice over the editor.
export TARNWICK_UPDATE_URL="http://127.0.0.1:9/"
mkdir -p "$HOME" "$TARNWICK_COMMON_DATA_DIR" "$TARNWICK_USER_DATA_DIR" "$TARNWICK_DOCUMENTS_DIR"

"$build/tools/make-demo-library/make-demo-library" > /dev/null
"$build/tools/make-presets/make-presets" > /dev/null

# A free display number.
for candidate in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$candidate" ] && [ ! -e "/tmp/.X$candidate-lock" ]; then
        display=":$candidate"
        break
    fi
done
[ -n "$display" ] || { echo "No free display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1400x800x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"

for _ in $(seq 1 100); do
    xwininfo -root > /dev/null 2>&1 && break
    sleep 0.1
done

"$program" > "$scratch/program.log" 2>&1 &
program_pid=$!

# Wait for the program's window, then give the editor time for its first paint and timer ticks.
window=""
for _ in $(seq 1 300); do
    window="$(xwininfo -root -tree 2> /dev/null | grep -F "\"$title\"" | awk '{ print $1 }' | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2> /dev/null || { echo "The program ended early:" >&2; cat "$scratch/program.log" >&2; exit 1; }
    sleep 0.2
done
[ -n "$window" ] || { echo "The program's window did not appear" >&2; exit 1; }
sleep 3

# The whole screen, cut to the window's frame.
info="$(xwininfo -id "$window")"
x="$(awk '/Absolute upper-left X/ { print $NF }' <<< "$info")"
y="$(awk '/Absolute upper-left Y/ { print $NF }' <<< "$info")"
width="$(awk '/Width:/ { print $NF }' <<< "$info")"
height="$(awk '/Height:/ { print $NF }' <<< "$info")"

mkdir -p "$(dirname "$output")"
import -display "$display" -window root -crop "${width}x${height}+${x}+${y}" +repage "$output"
echo "Saved $output"
