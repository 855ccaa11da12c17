# What tools/pulse-server.sh and tools/pipewire-server.sh share, sourced by both: their
# arguments (start|stop|env DIR [FREQUENCY]), the environment they print, the client
# configuration and the start/stop/env steps. The script that sources it defines
#   name          its name in messages
#   server_env    runs its arguments (exec) in the server's own environment
#   write_config  writes the server's configuration under $dir (its home is made anew)
#   launch        starts the server in the background, its pid in $dir/pid
#   ready         true once the server takes clients as the tests need them
# and may define, in place of the defaults below,
#   after_ready   runs once it is ready; fails when what it starts does not come up
#                 (default: nothing)
#   stop_server   stops what launch and after_ready started (default: the player whose
#                 pid is in $dir/player.pid, if any, then the server)
# and then calls sound_server_main.

. "$(dirname "${BASH_SOURCE[0]}")/processes.sh"
usage_tail=" [FREQUENCY]"
take_arguments "$@"
freq=${3:-440}

print_env() {
    echo "export PULSE_SERVER=unix:$dir/native"
    echo "export PULSE_CLIENTCONFIG=$dir/client.conf"
    echo "export SONIMER_TEST_PULSE_DIR=$dir"
    echo "export SONIMER_TEST_SINE_HZ=$(cat "$dir/frequency")"
}

# Runs a client of the private server.
client() {
    PULSE_SERVER="unix:$dir/native" PULSE_CLIENTCONFIG="$dir/client.conf" "$@"
}

# Runs the rest of the arguments in the background in the server's environment (server_env),
# with the client configuration, its output appended to the log; writes its pid to the file
# named first.
start_in_background() {
    local pid_file=$1
    shift
    (PULSE_CLIENTCONFIG="$dir/client.conf" server_env "$@" </dev/null >>"$dir/server.log" 2>&1) &
    echo $! > "$pid_file"
}

after_ready() { :; }

stop_server() {
    stop_pid "$dir/player.pid"
    stop_pid "$dir/pid"
}

write_client_conf() {
    cat > "$dir/client.conf" <<CONF
autospawn = no
default-server = unix:$dir/native
CONF
}

start_server() {
    stop_server
    rm -rf "$dir/runtime" "$dir/state" "$dir/native" "$dir/home"
    mkdir -p "$dir/runtime" "$dir/state"
    chmod 700 "$dir/runtime"
    echo "$freq" > "$dir/frequency"
    write_client_conf
    write_config
    launch
    for _ in $(seq 100); do
        if ready; then
            after_ready || break
            print_env
            exit 0
        fi
        running "$(cat "$dir/pid")" || break
        sleep 0.1
    done
    echo "$name: the private sound server did not start; see $dir/server.log" >&2
    tail -n 20 "$dir/server.log" >&2 || true
    stop_server
    exit 1
}

sound_server_main() {
    case "$cmd" in
    start) start_server ;;
    stop) stop_server ;;
    env) print_env ;;
    *) usage ;;
    esac
}
