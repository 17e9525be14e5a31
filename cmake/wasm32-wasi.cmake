# Build for WebAssembly (wasm32-wasi) with Debian's clang 14, wasi-libc and libc++:
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake
# The result runs under Node's WASI (host/wasm/panelhost.mjs).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
# Debian lays out wasi-libc and the wasm32 libc++ under /usr (include/wasm32-wasi,
# lib/wasm32-wasi), where clang's WASI driver finds them from this sysroot.
set(WASI_SYSROOT /usr)
set(CMAKE_C_FLAGS_INIT "--sysroot=${WASI_SYSROOT}")
set(CMAKE_CXX_FLAGS_INIT "--sysroot=${WASI_SYSROOT}")
# A stack of 8 MiB below the data, as a native thread has: one that overflows traps
# instead of writing over the data. lld-14 links.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "--sysroot=${WASI_SYSROOT} -Wl,--stack-first -Wl,-z,stack-size=8388608")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
