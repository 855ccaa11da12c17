#!/usr/bin/env bash
# A private PipeWire server with its PulseAudio protocol, for the tests, never the user's own.
#
#   tools/pipewire-server.sh start DIR [FREQUENCY]   start it on DIR; print the environment
#   tools/pipewire-server.sh stop DIR                stop it
#   tools/pipewire-server.sh env DIR                 print the environment again
#
# The same interface and environment as tools/pulse-server.sh: the server lives in DIR
# (runtime directory, socket, log, home), has a sine of FREQUENCY Hz (default 440) as its
# default source ("sine.monitor") and a null sink as its default sink ("null"), and never
# exits when idle. It works as root and as a user, with no display and no session bus of
# the user's: PipeWire, its session manager and its PulseAudio server run on a D-Bus
# session of their own (dbus-run-session), all in one process group.
#
# The sine is sox's, played by pw-cat into a mono null sink of its own and recorded from
# that sink's monitor, as on the PulseAudio server (PipeWire's own test source is stereo
# and cannot be tuned from here).
set -euo pipefail
. "$(dirname "$0")/sound-server.sh"
name=pipewire-server

# Runs the command as the leader of a new process group, in the server's own environment;
# exec, so that the pid of a background call is the group's.
server_env() {
    exec setsid env -u PULSE_SERVER -u DBUS_SESSION_BUS_ADDRESS -u PIPEWIRE_REMOTE \
        -u PIPEWIRE_RUNTIME_DIR HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" \
        XDG_CONFIG_HOME="$dir/home/.config" XDG_STATE_HOME="$dir/state" "$@"
}

# A mono null sink of that name, kept while nothing plays into it.
null_sink() {
    cat <<CONF
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = "$1"
            node.description = "$1"
            media.class = "Audio/Sink"
            audio.position = [ MONO ]
            audio.rate = 44100
            object.linger = true
        }
    }
CONF
}

write_config() {
    local conf=$dir/home/.config
    mkdir -p "$conf/pipewire/pipewire.conf.d" "$conf/pipewire/pipewire-pulse.conf.d"
    cat > "$conf/pipewire/pipewire.conf.d/private.conf" <<CONF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
}
context.objects = [
$(null_sink null)
$(null_sink sine)
]
context.exec = [
    { path = "/usr/bin/wireplumber" }
    { path = "/usr/bin/pipewire-pulse" }
]
CONF
    cat > "$conf/pipewire/pipewire-pulse.conf.d/private.conf" <<CONF
pulse.properties = {
    server.address = [ "unix:$dir/native" ]
}
CONF
}

launch() {
    start_in_background "$dir/pid" dbus-run-session -- pipewire
}

ready() {
    client pactl info >/dev/null 2>&1 && client pactl set-default-sink null 2>/dev/null &&
        client pactl set-default-source sine.monitor 2>/dev/null
}

# Whether the sine is heard on sine.monitor: the last 0.1 s of 0.3 s recorded from it holds
# sound (a new record stream begins with a period of zeros).
sine_heard() {
    local bytes
    bytes=$(client timeout 5 parec --device=sine.monitor --raw --format=s16le --rate=44100 \
        --channels=1 --latency-msec=20 2>/dev/null | head -c 26460 | tail -c 8820 | tr -d '\0' | wc -c)
    [ "$bytes" -gt 0 ]
}

# The sine plays from sox through pw-cat into the sink "sine". pw-cat fills the server's
# buffers from its realtime thread (as root, or with rtkit), out of a pipe that sox keeps
# full; a player of normal priority with 20 ms of buffer (pacat) was starved on a busy
# machine, and its gaps of silence in the sine looked like sound lost by the capture.
# The server counts as started once the sine is heard: a take that began before would
# begin with silence and then the sine at whatever point it starts, which no capture could
# help.
after_ready() {
    start_in_background "$dir/player.pid" bash -c "sox -q -n -t raw -r 44100 -e signed -b 16 -c 1 - synth 86400 sine $freq vol 0.5 |
        pw-cat --playback --target=sine --latency=20ms --rate=44100 --channels=1 --format=s16 -"
    for _ in $(seq 50); do
        sine_heard && return 0
        sleep 0.1
    done
    echo "$name: the sine is not heard on sine.monitor; see $dir/server.log" >&2
    return 1
}

sound_server_main
