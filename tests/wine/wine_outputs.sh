#!/bin/sh
# The Windows host's output under Wine, tried as a careless user would: onto its own
# flight (by name, hard link or symbolic link), under a name of 254 bytes, and ended
# by a signal while it waits for its flight from a pipe. Each case leaves the flight
# as it was and no temporary behind.
# Usage: wine_outputs.sh WINE PANELHOST_EXE WORK
set -u
wine=$1 exe=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failed=0
fail() { echo "FAIL $*"; failed=1; }
flight='tick,mag_heading
1,90
2,91'
left() { ls -A | grep -v -x -e flight.csv -e fifo -e log; }

# An output that is its own input is refused; the flight stays the very same file.
printf '%s\n' "$flight" > flight.csv
ln flight.csv same.csv
ln -s flight.csv link.csv
for trace in flight.csv same.csv link.csv; do
  "$wine" "$exe" replay flight.csv --trace "$trace" > log 2>&1 && fail "$trace: written over its flight"
  grep -q "the output would replace the flight it is made from" log || fail "$trace: $(cat log)"
  [ "$(cat flight.csv)" = "$flight" ] || fail "$trace: the flight changed"
done
[ "$(stat -c %h flight.csv)" = 2 ] || fail "the hard link was replaced"
[ -L link.csv ] || fail "the link was replaced"
rm same.csv link.csv

# A name as long as a file system takes: the temporary beside it fits too.
long=$(printf '%0250d.csv' 0)
"$wine" "$exe" replay flight.csv --trace "$long" > log 2>&1 || fail "a 254-byte name: $(cat log)"
[ -s "$long" ] || fail "a 254-byte name: no trace"
rm -f "$long"

# Ended by a signal while it reads from a pipe: the temporary goes, whatever the
# signal, SIGKILL included (the system drops a file marked to go when its handle closes).
for signal in HUP INT TERM KILL; do
  rm -f fifo && mkfifo fifo
  "$wine" "$exe" replay fifo --trace out.csv > log 2>&1 &
  host=$!
  exec 3>fifo
  printf '%s\n' "$flight" >&3
  i=0
  while [ $i -lt 100 ] && ! ls -A | grep -q '^\.out\.csv\.partial-'; do sleep 0.1; i=$((i + 1)); done
  [ $i -lt 100 ] || fail "SIG$signal: no temporary while the flight is read"
  kill -s "$signal" "$host"
  sleep 1
  exec 3>&-
  wait "$host"
  [ -z "$(left)" ] || fail "SIG$signal left: $(left)"
done

[ $failed = 0 ] && echo "every case held"
exit $failed
