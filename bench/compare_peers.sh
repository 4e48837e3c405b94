#!/usr/bin/env bash
# pellory-dump beside the fastest readers that run here, on the generated inputs: each a
# whole process, best of RUNS, wall time and peak memory from GNU time.
#   bench/compare_peers.sh [PELLORY_DUMP]   (default: build-rel/bin/pellory-dump)
#   CSV=world.csv XLSX=world.xlsx bench/compare_peers.sh   the inputs in six scripts instead
# The peers (pandas from Debian; uDSV and exceljs from npm) are installed on first use
# into .deps/bench-peers, outside the product's set-up.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dump="${1:-$root/build-rel/bin/pellory-dump}"
data="${PELLORY_BENCH_DATA:-$root/build/bench-data}"
runs="${RUNS:-3}"
csv="$data/${CSV:-bench.csv}"
xlsx="$data/${XLSX:-bench.xlsx}"
export PEERS_DIR="$root/.deps/bench-peers"

[ -f "$csv" ] && [ -f "$xlsx" ] || python3 "$root/bench/generate_inputs.py" "$data" "$(basename "$csv")" "$(basename "$xlsx")"
if ! /usr/bin/python3 -c "import pandas" 2>/dev/null || [ ! -x /usr/bin/time ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends python3-pandas time
fi
if [ ! -d "$PEERS_DIR/node_modules/udsv" ] || [ ! -d "$PEERS_DIR/node_modules/exceljs" ]; then
  mkdir -p "$PEERS_DIR"
  [ -f "$PEERS_DIR/package.json" ] || echo '{"name":"pellory-bench-peers","private":true}' > "$PEERS_DIR/package.json"
  npm install --prefix "$PEERS_DIR" --no-audit --no-fund --loglevel=error udsv@0.7.3 exceljs@4.4.0
fi

# Best wall time of $runs runs, and the peak memory of that run.
measure() {
  local label="$1"; shift
  local best="" bestKb="" out
  out="$(mktemp)"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$out" "$@" > /dev/null
    read -r secs kb < "$out"
    if [ -z "$best" ] || awk "BEGIN{exit !($secs < $best)}"; then best="$secs"; bestKb="$kb"; fi
  done
  rm -f "$out"
  printf '%-34s %7.2f s %8.0f MB\n' "$label" "$best" "$((bestKb / 1024))"
  eval "result_${label//[^a-zA-Z0-9]/_}=$best"
}

echo "CSV: $(du -m "$csv" | cut -f1) MB"
measure "pellory-dump csv" "$dump" "$csv"
measure "pandas read_csv" /usr/bin/python3 "$root/bench/peers/pandas_read.py" "$csv"
measure "uDSV typedArrs" node --max-old-space-size=8192 "$root/bench/peers/udsv_read.mjs" "$csv"
awk -v d="$result_pellory_dump_csv" -v p="$result_pandas_read_csv" -v u="$result_uDSV_typedArrs" \
  'BEGIN{f = p < u ? p : u; printf "pellory-dump / faster peer: %.3f\n", d / f}'

echo "XLSX: $(du -m "$xlsx" | cut -f1) MB"
measure "pellory-dump xlsx" "$dump" "$xlsx"
measure "exceljs streaming reader" node "$root/bench/peers/exceljs_read.cjs" "$xlsx"
awk -v d="$result_pellory_dump_xlsx" -v e="$result_exceljs_streaming_reader" \
  'BEGIN{printf "pellory-dump / exceljs: %.3f\n", d / e}'
