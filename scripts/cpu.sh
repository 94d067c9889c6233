#!/usr/bin/env bash
# Measures the program's share of one core (user + system time of the process
# over a period, divided by the period) on a private display, in these cases:
# with the simulated logger, idle with the start page's meters showing and
# during an AutoLog run at the default rate with the graph, gauges and table
# showing; with no logger at all, idle on the meters; and with an emulated
# serial logger on a pseudo-terminal (the qv_emu_serial_logger program, on
# serial port 1 of the default options through QUORVANTI_SERIAL_PREFIX), idle
# on the meters, idle with a data file opened, and idle with the graph of a
# stopped run (4 s of AutoLog on a new document, F11 then F12), during an
# AutoLog run at the default rate, and during a Snapshot run waiting for
# Store (the activity bar's Snapshot tool, found on the screen by its
# picture, then Start). Each case
# also lists the threads that woke more than once a second, with their wakes
# a second (voluntary context switches), busiest first.
# A measurement, not a test: it builds nothing and fails on no figure.
#
#   scripts/cpu.sh [-n runs] [-s seconds] [-p shots-folder] [-e emulator] [program]
#
# The emulator is build/bin/qv_emu_serial_logger unless given (build it with
# `cmake --build build --target qv_emu_serial_logger`); without one the
# serial cases are left out. The program runs at the caller's priority (CPU
# time is what is measured); the display server, window manager, emulator and
# helpers run at the lowest.
set -euo pipefail
runs=1
seconds=20
shots=
emulator=
while getopts "n:s:p:e:" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        s) seconds=$OPTARG ;;
        p) shots=$OPTARG ;;
        e) emulator=$OPTARG ;;
        *) echo "usage: $0 [-n runs] [-s seconds] [-p shots-folder] [-e emulator] [program]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root=$(realpath "$(dirname "$0")/..")
program=$(realpath "${1:-$root/build/bin/quorvanti}")
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
emulator=${emulator:-$root/build/bin/qv_emu_serial_logger}
if [ -x "$emulator" ]; then
    emulator=$(realpath "$emulator")
else
    echo "no emulator at $emulator: the serial cases are left out" >&2
    emulator=
fi
datafile=$root/tests/core/files/saved/own.qvd
for tool in Xvfb openbox xdotool xdpyinfo xprop convert import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -z "$shots" ] || mkdir -p "$shots"

