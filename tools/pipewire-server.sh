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
# The sine is sox's, played by pacat into a mono null sink of its own and recorded from
# that sink's monitor, as on the PulseAudio server (PipeWire's own test source is stereo
# and cannot be tuned from here).
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|env DIR [FREQUENCY]" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
freq=${3:-440}

print_env() {
    echo "export PULSE_SERVER=unix:$dir/native"
    echo "export PULSE_CLIENTCONFIG=$dir/client.conf"
    echo "export SONIMER_TEST_PULSE_DIR=$dir"
    echo "export SONIMER_TEST_SINE_HZ=$(cat "$dir/frequency")"
}

client() {
    PULSE_SERVER="unix:$dir/native" PULSE_CLIENTCONFIG="$dir/client.conf" "$@"
}

# Runs the command as the leader of a new process group, in the server's own environment;
# exec, so that the pid of a background call is the group's.
server_env() {
    exec setsid env -u PULSE_SERVER -u DBUS_SESSION_BUS_ADDRESS -u PIPEWIRE_REMOTE \
        -u PIPEWIRE_RUNTIME_DIR HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" \
        XDG_CONFIG_HOME="$dir/home/.config" XDG_STATE_HOME="$dir/state" \
        PULSE_CLIENTCONFIG="$dir/client.conf" "$@"
}

# Whether the process runs (an ended one that nobody has reaped yet does not).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state:0:1}" != Z ]
}

# Ends the process group whose leader's pid is in the file.
stop_group() {
    local file=$1 pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    if running "$pid"; then
        kill -- "-$pid" 2>/dev/null || true
        for _ in $(seq 50); do running "$pid" || break; sleep 0.1; done
        kill -9 -- "-$pid" 2>/dev/null || true
    fi
    rm -f "$file"
}

stop_server() {
    stop_group "$dir/player.pid"
    stop_group "$dir/pid"
}

write_config() {
    local conf=$dir/home/.config
    mkdir -p "$conf/pipewire/pipewire.conf.d" "$conf/pipewire/pipewire-pulse.conf.d"
    cat > "$dir/client.conf" <<CONF
autospawn = no
default-server = unix:$dir/native
CONF
    cat > "$conf/pipewire/pipewire.conf.d/private.conf" <<CONF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
}
context.objects = [
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = "null"
            node.description = "null"
            media.class = "Audio/Sink"
            audio.position = [ MONO ]
            audio.rate = 44100
            object.linger = true
        }
    }
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = "sine"
            node.description = "sine"
            media.class = "Audio/Sink"
            audio.position = [ MONO ]
            audio.rate = 44100
            object.linger = true
        }
    }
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

start_sine() {
    (server_env bash -c "sox -q -n -t raw -r 44100 -e signed -b 16 -c 1 - synth 86400 sine $freq vol 0.5 |
        pacat --raw --format=s16le --rate=44100 --channels=1 --device=sine --latency-msec=20" \
        </dev/null >>"$dir/server.log" 2>&1) &
    echo $! > "$dir/player.pid"
}

case "$cmd" in
start)
    stop_server
    rm -rf "$dir/runtime" "$dir/state" "$dir/native" "$dir/home"
    mkdir -p "$dir/runtime" "$dir/state"
    chmod 700 "$dir/runtime"
    echo "$freq" > "$dir/frequency"
    write_config
    (server_env dbus-run-session -- pipewire </dev/null >>"$dir/server.log" 2>&1) &
    echo $! > "$dir/pid"
    for _ in $(seq 100); do
        if client pactl info >/dev/null 2>&1 && client pactl set-default-sink null 2>/dev/null &&
            client pactl set-default-source sine.monitor 2>/dev/null; then
            start_sine
            print_env
            exit 0
        fi
        running "$(cat "$dir/pid")" || break
        sleep 0.1
    done
    echo "pipewire-server: the private sound server did not start; see $dir/server.log" >&2
    tail -n 20 "$dir/server.log" >&2 || true
    stop_server
    exit 1
    ;;
stop)
    stop_server
    ;;
env)
    print_env
    ;;
*)
    echo "usage: $0 start|stop|env DIR [FREQUENCY]" >&2
    exit 2
    ;;
esac
