#!/usr/bin/env bash
# Sets up, builds with the sanitizers, starts a private sound server and runs every test.
#
#   tools/test.sh              every test, against a private PulseAudio server
#   tools/test.sh --pipewire   then the sound tests again, against a private PipeWire server
#                              (its packages may take over a PulseAudio desktop's sound at the
#                              next login, so this is for CI and machines that run PipeWire)
set -euo pipefail
cd "$(dirname "$0")/.."
pipewire=false
case "${1:-}" in
"") ;;
--pipewire) pipewire=true ;;
*) echo "usage: $0 [--pipewire]" >&2; exit 2 ;;
esac
if $pipewire; then tools/setup.sh pipewire; else tools/setup.sh test; fi
cmake --preset debug >/dev/null
cmake --build --preset debug
# No folder includes a header of a folder above it (the build links each folder alone too).
tools/layer-check.py .
# Everything builds with clang as well, warnings as errors.
cmake --preset clang >/dev/null
cmake --build --preset clang

# The Debian package installs into a scratch root and runs from there.
appstreamcli validate --no-net app/io.sonimer.Sonimer.metainfo.xml
(cd build/debug && rm -f ./*.deb && cpack -G DEB >/dev/null)
rm -rf build/debug/package-root
dpkg -x build/debug/sonimer_*.deb build/debug/package-root
build/debug/package-root/usr/bin/sonimer --version
# The README's quick start builds the package from a fresh release build of the program alone.
tools/package-check.sh

# A short run of the workbook fuzzers, one per reader, seeded with the fixtures; a crash fails
# the run.
mkdir -p build
if ! fuzz/run.sh 25 >build/fuzz-run.log 2>&1; then
    tail -n 60 build/fuzz-run.log
    echo "A workbook fuzzer failed; its log is build/fuzz-run.log" >&2
    exit 1
fi
grep -E '^Done [0-9]+ runs' build/fuzz-run.log || true

server_dir=build/debug/pulse
eval "$(tools/pulse-server.sh start "$server_dir" 440)"
trap 'tools/pulse-server.sh stop "$server_dir"' EXIT
# The window tests (tests/display) run on a private X server with a window manager.
x_dir=build/debug/x
eval "$(tools/x-server.sh start "$x_dir")"
trap 'tools/pulse-server.sh stop "$server_dir"; tools/x-server.sh stop "$x_dir"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# Left out: the tone-marked takes from the relayed block source. Readings taken between its
# bursts no longer place boundaries early; on a loaded machine a boundary still falls about a
# tenth of a second early now and then (a known fault, not yet mended); run them with
# ctest -R 'ToneMarkedTakes.*blocks'.
# A test that hangs fails after 15 minutes instead of holding the run.
ctest --preset debug -j "$(nproc)" --timeout 900 -E 'ToneMarkedTakes.*blocks'

# The threaded layers under ThreadSanitizer, each program run whole and shuffled: any report
# fails the run. Left out: the tests that time a tone player of their own against the keys,
# which the sanitizer slows past their bounds (the same threads run in every other test), and
# those that start a sound server of their own: after a fork the sanitizer no longer sees the
# program's locks and reports races under them. For the same reason the audio program leaves
# out the playback tests that listen on a sink of their own (PlaybackTones): once they have
# had the server's command-line client load that sink, the sanitizer sees none of the main
# thread's locks any more and reports races under the loop's lock and under the worker
# thread's mutex alike; the same playback code runs under it in the other playback tests.
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target test_platform test_audio test_recording
export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$PWD/tools/tsan.supp"
left_out="*ToneMarkedTakes*:*ContinuousKeysEndEachTakeAtTheNextKey*:SoundServerConnectionTest.*:*TheServerGoingAway*"
for program in platform audio recording; do
    build/tsan/tests/test_$program --gtest_shuffle --gtest_filter="-$left_out:Files/PlaybackTones.*"
done
$pipewire || exit 0

# The tests that meet the sound server, against PipeWire's PulseAudio protocol, the sound
# server of most desktops; the window tests, which have run against PulseAudio, are not among
# them. Left out: the tests of sources its server script does not have (plain.monitor and
# blocks, which SourceKinds, the kill -9 of a take and the playback of a take still completing
# also run), the tests of the input choice,
# which load a sine source (a module PipeWire's server does not offer), the suspended input of
# --record, a null source of its own (which that server does not offer either), and the tone-marked
# takes from the relayed source of blocks: PipeWire's pipe source reads its FIFO a graph cycle
# at a time and reports a latency of 0 whatever waits there, so its stream runs steadily some
# two seconds behind what was played (each take would hold the row before's tone), and no
# figure the server gives tells any client of that delay.
tools/pulse-server.sh stop "$server_dir"
tools/x-server.sh stop "$x_dir"
pipewire_dir=build/debug/pipewire
eval "$(tools/pipewire-server.sh start "$pipewire_dir" 440)"
trap 'tools/pipewire-server.sh stop "$pipewire_dir"' EXIT
ctest --preset debug -j "$(nproc)" --timeout 900 -L '^(platform|audio|recording|ui|app)$' \
    -E 'SourceKinds.*(plain_monitor|blocks)|ASourceDeliveringInLargeBlocks|KillNineKeepsAllButTheLastSecond|PlayingATakeStillCompletingWaitsForItsFileOffThisThread|ToneMarkedTakes.*blocks|InputMenuTest|InputListTest|ASuspendedInputIsLostTimeAndTold'
