#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The layers, lowest first:
# library and resources, dsp, processor and presets (which may use each other), then the menu bar and
# the editor's widgets, then the editor. Tools, tests and benchmarks sit outside and may use any layer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Folder -> the folders its files may include from.
declare -A allowed=(
    [library]="library"
    [resources]="resources"
    [dsp]="library dsp"
    [processor]="library dsp processor presets"
    [presets]="library dsp processor presets"
    [menubar]="library dsp processor presets resources menubar"
    [editor/widgets]="library dsp processor presets resources editor/widgets"
    [editor]="library dsp processor presets resources menubar editor/widgets editor"
)

layerOf() # the layer folder a path or include belongs to, or nothing
{
    case "$1" in
        editor/widgets/*) echo "editor/widgets" ;;
        library/*|resources/*|dsp/*|processor/*|presets/*|menubar/*|editor/*) echo "${1%%/*}" ;;
    esac
}

failures=0

while IFS= read -r file; do
    own="$(layerOf "$file")"
    [ -n "$own" ] || continue

    while IFS= read -r included; do
        target="$(layerOf "$included")"
        [ -n "$target" ] || continue

        if [[ " ${allowed[$own]} " != *" $target "* ]]; then
            echo "upward include: $file includes \"$included\" ($own may not use $target)" >&2
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find library resources dsp processor presets menubar editor -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

if [ "$failures" -gt 0 ]; then
    echo "$failures upward include(s)" >&2
    exit 1
fi

echo "layers: no upward include"
