#!/usr/bin/env bash
# Installs the Debian packages that are missing for running and packaging (`run`), testing
# (`test`), benchmarking against the peer programs (`bench`) or testing against a private
# PipeWire server (`pipewire`, tools/pipewire-server.sh; on a desktop that runs PulseAudio these
# packages may take over its sound at the next login).
# As root, or with sudo, it installs them with apt; otherwise it prints the list and stops.
set -euo pipefail

mode=${1:-run}
run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libpulse-dev
              libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation fonts-noto-cjk
              libzip-dev libexpat1-dev libfontconfig-dev help2man dpkg-dev)
test_packages=(pulseaudio pulseaudio-utils sox python3 clang libclang-rt-14-dev appstream
               xvfb xauth openbox xdotool x11-utils espeak-ng)
bench_packages=(python3-xlwt python3-xlrd libfreexl-dev gnumeric libreoffice-calc-nogui
                python3-openpyxl python3-xlsxwriter)
pipewire_packages=(pipewire pipewire-bin pipewire-pulse wireplumber dbus-bin dbus-daemon)

packages=("${run_packages[@]}")
case "$mode" in
test) packages+=("${test_packages[@]}") ;;
bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
pipewire) packages+=("${test_packages[@]}" "${pipewire_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
    sudo=(sudo)
else
    echo "These packages are missing; install them (as root) and run this again:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
