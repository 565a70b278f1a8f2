#!/usr/bin/env bash
# The Windows toolchain: an LLVM MinGW-w64 toolchain for x86_64-w64-mingw32 and
# aarch64-w64-mingw32, made from Debian's own packages (clang, lld and llvm of one major version)
# and source packages (llvm-toolchain-N for compiler-rt, libunwind, libc++abi and libc++;
# mingw-w64 for the Windows SDK headers and the C runtime, on the universal CRT).
#
#   llvm_mingw.sh dir CACHE     prints the toolchain's folder under CACHE (made or not)
#   llvm_mingw.sh build CACHE   makes that folder unless it is complete, then prints it
#
# The folder is named after the source versions and this script's own hash, so a new Debian
# version or a change here makes a new toolchain and an unchanged one is reused. It is made
# under a temporary name and renamed when complete; its compiler wrappers find the folder from
# their own path, so it can move. Needs clang-N, lld-N, llvm-N, ninja-build, cmake, make and
# dpkg-dev, and a deb-src entry for apt-get source. Progress and timings go to standard error.
set -euo pipefail

llvm_major=16
llvm_bin="/usr/lib/llvm-$llvm_major/bin"
arches=(x86_64 aarch64)

fail() {
  echo "llvm_mingw.sh: $*" >&2
  exit 1
}

mode="${1:-}"
cache="${2:-}"
[ -n "$cache" ] && { [ "$mode" = dir ] || [ "$mode" = build ]; } ||
  fail "usage: llvm_mingw.sh dir|build CACHE"

# The versions the toolchain is made from: the installed compiler's source package, and the
# candidate of mingw-w64 (no binary of it needs to be installed).
installed_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || fail "Debian package $1 is not installed"
}
llvm_version="$(installed_version "clang-$llvm_major")"
mingw_version="$(apt-cache policy mingw-w64-common 2>/dev/null | awk '/Candidate:/ { print $2 }')"
[ -n "$mingw_version" ] && [ "$mingw_version" != "(none)" ] ||
  fail "apt-cache knows no mingw-w64 (run apt-get update)"
script_hash="$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)"
# No epoch in a folder name.
name="llvm-${llvm_version#*:}-mingw-w64-${mingw_version#*:}-$script_hash"
toolchain="$cache/$name"

if [ "$mode" = dir ] || [ -f "$toolchain/.complete" ]; then
  echo "$toolchain"
  exit 0
fi

for tool in clang clang++ lld llvm-ar llvm-ranlib llvm-dlltool; do
  [ -x "$llvm_bin/$tool" ] || fail "$llvm_bin/$tool is missing (Debian clang-$llvm_major, lld-$llvm_major, llvm-$llvm_major)"
done
for tool in ninja cmake make dpkg-source; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

jobs="$(nproc 2>/dev/null || echo 4)"
work="$cache/$name.work"
stage="$cache/$name.stage"
rm -rf "$work" "$stage"
mkdir -p "$work/src" "$work/logs" "$stage/bin"
log_dir="$work/logs"

# step NAME COMMAND...: runs the command with its output in a log of its own, and prints its time;
# on a failure, the end of that log.
step() {
  local step_name="$1" start="$SECONDS" log
  shift
  log="$log_dir/$(echo "$step_name" | tr -c 'A-Za-z0-9_.-' '_').log"
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "step '$step_name' failed (whole log: $log)"
  fi
  printf '  %-44s %4d s\n' "$step_name" "$((SECONDS - start))" >&2
}

echo "Making the Windows toolchain $toolchain" >&2
cd "$work/src"
step "apt-get source" apt-get source -qq --download-only \
  "llvm-toolchain-$llvm_major=$llvm_version" "mingw-w64=$mingw_version"

mingw_tarball="$(ls mingw-w64_*.orig.tar.* | grep -v '\.asc$')"
llvm_tarball="$(ls "llvm-toolchain-${llvm_major}"_*.orig.tar.* | grep -v '\.asc$')"
step "unpack mingw-w64" tar xf "$mingw_tarball"
mingw_src="$(find "$work/src" -maxdepth 1 -type d -name 'mingw-w64-*' | head -n 1)"
# Only the parts of LLVM's tree that the runtimes build reads (about a third of it).
llvm_top="${llvm_tarball%.orig.tar.*}"
step "unpack llvm-toolchain-$llvm_major (runtimes only)" tar xf "$llvm_tarball" \
  "$llvm_top/cmake" "$llvm_top/runtimes" "$llvm_top/libcxx" "$llvm_top/libcxxabi" \
  "$llvm_top/libunwind" "$llvm_top/compiler-rt" "$llvm_top/llvm/cmake" "$llvm_top/llvm/utils"
llvm_src="$work/src/$llvm_top"
[ -d "$mingw_src/mingw-w64-crt" ] && [ -d "$llvm_src/runtimes" ] || fail "unexpected source layout"

# Compiler wrappers in the usual form of LLVM MinGW toolchains; each finds the toolchain from its
# own path.
resource="lib/clang/$llvm_major"
mkdir -p "$stage/$resource"
cp -a "$llvm_bin/../$resource/include" "$stage/$resource/"
for arch in "${arches[@]}"; do
  triple="$arch-w64-mingw32"
  for cc in clang clang++; do
    cat >"$stage/bin/$triple-$cc" <<EOF
#!/bin/sh
root="\$(cd "\$(dirname "\$0")/.." && pwd)"
exec $llvm_bin/$cc --target=$triple --sysroot="\$root" -resource-dir="\$root/$resource" \\
  -rtlib=compiler-rt -unwindlib=libunwind -stdlib=libc++ -fuse-ld=lld -Qunused-arguments "\$@"
