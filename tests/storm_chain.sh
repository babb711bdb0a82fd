#!/usr/bin/env bash
# The storm chain: rainrun3's outlet hydrograph must be read by
# chanflow as an upstream discharge series, and the discharge imposed at the
# network's first section must carry the hydrograph's peak.
set -euo pipefail
bin="$1"; src="$2"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cp -r "$src/examples/rainrun" "$work/basin"
cp -r "$src/examples/storm" "$work/network"
(cd "$work/basin" && "$bin/rainrun3" </dev/null >/dev/null)
hydro="$work/basin/temp/esempio/idrogramma.out"
cp "$hydro" "$work/network/contorno/01.out"
(cd "$work/network" && "$bin/chanflow" </dev/null >/dev/null)
peak_rain=$(awk 'NR>12 && NF==4 && $1 ~ /^[0-9.]+$/ { if ($4+0 > m) m = $4+0 } END { printf "%.4f", m }' "$hydro")
# Plot file: count, then per print section a header of two integers and its rows;
# the first print section is section 1, the upstream end.
peak_flow=$(awk 'NR==2 { n = $1; next } NR>2 && NR<=2+n { if ($2+0 > m) m = $2+0 } END { printf "%.4f", m }' \
  "$work/network/temp/piena-CN.PLO")
echo "hydrograph peak $peak_rain, discharge peak at section 1 $peak_flow"
if grep -a -q -i nan "$work/network/temp/piena-CN.PLO"; then echo "NaN in the plot file"; exit 1; fi
awk -v a="$peak_rain" -v b="$peak_flow" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a > 1 && d < 0.01) }'
