#!/usr/bin/env bash
# Click-to-screen latency of the real application under X (not part of CI).
# Starts Xvfb (1280x800), runs the given Release binary with a fresh home,
# walks the start card to a demo Kestavo-8 and replays each click several
# times through XTest, timing the first change of a small watched rectangle
# (bench/x11/click_latency.c). Coordinates are those of the default layout at
# 1280x800; a row that prints -1 means its watched rectangle never changed
# (the layout moved: take a screenshot with `xwd -root`, convert it with
# scripts/xwd_to_png.py and adjust).
#   scripts/x11_latency.sh [path/to/merovane] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
app=$(realpath "${1:-build/bench/gui/merovane}")
reps=${2:-5}
work=$(mktemp -d)
trap 'kill "${app_pid:-0}" "${xvfb_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

cc -O2 -o "$work/click_latency" bench/x11/click_latency.c -lX11 -ldl
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display
mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  "$app" >"$work/app.log" 2>&1 &
app_pid=$!
sleep 3

lat() { "$work/click_latency" "$@"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
row() { # name, then the values on stdin
  local values
  values=$(cat)
  printf '%-34s median %6s ms   runs: %s\n' "$1" "$(echo "$values" | median)" "$(echo "$values" | tr '\n' ' ')"
}

WATCH=415,130,450,540 lat click 496 628 >/dev/null # "I Understand" on the caution notice
sleep 0.5
WATCH=820,460,150,80 lat click 770 475 | row "open the demo menu (New...)"
WATCH=0,55,400,30 lat click 878 513 | row "open a demo Kestavo-8"
sleep 6 # the notice card slides away

for ((i = 0; i < reps; i++)); do
  WATCH=186,518,174,30 lat click 155 69
  sleep 0.3
  WATCH=186,518,174,30 lat click 51 69 >/dev/null
  sleep 0.3
done | row "profile tab switch"

for ((i = 0; i < reps; i++)); do
  WATCH=20,105,160,30 lat key equal ctrl
  sleep 0.3
  WATCH=20,105,160,30 lat key minus ctrl >/dev/null
  sleep 0.3
done | row "zoom step (Ctrl+=)"

for ((i = 0; i < reps; i++)); do
  WATCH=402,690,160,30 lat click 481 705 # output 1's "Mute", on and off
  sleep 0.3
  WATCH=402,690,160,30 lat click 481 705
  sleep 0.3
done | row "mute a channel"

for ((i = 0; i < reps; i++)); do
  WATCH=190,440,200,60 lat click 272 653 # the "DAC Filter Shape:" list opens above
  sleep 0.3
  WATCH=190,440,200,60 lat click 272 653 >/dev/null # and closes again
  sleep 0.3
done | row "open a pick list"

WATCH=1060,48,120,35 lat click 63 268 | row "open the filter editor (EQ)"
sleep 0.5
# The editor type in the window's breadcrumb (its list at 271,65 opens with
# EQ, FIR and crossover one below the other): EQ to FIR to crossover and
# back, the new editor's foot watched. Crossovers are on outputs, so the
# window ends on output 1's EQ filters.
for ((i = 0; i < reps; i++)); do
  for option in 124 154 95; do
    lat click 271 65 >/dev/null
    sleep 0.3
    WATCH=216,420,250,60 lat click 260 "$option"
    sleep 0.5
  done
done | row "switch the editor type"
for ((i = 0; i < reps; i++)); do
  lat click 340 518 >/dev/null # the "Design a new filter:" list
  sleep 0.3
  WATCH=250,470,210,40 lat click 280 164 >>"$work/choose"
  sleep 0.3
  WATCH=508,414,700,60 lat click 443 436 >>"$work/add"
  sleep 0.5
done
row "choose a filter type" <"$work/choose"
row "add an EQ filter" <"$work/add"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
