#!/usr/bin/env bash
# Starts the program built in build/ (or the folder given) with the simulated
# logger, as the run command does, waits for its main window, takes a
# screenshot of it and quits it with its own key (Alt+X); fails unless the
# window came and the program ended cleanly. Each step is bounded.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
program=$(realpath "$dir/bin/quorvanti")
shot=$(realpath -m "$dir/smoke.png")
# A home of its own, so that no options, history or lock of the user's counts.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share

scripts/with-display.sh bash -c '
    program=$1 shot=$2 bound=120
    "$program" --simulate &
    pid=$!
    window=
    # The main frame is titled after its document: "unnamed1 - Quorvanti".
    while [ "$SECONDS" -lt "$bound" ]; do
        window=$(xdotool search --onlyvisible --name " - Quorvanti\$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "smoke: the main window did not show within ${bound} s" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    import -window root "$shot" 2>/dev/null || true
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key alt+x
    SECONDS=0
    while [ "$SECONDS" -lt "$bound" ]; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "smoke: the program did not end within ${bound} s of Alt+X" >&2
        kill -9 "$pid" 2>/dev/null || true
        exit 1
    fi
    status=0
    wait "$pid" || status=$?
    if [ "$status" != 0 ]; then
        echo "smoke: the program ended with status $status" >&2
        exit 1
    fi
    echo "smoke: the program started with the simulated logger, showed its window and quit (screenshot: $shot)"
' smoke "$program" "$shot"
