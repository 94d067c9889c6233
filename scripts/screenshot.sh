#!/usr/bin/env bash
# Draws the README's picture from the running program: builds it as the run
# command does, starts it with the simulated logger on a private display of
# its own (1600 x 1000, whatever display is set), starts an AutoLog run with
# its key (L), waits until the run's readings show, lets it run a few seconds
# more, saves the main window as a PNG and quits the program (Alt+X; the
# question whether to save is answered No). Each wait is bounded.
#
#   scripts/screenshot.sh [picture]     (docs/main-window.png unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
picture=$(realpath -m "${1:-docs/main-window.png}")
for tool in Xvfb openbox xdotool xdpyinfo xprop convert import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
QV_BUILD_TARGET=quorvanti scripts/build.sh build -DQV_LINE_TABLES_ONLY=ON -DQV_UNITY=ON
program=$(realpath build/bin/quorvanti)

# A home of its own: the default options, views and rate, whatever the user
# set. The message boxes go to a log there and are answered No.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export QUORVANTI_BOX_LOG=$home/boxes.txt QUORVANTI_BOX_ANSWER=no
unset QUORVANTI_SIMULATE DISPLAY

scripts/with-display.sh bash -c '
    program=$1 picture=$2 work=$3 bound=120
    # Seconds of the run the picture shows, of the graph'\''s first 10.
    run_seconds=6
    "$program" --simulate >"$work/out.txt" 2>&1 &
    pid=$!
    fail() {
        echo "screenshot: $1" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    }
    until_true() { # what, command...: polls until the command succeeds
        local what=$1 end=$((SECONDS + bound))
        shift
        until "$@"; do
            kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for $what"
            [ "$SECONDS" -lt "$end" ] || fail "$what did not come within ${bound} s"
            sleep 0.2
        done
    }
    # The share of the screen in a colour (0 to 1).
    share_of() {
        import -window root "$work/screen.png" 2>/dev/null
        convert "$work/screen.png" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean]" info:
    }
    # The main frame is titled after its document: "unnamed1 - Quorvanti".
    window=
    found_window() {
        window=$(xdotool search --onlyvisible --name " - Quorvanti\$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ]
    }
    until_true "the main window" found_window
    # The start page'\''s meters: their header band.
    meters() { awk "BEGIN { exit !($(share_of "rgb(213,255,255)") > 0) }"; }
    until_true "the meters" meters
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
    xdotool key l
    # The run replaces the meters with its graph, whose first channel
    # (Sound) is drawn in red.
    no_meters() { ! meters; }
    until_true "the run" no_meters
    readings() { awk "BEGIN { exit !($(share_of "rgb(255,0,0)") > 0.001) }"; }
    until_true "the readings" readings
    sleep "$run_seconds"
    import -window "$window" "$work/window.png"
    # Few colours, as the window has: a small file.
    convert "$work/window.png" -colors 64 "PNG8:$picture"
    xdotool key p alt+x
    SECONDS=0
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$bound" ] || fail "the program did not end within ${bound} s of Alt+X"
        sleep 0.2
    done
    wait "$pid" || fail "the program ended with status $?"
    echo "screenshot: $picture"
' screenshot "$program" "$picture" "$home"
