#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine (as root), builds the standalone program and the
# VST3 plug-in, installs the demo impulse-response library and the factory presets where none are
# installed yet, and starts the program.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNWICK_BUILD_DIR:-$here/build-release}"

"$here/tools/setup-debian.sh"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_BUILD_TOOLS=ON > /dev/null
cmake --build "$build" --parallel "$(nproc)"

artefacts="$build/TarnwickQE_artefacts/Release"

# The library and presets go where the program looks for them (see the README for the variables
# that move these folders). Both tools leave existing files alone.
if [ -x "$build/tools/make-demo-library/make-demo-library" ]; then
    "$build/tools/make-demo-library/make-demo-library"
fi
if [ -x "$build/tools/make-presets/make-presets" ]; then
    "$build/tools/make-presets/make-presets"
fi

echo "VST3 plug-in: $artefacts/VST3/Tarnwick Quellin Edition.vst3 (copy it to ~/.vst3 to use it in a host)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the program needs a graphical session (or run it under xvfb-run)." >&2
    exit 1
fi

if ! grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null; then
    echo "No audio device found: the program starts, but it can neither hear nor play anything." >&2
    echo "Choose a device in its Options > Audio/MIDI Settings once one is connected." >&2
fi

exec "$artefacts/Standalone/Tarnwick Quellin Edition"
