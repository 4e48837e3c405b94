#!/usr/bin/env bash
# Cold start to the first painted home screen: starts the built app N times offscreen
# and reports each time and the median, in milliseconds.
#   bench/startup.sh [RUNS] [BINARY]
set -euo pipefail
runs="${1:-15}"
binary="${2:-$(dirname "$0")/../build/bin/pellory}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%3N)
  painted=$("$binary" --measure-startup | awk '/first-paint-epoch-ms/ {print $2}')
  times+=($((painted - start)))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}')
echo "runs: ${times[*]}"
echo "median first paint: ${median} ms"
