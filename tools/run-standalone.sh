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

# The demo library and the presets go where the program looks for them (see the README for the
# variables that move these folders). The demo library is only installed into a folder that holds
# no archive at all, so it never mixes with a real library; the preset tool itself leaves folders
# that already hold presets alone.
common_data="${TARNWICK_COMMON_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}}"
ir_folder="$common_data/Kestrine/Tarnwick/IRfiles"

if ! compgen -G "$ir_folder/*.cab" > /dev/null; then
    "$build/tools/make-demo-library/make-demo-library"
fi
"$build/tools/make-presets/make-presets"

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
