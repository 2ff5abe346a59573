#!/usr/bin/env bash
# Renders the PNG sizes of the icon from resources/icons/quorrel.svg (needs rsvg-convert from
# librsvg2-bin). Run it by hand after changing the SVG and commit the result.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 48 128 256; do
    rsvg-convert --width "$size" --height "$size" quorrel.svg --output "quorrel-$size.png"
done
