#!/usr/bin/env bash
# The README's quick start, step 1, from a fresh configure: a new build folder of the release
# preset, the program built alone as tools/run.sh builds it, then `cpack -G DEB`; the package
# must hold the program, its window and sound modules, the manual page, the desktop entry, the
# icons and the AppStream file.
#
#   tools/package-check.sh [BUILD_DIR]    (build/package-check by default; made anew)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/package-check}
rm -rf "$build_dir"
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target sonimer >/dev/null
(cd "$build_dir" && cpack -G DEB >/dev/null)

contents=$(dpkg -c "$build_dir"/sonimer_*.deb | awk '{print $NF}')
missing=0
for path in ./usr/bin/sonimer ./usr/share/man/man1/sonimer.1 \
    ./usr/share/applications/sonimer.desktop \
    ./usr/share/icons/hicolor/48x48/apps/sonimer.png \
    ./usr/share/icons/hicolor/scalable/apps/sonimer.svg \
    ./usr/share/metainfo/io.sonimer.Sonimer.metainfo.xml; do
    if ! grep -qxF "$path" <<<"$contents"; then
        echo "The package lacks $path" >&2
        missing=1
    fi
done
for module in sonimer-window.so sonimer-sound.so; do
    if ! grep -qE "^\./usr/lib/([^/]+/)?sonimer/$module\$" <<<"$contents"; then
        echo "The package lacks the module $module" >&2
        missing=1
    fi
done
exit $missing
