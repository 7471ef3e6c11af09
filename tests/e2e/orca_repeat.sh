#!/usr/bin/env bash
# Runs the Orca end-to-end test COUNT times (20 unless given) while two
# `yes > /dev/null` keep the processors busy, and counts the runs that pass.
# Orca's log, a screenshot and the accessible tree of each failing run are
# kept in a folder the summary names.
# Usage: orca_repeat.sh PATH_TO_PIRWEN [COUNT]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1 count=${2:-20}
export PIRWEN_ORCA_KEEP=${PIRWEN_ORCA_KEEP:-$(mktemp -d /tmp/orca-repeat.XXXX)}
yes >/dev/null & load1=$!
yes >/dev/null & load2=$!
trap 'kill "$load1" "$load2" 2>/dev/null' EXIT
passed=0
for ((run = 1; run <= count; run++)); do
  if bash "$here/orca_e2e.sh" "$program" >"/tmp/orca_e2e.$$.log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed"
  else
    echo "run $run: failed"
    grep "^FAIL" "/tmp/orca_e2e.$$.log" | sed "s/^/  /"
    grep -v "^program: QSpiApplication::keyEventError" "/tmp/orca_e2e.$$.log" | sed "s/^/  /" | tail -25
  fi
done
rm -f "/tmp/orca_e2e.$$.log"
echo "Orca end-to-end under load: $passed of $count passed"
rmdir "$PIRWEN_ORCA_KEEP" 2>/dev/null || echo "evidence of the failing runs: $PIRWEN_ORCA_KEEP"
[ "$passed" -eq "$count" ]
