#!/usr/bin/env bash
# Start-up time and resident memory of Pirwen against a bare Qt window of
# the same size and controls, interleaved over several rounds on a private
# X display with a window manager. Both programs start minimized.
# Usage: bench/startup.sh [ROUNDS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-session.sh
rounds=${1:-15}

scripts/ensure-packages g++ cmake ninja-build pkg-config qt6-base-dev libx11-dev fonts-liberation \
  fonts-dejavu-core "${X11_TOOLS[@]}"
cmake --preset run >/dev/null
cmake --build --preset run >/dev/null
out=build-run/startup
mkdir -p "$out"
g++ -O2 -std=c++17 -o "$out/wm_state_probe" bench/startup/wm_state_probe.cpp -lX11
g++ -O2 -std=c++17 -fPIC -o "$out/Bare" bench/startup/bare_window.cpp $(pkg-config --cflags --libs Qt6Widgets)

trap stop_private_display EXIT
start_private_display
start_window_manager

: >"$out/pirwen.txt"
: >"$out/bare.txt"
"$out/wm_state_probe" build-run/ui/Pirwen >/dev/null 2>&1  # warm the caches once
"$out/wm_state_probe" "$out/Bare" >/dev/null 2>&1
for ((i = 0; i < rounds; i++)); do
  "$out/wm_state_probe" build-run/ui/Pirwen 2>/dev/null >>"$out/pirwen.txt"
  "$out/wm_state_probe" "$out/Bare" 2>/dev/null >>"$out/bare.txt"
done

python3 - "$out/pirwen.txt" "$out/bare.txt" <<'PY'
import statistics, sys
def load(path):
    rows = [list(map(float, line.split())) for line in open(path) if line.strip()]
    return [statistics.median(col) for col in zip(*rows)], len(rows)
(p_ms, p_rss, p_pss), n = load(sys.argv[1])
(b_ms, b_rss, b_pss), _ = load(sys.argv[2])
print(f"{n} interleaved rounds, medians")
print(f"| program | start-up to WM_STATE (ms) | Rss (kB) | Pss (kB) |")
print(f"|---|---|---|---|")
print(f"| Pirwen | {p_ms:.1f} | {p_rss:.0f} | {p_pss:.0f} |")
print(f"| bare Qt window | {b_ms:.1f} | {b_rss:.0f} | {b_pss:.0f} |")
print(f"| ratio | {p_ms / b_ms:.2f} | {p_rss / b_rss:.2f} | {p_pss / b_pss:.2f} |")
PY
