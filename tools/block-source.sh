#!/usr/bin/env bash
# A source that delivers live sound in blocks of two seconds, on the sound server that
# PULSE_SERVER (or the client configuration) names.
#
#   tools/block-source.sh SINK SOURCE DIR
#
# Loads a mono null sink SINK and a pipe source SOURCE (its FIFO in DIR), and relays what is
# played into SINK to SOURCE: parec records SINK's monitor at a low latency, dd gathers two
# seconds of it and writes them to the FIFO at once. SOURCE so hands out each two seconds of
# sound in one burst as soon as they have been played, and nothing between bursts; the server
# knows nothing of the delay (the pipe source reports none). That is the timing of an input
# that buffers long before it delivers, such as a network or wireless one. The sound in a
# burst is live: a tone played into SINK at a moment lies in SOURCE's stream where that moment
# is. A reader of its own keeps SOURCE running while nobody else records from it: an idle pipe
# source leaves the FIFO full, the relay then stalls with the server holding parec's sound, and
# the next take from SOURCE would get a flood of old sound. Prints "ready" once SOURCE exists
# and the relay runs; on SIGTERM or SIGINT it stops the relay and its reader and unloads both
# modules.
set -euo pipefail
sink=${1:?usage: $0 SINK SOURCE DIR}
source=${2:?usage: $0 SINK SOURCE DIR}
dir=${3:?usage: $0 SINK SOURCE DIR}
fifo=$dir/$source.fifo
block_bytes=$((2 * 44100 * 2))

modules=()
pids=()
cleanup() {
    trap - EXIT INT TERM
    # The relay's parec ends on its next write once dd has gone.
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for module in "${modules[@]}"; do
        pactl unload-module "$module" 2>/dev/null || true
    done
    rm -f "$fifo"
}
trap cleanup EXIT INT TERM

rm -f "$fifo" # the pipe source makes its FIFO itself
modules+=("$(pactl load-module module-null-sink sink_name="$sink" rate=44100 channels=1)")
modules+=("$(pactl load-module module-pipe-source source_name="$source" file="$fifo" \
    format=s16le rate=44100 channels=1)")
parec --device="$sink.monitor" --latency-msec=20 --raw --format=s16le --rate=44100 \
    --channels=1 | dd bs="$block_bytes" iflag=fullblock of="$fifo" status=none &
relay=$! # dd
pids+=("$relay")
parec --device="$source" --raw --latency-msec=100 >/dev/null &
pids+=("$!")
echo ready
wait "$relay"
