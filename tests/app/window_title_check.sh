#!/usr/bin/env bash
# Starts the built program under the running X server, waits until it shows a
# window titled exactly "Tessaryn Art", then ends it.
#
#   window_title_check.sh <program> [seconds to wait]
#
# Without a DISPLAY the check runs itself inside a private Xvfb. The program
# gets a private HOME, so it reads and writes no real settings, and a private
# runtime folder, so no other running copy takes the start over.
set -u

program="${1:?usage: window_title_check.sh <program> [seconds]}"
wait_seconds="${2:-60}"
title="Tessaryn Art"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-noreset -screen 0 1920x1080x24" bash "$0" "$@"
fi

if ! command -v xdotool > /dev/null; then
    echo "window check: xdotool is not installed" >&2
    exit 1
fi
if [ ! -x "$program" ]; then
    echo "window check: no program at $program" >&2
    exit 1
fi

private_home="$(mktemp -d)"
mkdir -m 700 "$private_home/runtime"
pid=""

cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null; then
        kill "$pid" 2> /dev/null
        for _ in $(seq 50); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2> /dev/null
    fi
    [ -n "$pid" ] && wait "$pid" 2> /dev/null
    rm -rf "$private_home"
}
trap cleanup EXIT

HOME="$private_home" XDG_CONFIG_HOME="$private_home/.config" XDG_RUNTIME_DIR="$private_home/runtime" "$program" &
pid=$!

deadline=$((SECONDS + wait_seconds))
window=""
shown=""
# The window is shown while the program starts up and takes the product's
# title when start-up has finished, so the title is polled.
while [ -z "$window" ] || [ "$shown" != "$title" ]; do
    if ! kill -0 "$pid" 2> /dev/null; then
        wait "$pid"
        echo "window check: the program ended (exit code $?) before showing its window;" \
             "another running instance takes over a second start" >&2
        pid=""
        exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "window check: no window titled \"$title\" within $wait_seconds s (last title \"$shown\")" >&2
        exit 1
    fi
    window="$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | head -n 1)"
    shown=""
    [ -n "$window" ] && shown="$(xdotool getwindowname "$window" 2> /dev/null)"
    [ "$shown" != "$title" ] && sleep 0.2
done

echo "window check: \"$shown\" shown by process $pid"
exit 0
