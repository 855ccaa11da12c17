# What the scripts that start private servers for the tests share, sourced by them
# (tools/sound-server.sh, tools/x-server.sh): their first two arguments and the processes.

# The usage line; usage_tail adds the arguments of the script's own.
usage() {
    echo "usage: $0 start|stop|env DIR${usage_tail:-}" >&2
    exit 2
}

# Takes the arguments start|stop|env DIR into cmd and dir (made, and made absolute).
take_arguments() {
    cmd=${1:-}
    dir=${2:-}
    [ -n "$cmd" ] && [ -n "$dir" ] || usage
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
}

# Whether the process runs (an ended one that nobody has reaped yet does not).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state:0:1}" != Z ]
}

# Ends the process whose pid is in the file, with its process group when it leads one.
stop_pid() {
    local file=$1 pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    if running "$pid"; then
        kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do running "$pid" || break; sleep 0.1; done
        kill -9 -- "-$pid" 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$file"
}
