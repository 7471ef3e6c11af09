#!/usr/bin/env bash
# The long differential run of the integer extended arithmetic against the
# x87 unit: COUNT random cases per operation (10^8 unless given), once with
# unsigned __int128 (the dev build) and once with the fallback (no-int128),
# then MPFR with COUNT / 100.
# Prints each operation's count of cases and mismatches.
# Usage: scripts/extended-diff-long.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000000}
for preset in dev no-int128; do
  build=build-$preset
  [ "$preset" = dev ] && build=build
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target extended_diff_tests extended_mpfr_tests >/dev/null
  echo "=== $preset: x87 unit, $count random cases per operation"
  PIRWEN_DIFF_RANDOM=$count "$build/tests/extended_diff_tests" --gtest_filter='*Random*'
  echo "=== $preset: MPFR, $((count / 100)) random cases per operation"
  PIRWEN_MPFR_RANDOM=$((count / 100)) "$build/tests/extended_mpfr_tests" --gtest_filter='*Random*'
done
