#!/usr/bin/env bash
# Builds the suite and follows one storm from rain to channel levels:
# rainrun3 turns the example basin's rain into an outlet hydrograph, which
# becomes the upstream discharge series of the example channel network run by
# chanflow. Each program runs in a fresh copy of its example working folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash scripts/deps.sh --programs
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DSUITE_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target rainrun3 chanflow
bin="$top/build/bin"
run="$top/build/example-run"
rm -rf "$run" && mkdir -p "$run"
cp -r examples/rainrun "$run/basin"
cp -r examples/storm "$run/network"

echo "== rainrun3: rain to outlet hydrograph (basin folder $run/basin)"
# No reservoirs in this basin, so the program asks nothing; its pauses
# continue at the end of standard input.
(cd "$run/basin" && "$bin/rainrun3" </dev/null >console.txt)
hydrograph="$run/basin/temp/esempio/idrogramma.out"
# The file's "Volume totale defluito" is the effective rain, what the soil
# balance passes on as surface and deep runoff over the run, not the volume the
# hydrograph carries: that is the last value of "Area sotesa alla portata".
tr -d '\r' <"$hydrograph" | awk -F= '
  /Portata al colmo/ { peak = $2 + 0 }
  /Per un tempo/ { at = $2 + 0 }
  /Volume totale defluito/ { rain = $2 + 0 }
  /Area sotesa alla portata/ { n = split($2, v, " "); deep = v[1]; surface = v[2]; volume = v[n] }
  END {
    printf "outlet peak        %.2f m3/s at %.1f h\n", peak, at
    printf "hydrograph volume  %.2f m3 (deep %.2f, surface %.2f)\n", volume, deep, surface
    printf "effective rain     %.2f m3, labelled \"Volume totale defluito\" in the file: the\n", rain
    printf "                   surface and deep runoff of the soil balance, not the hydrograph volume\n"
  }'

echo "== chanflow: the hydrograph as upstream series of the network ($run/network)"
cp "$hydrograph" "$run/network/contorno/01.out"
(cd "$run/network" && "$bin/chanflow" </dev/null >console.txt)
echo "Results:"
ls -1 "$run"/network/temp/piena-CN.* | sed 's/^/  /'
echo "  (report .RIS: levels and discharges at the print sections for every step)"
