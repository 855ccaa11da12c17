#!/usr/bin/env bash
# Renders the application icon's PNG sizes from sonimer.svg (needs rsvg-convert from
# Debian's librsvg2-bin). The PNGs are committed; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "sonimer-$size.png" sonimer.svg
done