EOF
  done
  case "$arch" in
    x86_64) machine=i386:x86-64 ;;
    aarch64) machine=arm64 ;;
  esac
  printf '#!/bin/sh\nexec %s/llvm-dlltool -m %s "$@"\n' "$llvm_bin" "$machine" >"$stage/bin/$triple-dlltool"
  printf '#!/bin/sh\nexec %s/llvm-windres --target=%s "$@"\n' "$llvm_bin" "$triple" >"$stage/bin/$triple-windres"
  for tool in ar ranlib nm strip objdump readobj; do
    ln -sf "$llvm_bin/llvm-$tool" "$stage/bin/$triple-$tool"
  done
done
chmod +x "$stage"/bin/*

# In folder DIR: configure (with ARGUMENTS), make and make install.
configure_install() {
  local dir="$1" configure="$2"
  shift 2
  mkdir -p "$dir"
  (cd "$dir" && "$configure" "$@" && make -j"$jobs" && make install)
}

# CMake and Ninja: cmake_install SOURCE BUILD ARGUMENTS...
cmake_install() {
  local source="$1" dir="$2"
  shift 2
  cmake -S "$source" -B "$dir" "$@" && ninja -C "$dir" -j"$jobs" install
}

build_arch() {
  local arch="$1" triple="$1-w64-mingw32" b="$work/build-$1" crt_arches
  local cc="$stage/bin/$triple-clang" cxx="$stage/bin/$triple-clang++"
  case "$arch" in
    x86_64) crt_arches=(--disable-lib32 --enable-lib64 --disable-libarm64) ;;
    aarch64) crt_arches=(--disable-lib32 --disable-lib64 --enable-libarm64) ;;
  esac
  # Windows 10 as the default target (spellcheck.h declares the spelling service only from
  # Windows 8), and the universal CRT.
  step "$arch: mingw-w64 headers" configure_install "$b/headers" \
    "$mingw_src/mingw-w64-headers/configure" --host="$triple" --prefix="$stage/$triple" \
    --enable-idl --with-default-win32-winnt=0x0A00 --with-default-msvcrt=ucrt
  step "$arch: mingw-w64 C runtime" configure_install "$b/crt" \
    "$mingw_src/mingw-w64-crt/configure" --host="$triple" --prefix="$stage/$triple" \
    "${crt_arches[@]}" --with-default-msvcrt=ucrt CC="$cc" CXX="$cxx" \
    AR="$llvm_bin/llvm-ar" RANLIB="$llvm_bin/llvm-ranlib" DLLTOOL="$stage/bin/$triple-dlltool"
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows
    "-DCMAKE_SYSTEM_PROCESSOR=$arch" "-DCMAKE_C_COMPILER=$cc" "-DCMAKE_CXX_COMPILER=$cxx"
    "-DCMAKE_C_COMPILER_TARGET=$arch-w64-windows-gnu" "-DCMAKE_CXX_COMPILER_TARGET=$arch-w64-windows-gnu"
    -DCMAKE_C_COMPILER_WORKS=1 -DCMAKE_CXX_COMPILER_WORKS=1
    "-DCMAKE_AR=$llvm_bin/llvm-ar" "-DCMAKE_RANLIB=$llvm_bin/llvm-ranlib"
    "-DCMAKE_FIND_ROOT_PATH=$stage/$triple" -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY)
  step "$arch: compiler-rt builtins" cmake_install "$llvm_src/compiler-rt/lib/builtins" \
    "$b/builtins" "${common[@]}" "-DCMAKE_INSTALL_PREFIX=$stage/$resource" \
    -DCOMPILER_RT_DEFAULT_TARGET_ONLY=ON -DCOMPILER_RT_USE_BUILTINS_LIBRARY=ON \
    -DCOMPILER_RT_BUILD_BUILTINS=ON -DLLVM_CONFIG_PATH=
  # Static libraries only: they are linked into each module file.
  step "$arch: libunwind, libc++abi, libc++" cmake_install "$llvm_src/runtimes" "$b/runtimes" \
    "${common[@]}" "-DCMAKE_INSTALL_PREFIX=$stage/$triple" "-DLLVM_PATH=$llvm_src/llvm" \
    "-DLLVM_ENABLE_RUNTIMES=libunwind;libcxxabi;libcxx" \
    -DLIBUNWIND_USE_COMPILER_RT=ON -DLIBUNWIND_ENABLE_SHARED=OFF -DLIBUNWIND_INCLUDE_TESTS=OFF \
    -DLIBCXXABI_USE_COMPILER_RT=ON -DLIBCXXABI_USE_LLVM_UNWINDER=ON -DLIBCXXABI_ENABLE_SHARED=OFF \
    -DLIBCXXABI_LIBDIR_SUFFIX= -DLIBCXXABI_INCLUDE_TESTS=OFF \
    -DLIBCXX_USE_COMPILER_RT=ON -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXX_ENABLE_STATIC_ABI_LIBRARY=ON \
    -DLIBCXX_CXX_ABI=libcxxabi -DLIBCXX_LIBDIR_SUFFIX= -DLIBCXX_INCLUDE_TESTS=OFF \
    -DLIBCXX_INCLUDE_BENCHMARKS=OFF -DLIBCXX_ENABLE_ABI_LINKER_SCRIPT=OFF
}

for arch in "${arches[@]}"; do
  build_arch "$arch"
done

printf 'llvm-toolchain-%s %s\nmingw-w64 %s\n' "$llvm_major" "$llvm_version" "$mingw_version" \
  >"$stage/VERSIONS"
touch "$stage/.complete"
rm -rf "$toolchain"
mv "$stage" "$toolchain"
echo "  toolchain $(du -sh "$toolchain" | cut -f1), work space $(du -sh "$work" | cut -f1)" >&2
rm -rf "$work"
echo "$toolchain"
