#!/usr/bin/env bash
# A private PulseAudio server for the tests, never the user's own.
#
#   tools/pulse-server.sh start DIR [FREQUENCY]   start it on DIR; print the environment
#   tools/pulse-server.sh stop DIR                stop it
#   tools/pulse-server.sh env DIR                 print the environment again
#
# The server lives in DIR (runtime directory, socket, log, home), has a sine of FREQUENCY Hz
# (default 440) as its default source ("sine.monitor") and a null sink as its default sink
# ("null"), and never exits when idle. It works as root and as a user. Clients reach it
# through PULSE_SERVER; SONIMER_TEST_SINE_HZ tells the tests the frequency.
#
# Three sources of the same sine, since real inputs differ in how they deliver:
#   sine.monitor   module-sine into a null sink kept at a low latency by a loopback from a
#                  silent source: fragments of the size a client asks for, as a sound card
#                  delivers them (once the sink has settled; it starts in long blocks)
#   plain.monitor  module-sine into a null sink with nothing keeping it short: long blocks,
#                  as a source whose latency another client or the server chose
#   blocks         module-sine-source: blocks of two seconds, rendered ahead of time
#
# and one of live sound in blocks, for what is played into it (tones at known moments):
#   bursty         what is played into the null sink "relay", handed out in bursts of two
#                  seconds once they have been played (tools/block-source.sh), as an input
#                  that buffers long delivers; the server reports no delay for it. A monitor
#                  of a null sink cannot stand in for it: its blocks follow the latency its
#                  clients ask for, rewinds or not.
set -euo pipefail
. "$(dirname "$0")/sound-server.sh"
name=pulse-server

# exec, so that the pid of a background call is the server's own.
server_env() {
    exec env -u PULSE_SERVER -u DBUS_SESSION_BUS_ADDRESS \
        HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
        PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state" "$@"
}

write_config() {
    mkdir -p "$dir/home/.config/pulse"
    cat > "$dir/home/.config/pulse/daemon.conf" <<CONF
exit-idle-time = -1
flat-volumes = no
default-sample-format = s16le
default-sample-rate = 44100
default-sample-channels = 1
CONF
    cat > "$dir/default.pa" <<CONF
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
load-module module-null-sink sink_name=null rate=44100 channels=1
load-module module-null-sink sink_name=sine rate=44100 channels=1
load-module module-null-source source_name=silence rate=44100 channels=1
load-module module-loopback source=silence sink=sine latency_msec=10 source_dont_move=true sink_dont_move=true
load-module module-sine sink=sine frequency=$freq
load-module module-null-sink sink_name=plain rate=44100 channels=1
load-module module-sine sink=plain frequency=$freq
load-module module-sine-source source_name=blocks rate=44100 frequency=$freq
set-default-sink null
set-default-source sine.monitor
CONF
}

launch() {
    local flags=(-n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes
                 --file="$dir/default.pa" --log-target="file:$dir/server.log" --log-level=notice)
    if [ "$(id -u)" -eq 0 ]; then
        # As root the daemon wants --system, which would share one server for the machine;
        # allow a per-run user-mode server instead.
        flags+=(--system=no)
    fi
    start_in_background "$dir/pid" pulseaudio "${flags[@]}"
}

ready() {
    client pactl info >/dev/null 2>&1
}

after_ready() {
    start_in_background "$dir/player.pid" "$(dirname "$0")/block-source.sh" relay bursty "$dir"
    for _ in $(seq 50); do
        client pactl list short sources 2>/dev/null | grep -q $'\tbursty\t' && return 0
        sleep 0.1
    done
    echo "$name: the source bursty did not come up; see $dir/server.log" >&2
    return 1
}

sound_server_main
