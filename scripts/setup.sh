#!/usr/bin/env bash
# scripts/setup.sh [main|test]: installs the Debian packages of that purpose that are
# missing, and the report's web packages as locked.
#   main  what the main job needs: the native build, the Windows .gau (mingw-w64) and
#         the WebAssembly build the report's and the live page's panel runs on
#   test  the main job's packages and what the tests add: GoogleTest and Google
#         Benchmark, Wine to run the Windows build, Chromium, Firefox and WebKitGTK
#         for the pages in each browser engine, clang for the fuzzers (the default)
set -euo pipefail
purpose="${1:-test}"
case "$purpose" in main | test) ;; *) echo "setup.sh: purpose must be main or test, not $purpose" >&2; exit 2 ;; esac

# One group a line: the packages of one need, and the need.
main_packages=(
  cmake g++ make pkg-config binutils                         # the native build
  libcairo2-dev libfontconfig-dev libpng-dev fontconfig fonts-liberation  # drawing the panel
  libcli11-dev libtomlplusplus-dev nlohmann-json3-dev        # panelhost's command line, scenarios, report
  g++-mingw-w64-i686-win32 binutils-mingw-w64-i686           # the Windows .gau (Wine is for its tests only)
  clang-14 llvm-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32  # the WebAssembly build (its archiver is llvm-ar-14): the pages' panel
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev python3-pil     # the tests and benchmarks
  wine wine32:i386                                           # the Windows build run under Wine
  chromium firefox-esr webkit2gtk-driver xvfb               # the pages tested in each browser engine (WebKit's on an X server of its own)
  libclang-rt-14-dev                                         # the fuzzers' sanitizers (the symbolizer is llvm-14's)
)
packages=("${main_packages[@]}")
[ "$purpose" = main ] || packages+=("${test_packages[@]}")
# Node.js with npm for the report's charting library, unless the machine has them already.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# wine32 is an i386 package.
fresh_architecture=0
if [ "$purpose" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  fresh_architecture=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} || fresh_architecture)); then
  why="the native build, the Windows .gau and the WebAssembly build"
  [ "$purpose" = main ] || why="$why, and the tests under Wine, in three browser engines and with clang's fuzzers"
  echo "setup ($purpose): installing ${#missing[@]} Debian packages for $why: ${missing[*]}"
  # Another package manager at work (an upgrade, a second apt) is waited for up to 10
  # minutes: by apt itself for dpkg's lock, here for the package lists' lock, which
  # apt-get update does not wait for.
  wait_seconds="${SETUP_LOCK_WAIT_SECONDS:-600}"
  apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$wait_seconds" -qq)
  update() {
    local waited=0 out
    while ! out="$("${apt[@]}" update 2>&1)"; do
      if ! grep -q "Could not get lock" <<<"$out" || [ "$waited" -ge "$wait_seconds" ]; then
        echo "$out" >&2
        return 1
      fi
      [ "$waited" -gt 0 ] || echo "setup ($purpose): another package manager holds apt's lock; waiting for it"
      sleep 5
      waited=$((waited + 5))
    done
    [ -z "$out" ] || echo "$out"
  }
  if ! update || ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
    echo "setup ($purpose): apt-get could not install them (above: its message). If another" \
         "package manager holds its lock, let it finish and run this again." >&2
    exit 1
  fi
fi

# The report's charting library (main), with the browser test's driver (test), as locked.
cd "$(dirname "$0")/.."
if ! cmp -s package-lock.json node_modules/.installed-for-test 2>/dev/null &&
   ! { [ "$purpose" = main ] && cmp -s package-lock.json node_modules/.installed-for-main 2>/dev/null; }; then
  echo "setup ($purpose): installing the web packages of package-lock.json into node_modules/"
  if [ "$purpose" = main ]; then
    npm ci --omit=dev --no-audit --no-fund --loglevel=error
  else
    npm ci --no-audit --no-fund --loglevel=error
  fi
  cp package-lock.json "node_modules/.installed-for-$purpose"
fi
