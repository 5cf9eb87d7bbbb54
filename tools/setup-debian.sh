#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the program. Run as root.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    juce-modules-source libfftw3-dev libcurl4-gnutls-dev
    libgtest-dev googletest libbenchmark-dev
    xvfb xauth fonts-dseg fonts-opendin fonts-roboto-unhinted
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
