#!/usr/bin/env bash
# scripts/setup.sh on a machine where nothing is installed yet, with stand-ins for dpkg,
# apt-get and npm that record what they are asked: each purpose asks for its own
# packages, Node.js and npm only where npm is missing, apt waits for a busy lock, and a
# lock not freed is said plainly.
# Usage: setup_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

mkdir -p "$work/bin" "$work/npm" "$work/installed" "$work/project/scripts"
cp "$source_dir/scripts/setup.sh" "$work/project/scripts/"
cp "$source_dir/package-lock.json" "$work/project/"
log="$work/calls"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/dpkg" <<STUB
#!/bin/sh
echo "dpkg \$*" >>"$log"
STUB
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$*" >>"$log"
if [ -n "\${APT_LOCKED_ONCE:-}" ] && [ ! -e "$work/unlocked" ]; then
  touch "$work/unlocked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [ -n "\${APT_LOCKED:-}" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
case " \$* " in *" install "*" npm "*) cp "$work/npm/npm" "$work/installed/npm" ;; esac
STUB
cat >"$work/npm/npm" <<STUB
#!/bin/sh
echo "npm \$*" >>"$log"
mkdir -p node_modules
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
chmod +x "$work/bin/"* "$work/npm/npm"
# A machine without npm: only the tools the set-up runs, and what apt-get installs.
mkdir -p "$work/tools"
for tool in bash cat cmp cp dirname env grep mkdir rm sleep touch; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done

run() {  # PURPOSE: runs the set-up afresh; its output in $work/out, $work/err
  rm -rf "$work/project/node_modules" "$log" "$work/installed/"*
  touch "$log"
  status=0
  PATH="${SETUP_PATH:-$work/bin:$work/npm:$PATH}" bash "$work/project/scripts/setup.sh" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
}
installed() { grep '^apt-get .* install ' "$log" || true; }

run main
[ "$status" -eq 0 ] || fail "main: exit $status: $(cat "$work/err")"
for p in cmake g++ libcairo2-dev libcli11-dev g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 wasi-libc lld-14 llvm-14; do
  installed | grep -qw -- "$p" || fail "main: $p not installed"
done
for p in wine wine32:i386 chromium firefox-esr webkit2gtk-driver xvfb libgtest-dev libbenchmark-dev; do
  installed | grep -qw -- "$p" && fail "main: $p installed, though only the tests need it"
done
grep -q '^dpkg --add-architecture' "$log" && fail "main: the i386 architecture added"
grep -q -- '-o DPkg::Lock::Timeout=600 .* install' "$log" || fail "main: apt-get does not wait for a busy lock"
grep -q '^npm ci --omit=dev' "$log" || fail "main: npm ci without --omit=dev"
installed | grep -qw -- nodejs && fail "main: Node.js installed, though npm is there"
grep -q '^setup (main): installing [0-9]* Debian packages for the native build, the Windows .gau and the WebAssembly build: cmake' \
  "$work/out" || fail "main: no line saying what it installs and why: $(cat "$work/out")"

run test
[ "$status" -eq 0 ] || fail "test: exit $status: $(cat "$work/err")"
for p in cmake g++-mingw-w64-i686-win32 wine wine32:i386 chromium firefox-esr webkit2gtk-driver xvfb clang-14 wasi-libc libgtest-dev; do
  installed | grep -qw -- "$p" || fail "test: $p not installed"
done
grep -q '^dpkg --add-architecture i386' "$log" || fail "test: the i386 architecture not added"
grep '^npm ci' "$log" | grep -q -- '--omit=dev' && fail "test: npm ci leaves out the browser test's driver"

SETUP_PATH="$work/bin:$work/installed:$work/tools" run main
[ "$status" -eq 0 ] || fail "without npm: exit $status: $(cat "$work/err")"
for p in nodejs npm; do
  installed | grep -qw -- "$p" || fail "without npm: $p not installed"
done
grep -q '^npm ci --omit=dev' "$log" || fail "without npm: the web packages not installed with the npm installed"

SETUP_LOCK_WAIT_SECONDS=10 APT_LOCKED_ONCE=1 run main
[ "$status" -eq 0 ] || fail "locked a moment: exit $status: $(cat "$work/err")"
grep -q "^setup (main): another package manager holds apt's lock; waiting for it$" "$work/out" ||
  fail "locked a moment: no line saying it waits: $(cat "$work/out")"
[ "$(grep -c '^apt-get .* update' "$log")" -eq 2 ] || fail "locked a moment: the lists not updated again"
installed | grep -qw cmake || fail "locked a moment: nothing installed after the wait"
rm -f "$work/unlocked"

SETUP_LOCK_WAIT_SECONDS=0 APT_LOCKED=1 run main
[ "$status" -eq 1 ] || fail "locked: exit $status, not 1"
grep -q 'Could not get lock' "$work/err" || fail "locked: apt's own message not shown"
grep -q '^setup (main): apt-get could not install them .* If another package manager holds its lock, let it finish and run this again.$' \
  "$work/err" || fail "locked: no plain message: $(cat "$work/err")"
grep -q '^npm' "$log" && fail "locked: went on to npm"

run tests
[ "$status" -eq 2 ] || fail "a purpose not known: exit $status, not 2"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "setup: each purpose installs its own packages, Node.js only without npm; a busy lock is waited for, then named"