work=$(mktemp -d)
xvfb_pid= wm_pid= app_pid= emu_pid=
cleanup() {
    for pid in $app_pid $emu_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

num=90
while [ -e "/tmp/.X${num}-lock" ] || [ -e "/tmp/.X11-unix/X${num}" ]; do num=$((num + 1)); done
nice -n 19 Xvfb ":$num" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$num"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
nice -n 19 openbox >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

# A fresh home: the default options, views and rate, whatever the user set.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
unset QUORVANTI_BOX_LOG QUORVANTI_SIMULATE
# The serial ports lead to a folder of the script's own: empty but for the
# emulated logger, when there is one, on port 1.
mkdir -p "$work/tty"
export QUORVANTI_SERIAL_PREFIX=$work/tty/tty

ticks_per_second=$(getconf CLK_TCK)

# utime + stime of the process (all its threads), in clock ticks.
cpu_ticks() {
    local stat rest
    stat=$(cat "/proc/$1/stat")
    rest=${stat##*) }
    set -- $rest
    echo $(( ${12} + ${13} ))
}

# The share of the meter page's header band colour on the screen: above 0
# while the meters show, 0 once a run has replaced them with the graph.
meter_band() {
    import -window root "$work/screen.png" 2>/dev/null
    nice -n 19 convert "$work/screen.png" -fill black +opaque "rgb(213,255,255)" \
        -fill white -opaque "rgb(213,255,255)" -format "%[fx:mean>0?1:0]" info:
}

wait_for() { # seconds, command...: polls until the command succeeds
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.5
    done
}

# Each thread's id, name and voluntary context switches, a line each.
thread_wakes() {
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(cat "$task/comm" 2>/dev/null | tr ' ' _) $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null)"
    done
}

measure() { # label
    local t0 t1 w0 w1
    thread_wakes "$app_pid" >"$work/wakes0"
    t0=$(cpu_ticks "$app_pid"); w0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(cpu_ticks "$app_pid"); w1=$(date +%s.%N)
    thread_wakes "$app_pid" >"$work/wakes1"
    awk -v t=$((t1 - t0)) -v hz="$ticks_per_second" -v w0="$w0" -v w1="$w1" -v label="$1" \
        'BEGIN { printf "%-64s %5.2f %% of a core (%.2f s CPU in %.1f s)\n", label, 100 * t / hz / (w1 - w0), t / hz, w1 - w0 }'
    awk -v w0="$w0" -v w1="$w1" 'NR == FNR { before[$1] = $3; next }
        ($1 in before) && $3 != "" { rate = ($3 - before[$1]) / (w1 - w0); if (rate > 1) printf "    %-16s %6.1f wakes/s\n", $2, rate }' \
        "$work/wakes0" "$work/wakes1" | sort -k2 -n -r
}

start_program() { # meters or none (no logger, no meters), arguments of the program
    local shown=$1; shift
    "$program" "$@" >"$work/out.txt" 2>&1 &
    app_pid=$!
    window_shown() { win=$(xdotool search --onlyvisible --pid "$app_pid" --name Quorvanti 2>/dev/null | head -1); [ -n "$win" ]; }
    wait_for 60 window_shown || { echo "the window did not appear" >&2; exit 1; }
    meters_showing() { [ "$(meter_band)" = 1 ]; }
    if [ "$shown" = meters ]; then
        wait_for 60 meters_showing || { echo "the meters did not appear" >&2; exit 1; }
    fi
    sleep 5 # settle: the logger found, the first readings shown
}

stop_program() {
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

shot() { # name
    [ -z "$shots" ] || import -window root "$shots/$1-$run.png"
}

# The activity bar's tool of the given picture (resources' bitmaps), clicked:
# found in the right-hand strip of the window, where the bar stands, the
# picture laid on the bar's own colour.
click_tool() { # bitmap name
    local strip=200 size bg found
    eval "$(xdotool getwindowgeometry --shell "$win")"
    import -window root -crop "${strip}x${HEIGHT}+$((X + WIDTH - strip))+$Y" +repage "$work/strip.png" 2>/dev/null
    bg=$(convert "$work/strip.png" -format "%[pixel:p{$((strip - 5)),$((HEIGHT / 2))}]" info:)
    for size in 48 32; do
        convert "$root/resources/QuorvantiRes/bitmaps/sb$size$1.png" -background "$bg" -flatten "$work/tool.png"
        # "error (normalised error) @ x,y": a near match only.
        found=$(nice -n 19 compare -metric RMSE -dissimilarity-threshold 1 -subimage-search \
            "$work/strip.png" "$work/tool.png" null: 2>&1 |
            awk -F'[ (),@]+' 'NF >= 4 && $2 < 0.05 { print $3, $4 }')
        [ -n "$found" ] || continue
        set -- $found
        xdotool mousemove $((X + WIDTH - strip + $1 + size / 2)) $((Y + $2 + size / 2)) click 1
        return 0
    done
    return 1
}

# The data file through Open (Ctrl+O) and the toolkit's file chooser, a path
# typed into its location field.
open_file() {
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win"
    xdotool key ctrl+o
    chooser_shown() { xdotool search --onlyvisible --pid "$app_pid" --name "Open" >/dev/null 2>&1; }
    wait_for 30 chooser_shown || { echo "the file chooser did not appear" >&2; exit 1; }
    sleep 1
    xdotool type --delay 20 "$datafile"
    sleep 0.5
    xdotool key Return
    file_opened() { xdotool getwindowname "$win" 2>/dev/null | grep -q "$(basename "$datafile" .qvd)"; }
    wait_for 30 file_opened || { echo "the file was not opened" >&2; exit 1; }
    sleep 5
}

for run in $(seq "$runs"); do
    [ "$runs" = 1 ] || echo "run $run"
    start_program meters --simulate
    shot idle
    measure "simulated logger, idle, meters showing:"

    # L starts the document's activity, AutoLog in a new document.
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win"
    xdotool key l
    run_showing() { [ "$(meter_band)" = 0 ]; }
    wait_for 30 run_showing || { echo "the AutoLog run did not start" >&2; exit 1; }
    sleep 5
    shot autolog
    measure "simulated logger, AutoLog run, graph, gauges and table showing:"
    stop_program

    start_program none
    shot none
    measure "no logger, idle:"
    stop_program

    [ -n "$emulator" ] || continue
    nice -n 19 "$emulator" "$work/tty/tty1" >"$work/emu.txt" 2>&1 &
    emu_pid=$!
    emulator_ready() { [ -L "$work/tty/tty1" ]; }
    wait_for 30 emulator_ready || { echo "the emulator did not start" >&2; exit 1; }
    start_program meters
    shot serial
    measure "serial logger, idle, meters showing:"
    open_file
    shot serial-file
    measure "serial logger, idle, a data file opened:"
    stop_program

    # A new document's run, stopped: the graph of the run stays on screen.
    start_program meters
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win"
    xdotool key F11
    wait_for 30 run_showing || { echo "the AutoLog run did not start" >&2; exit 1; }
    sleep 4
    xdotool key F12
    sleep 5
    shot serial-after-run
    measure "serial logger, idle, the graph of a stopped run showing:"
    stop_program

    # A new document's AutoLog run at the default rate, going on.
    start_program meters
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win"
    xdotool key F11
    wait_for 30 run_showing || { echo "the AutoLog run did not start" >&2; exit 1; }
    sleep 5
    shot serial-autolog
    measure "serial logger, AutoLog run, graph, gauges and table showing:"
    stop_program

    # A Snapshot run on a new document, waiting for Store.
    start_program meters
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win"
    click_tool snapshot || { echo "the Snapshot tool was not found" >&2; exit 1; }
    sleep 2
    xdotool key F11
    wait_for 30 run_showing || { echo "the Snapshot run did not start" >&2; exit 1; }
    sleep 5
    shot serial-snapshot
    measure "serial logger, Snapshot run waiting for Store:"
    stop_program
    kill "$emu_pid"
    wait "$emu_pid" 2>/dev/null || true
    emu_pid=
done
