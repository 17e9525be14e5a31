#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config binutils
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  libcairo2-dev libfontconfig-dev libpng-dev fontconfig fonts-liberation python3-pil
  libtomlplusplus-dev nlohmann-json3-dev
  chromium
  # The Windows build: the 32-bit mingw cross compiler, and Wine to run what it builds.
  g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386
  # Fuzzers and the sanitizers' runtime for clang, and the symbolizer for their reports.
  clang-14 libclang-rt-14-dev llvm-14
  # The WebAssembly build (wasm32-wasi) with the same clang: the C library, the C++
  # library, the compiler's runtime for the target, and the linker.
  wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 lld-14
)
# Node.js with npm for the report's web packages, unless the machine has them already.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# wine32 is an i386 package.
fresh_architecture=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  fresh_architecture=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} || fresh_architecture)); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The report's charting library and the browser test's driver, as locked.
cd "$(dirname "$0")/.."
if ! cmp -s package-lock.json node_modules/.installed-from-lock 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-from-lock
fi
