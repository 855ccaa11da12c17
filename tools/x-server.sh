#!/usr/bin/env bash
# A private X server with a window manager for the window tests, never the user's display.
#
#   tools/x-server.sh start DIR   start it on DIR; print the environment
#   tools/x-server.sh stop DIR    stop it
#   tools/x-server.sh env DIR     print the environment again
#
# Xvfb takes the first free display number itself (-displayfd) and lets in only clients that
# hold the cookie in DIR/xauthority; openbox manages its windows (frames, focus, the active
# window), as a desktop does. Everything lives in DIR (the cookie, the display number, logs,
# a home and runtime directory of its own). It works as root and as a user. Clients reach
# it through DISPLAY and XAUTHORITY; SONIMER_TEST_X_DIR tells the tests where it lives.
set -euo pipefail
. "$(dirname "$0")/processes.sh"

take_arguments "$@"

print_env() {
    echo "export DISPLAY=:$(cat "$dir/display")"
    echo "export XAUTHORITY=$dir/xauthority"
    echo "export SONIMER_TEST_X_DIR=$dir"
}

# Runs a client of the private server.
client() {
    DISPLAY=":$(cat "$dir/display")" XAUTHORITY="$dir/xauthority" "$@"
}

stop_server() {
    stop_pid "$dir/wm.pid"
    stop_pid "$dir/pid"
}

# Runs the rest of the arguments in the background as the leader of a process group, in the
# server's own environment, their output appended to the log; writes the pid to the file
# named first.
start_in_background() {
    local pid_file=$1
    shift
    (exec setsid env -u SESSION_MANAGER -u DBUS_SESSION_BUS_ADDRESS HOME="$dir/home" \
        XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
        XDG_CACHE_HOME="$dir/home/.cache" XAUTHORITY="$dir/xauthority" "$@" \
        </dev/null >>"$dir/server.log" 2>&1) &
    echo $! > "$pid_file"
}

# A cookie for any display number and host (family "wild", no address, no number), since
# the number is known only once the server has chosen it.
write_cookie() {
    rm -f "$dir/xauthority"
    touch "$dir/xauthority"
    chmod 600 "$dir/xauthority"
    printf 'ffff 0000  0000  0012 %s 0010 %s\n' "$(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 |
        tr -d ' \n')" "$(mcookie)" | xauth -q -f "$dir/xauthority" nmerge -
}

wait_for() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        running "$(cat "$dir/pid")" || break
        sleep 0.1
    done
    echo "x-server: $what did not come up; see $dir/server.log" >&2
    tail -n 20 "$dir/server.log" >&2 || true
    stop_server
    exit 1
}

start_server() {
    stop_server
    rm -rf "$dir/runtime" "$dir/home" "$dir/display" "$dir/server.log"
    mkdir -p "$dir/runtime" "$dir/home"
    chmod 700 "$dir/runtime"
    write_cookie
    # Xvfb writes the display number it took to the descriptor it is given once it listens.
    start_in_background "$dir/pid" sh -c 'exec Xvfb -displayfd 3 -auth "$0" -nolisten tcp \
        -screen 0 1920x1200x24 -noreset 3>"$1"' "$dir/xauthority" "$dir/display"
    wait_for "the X server" grep -q '[0-9]' "$dir/display"
    wait_for "the X server" client xdpyinfo
    start_in_background "$dir/wm.pid" env DISPLAY=":$(cat "$dir/display")" openbox --sm-disable
    # A window manager that follows the desktop's conventions names itself on the root window.
    wait_for "the window manager" client sh -c \
        'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    print_env
}

case "$cmd" in
start) start_server ;;
stop) stop_server ;;
env) print_env ;;
*) usage ;;
esac
