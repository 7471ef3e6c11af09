#!/usr/bin/env bash
# The packages' one date (cmake/SourceDate.cmake), as a configure computes
# it: from a changelog's newest entry, in any time zone and on leap days,
# against the seconds that date(1) gives for the same texts (written here as
# literals); from SOURCE_DATE_EPOCH; and the configure stops on a bad
# SOURCE_DATE_EPOCH and on a changelog without a dated entry.
# Usage: source_date_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(source_date NONE)
set(PROJECT_SOURCE_DIR "$source_dir")
include("$source_dir/cmake/SourceDate.cmake")
CMAKE
failed=0
# configure TRAILER [EPOCH]: the configure's output with a changelog whose
# entry ends so, and SOURCE_DATE_EPOCH set to EPOCH, or unset without one.
configure() {
  printf 'pirwen (0.0.1-1) unstable; urgency=medium\n\n  * An entry.\n\n%s\n' "$1" >"$work/changelog"
  rm -rf "$work/build"
  local epoch=(-u SOURCE_DATE_EPOCH)
  [ $# -lt 2 ] || epoch=("SOURCE_DATE_EPOCH=$2")
  env "${epoch[@]}" cmake -S "$work" -B "$work/build" -DPIRWEN_CHANGELOG="$work/changelog" 2>&1
}
while IFS='|' read -r trailer expected; do
  got=$(configure "$trailer" | sed -n 's/.*Packages are dated \([0-9]*\),.*/\1/p')
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$trailer' gave '$got', not $expected"; failed=1
  fi
done <<'CASES'
 -- Pirwen maintainers <maintainers@pirwen.invalid>  Tue, 15 Dec 2026 12:00:00 +0000|1797336000
 -- A <a@b>  Thu, 01 Jan 1970 00:00:00 +0000|0
 -- A <a@b>  Thu, 29 Feb 2024 23:59:59 -0130|1709256599
 -- A <a@b>  Fri, 31 Jan 2025 01:02:03 +0200|1738278123
 -- A <a@b>  Mon, 01 Mar 2100 08:05:09 +1400|4107521109
 -- A <a@b>  Sat, 1 Jan 2000 00:00:00 +0000|946684800
CASES

expect_stop() {  # WHAT PATTERN COMMAND...: the configure fails, saying PATTERN
  local what=$1 pattern=$2 out status=0
  shift 2
  out=$("$@" 2>&1) || status=$?
  if [ "$status" -eq 0 ] || ! grep -q "$pattern" <<<"$out"; then
    echo "FAIL: $what: exit code $status, $(grep -m1 -i "error\|dated" <<<"$out")"; failed=1
  fi
}
good=' -- A <a@b>  Tue, 15 Dec 2026 12:00:00 +0000'
for bad in 12a -1 "" " 5" 1.5; do
  expect_stop "SOURCE_DATE_EPOCH='$bad'" "SOURCE_DATE_EPOCH must be a non-negative integer" configure "$good" "$bad"
done
expect_stop "no dated entry" "has no dated entry" configure ' -- A <a@b>'
got=$(configure "$good" 1234567890 | sed -n 's/.*Packages are dated \([0-9]*\), from SOURCE_DATE_EPOCH.*/\1/p')
[ "$got" = 1234567890 ] || { echo "FAIL: SOURCE_DATE_EPOCH=1234567890 gave '$got'"; failed=1; }
[ "$failed" -eq 0 ] && echo "source date: every case passed"
exit "$failed"
