#!/bin/sh
# The Windows host under Wine replaying a panel of the compass and a gauge whose update
# never returns (tests/gauges/spinner): it says once which gauge and which service has
# not returned, the limit shortened for the test, and a signal ends it leaving nothing.
# Usage: wine_unreturned_call.sh WINE PANELHOST_EXE GAUGES_DIR FLIGHT WORK
set -u
wine=$1 exe=$2 gauges=$3 flight=$4 work=$5
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
fail() { echo "FAIL $*"; failed=1; }
printf '[Window00]\ngauge00=remote_compass!DMK, 0, 0\ngauge01=spinner!Spinner, 620, 0, 64, 32\n' > panel.cfg
# The Windows host joins the folder and the file with a backslash.
line="spinner.gau has not returned from service 6 (pre update) in 0.2 s"

PANELHOST_UNRETURNED_CALL_SECONDS=0.2 "$wine" "$exe" replay "$flight" --trace out.csv --panel panel.cfg \
  --gauges "$gauges" > log 2>&1 &
host=$!
# Waited for, not timed: Wine takes its time to start.
i=0
while [ $i -lt 600 ] && ! grep -qF "$line" log; do sleep 0.1; i=$((i + 1)); done
[ $i -lt 600 ] || fail "not said: $(cat log)"
sleep 0.5  # the limit again and more: said once
kill -s TERM "$host"
wait "$host"
[ "$(grep -c 'has not returned' log)" = 1 ] || fail "said other than once: $(cat log)"
grep -qF "panelhost: gauge 0 (Spinner) of $gauges" log || fail "the gauge not named: $(cat log)"
left=$(ls -A | grep -v -x -e panel.cfg -e log)
[ -z "$left" ] || fail "left: $left"

[ $failed = 0 ] && echo "said once, ended by the signal"
exit $failed
