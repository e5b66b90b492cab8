#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks what a developer finds there (the run paths,
# the module's exports, pkg-config and find_package, headers that leak no Win32 name), builds
# both examples from a copy of examples/ against that prefix, once with pkg-config and once with
# find_package, and runs each in a platform root of its own.
# Usage: examples_from_installed_tree.sh BUILD_DIR SOURCE_DIR CMAKE CC CXX "EXTRA_FLAGS"
set -euo pipefail
build=$1 source=$2 cmake=$3 cc=$4 cxx=$5 flags=${6:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/quillaret-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for f in lib/libquillaret.so lib/libquillaret_platform.so bin/quillaret-host bin/quillaret-word \
         bin/quillaret-script include/quillaret/quillaret.h include/quillaret/quillaret.hpp \
         include/quillaret/platform/container/OleContainer.h include/quillaret/platform/user/Desktop.h \
         include/quillaret/platform/win/PlatformRoot.h lib/pkgconfig/quillaret.pc \
         lib/cmake/Quillaret/QuillaretConfig.cmake; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done

# Installed binaries find the libraries beside themselves, never in the build folder.
for f in lib/libquillaret.so lib/libquillaret_platform.so bin/quillaret-host bin/quillaret-word \
         bin/quillaret-script; do
  runpath=$(readelf -d "$prefix/$f" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
  [ "$runpath" = '$ORIGIN/../lib' ] || fail "$f has the run path '$runpath'"
done
# The module exports its COM entries (and the two objects its own tests read), nothing else.
exports=$(nm -D --defined-only "$prefix/lib/libquillaret.so" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer g_pLog theApp " ] \
  || fail "the module exports: $exports"
# The platform exports its Win32, COM and host calls, and keeps its copies of the C++ library's
# templates to itself.
platform_exports=$(nm -D --defined-only "$prefix/lib/libquillaret_platform.so" | awk '{print $3}')
for name in CoInitialize CLSIDFromProgID SysAllocString CreateWindowExA quillaret_start \
            quillaret_container_create_control; do
  grep -qx "$name" <<< "$platform_exports" || fail "the platform does not export $name"
done
leaked=$(grep -E '^_Z(NK?|T[ISV]N?|GVZ?N?K?|ZNK?)?(St|9__gnu_cxx)' <<< "$platform_exports" | c++filt | head -3 || true)
[ -z "$leaked" ] || fail "the platform exports the C++ library's code: $leaked"
# The installed programs start from the installed tree.
QUILLARET_ROOT=$work/root-word "$prefix/bin/quillaret-word" /regserver || fail "quillaret-word /regserver"
QUILLARET_ROOT=$work/root-word "$prefix/bin/quillaret-word" /unregserver || fail "quillaret-word /unregserver"
"$prefix/bin/quillaret-host" --help | grep -q "usage: quillaret-host" || fail "quillaret-host --help"
"$prefix/bin/quillaret-script" --help | grep -q "usage: quillaret-script" || fail "quillaret-script --help"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
pkg-config --exists quillaret || fail "pkg-config does not find quillaret"
moduledir=$(pkg-config --variable=moduledir quillaret)
[ -f "$moduledir/libquillaret.so" ] || fail "moduledir '$moduledir' holds no libquillaret.so"

# The hosts' headers declare no Win32 name and define no macro such as interface or DELETE,
# unless QUILLARET_WIN32_NAMES asks for them.
cat > "$work/own_names.c" <<'C'
#include <quillaret/quillaret.h>
typedef long HRESULT;
typedef struct { int x; } VARIANT;
static int interface = 1, DELETE = 2, S_OK = 3;
int CoInitialize(int a) { return a + interface + DELETE + S_OK; }
int main(void) { return QR_SUCCEEDED(QR_S_OK) ? 0 : CoInitialize(0); }
C
cp "$work/own_names.c" "$work/own_names.cpp"
sed -i 's|#include <quillaret/quillaret.h>|#include <quillaret/quillaret.hpp>|' "$work/own_names.cpp"
cat > "$work/win32_names.c" <<'C'
#define QUILLARET_WIN32_NAMES
#include <quillaret/quillaret.h>
int main(void) { HRESULT hr = S_OK; VARIANT v; VariantInit(&v); return FAILED(hr) || v.vt != VT_EMPTY; }
C
# shellcheck disable=SC2046,SC2086
"$cc" -Wall -Werror $flags $(pkg-config --cflags quillaret) -c "$work/own_names.c" -o "$work/own_names.o" \
  || fail "quillaret.h leaks a name into a C host"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 -Wall -Werror $flags $(pkg-config --cflags quillaret) -c "$work/own_names.cpp" \
  -o "$work/own_names_cpp.o" || fail "quillaret.hpp leaks a name into a C++ host"
# shellcheck disable=SC2046,SC2086
"$cc" -Wall -Werror $flags $(pkg-config --cflags quillaret) "$work/win32_names.c" -o "$work/win32_names" \
  $(pkg-config --libs quillaret) -Wl,-rpath,"$prefix/lib" || fail "QUILLARET_WIN32_NAMES"
"$work/win32_names" || fail "the Win32 names do not reach the platform's calls"

# A copy of the examples, so that nothing of the source tree is used but what was installed.
cp -r "$source/examples" "$work/examples"
make -s -C "$work/examples/c" CC="$cc" CFLAGS="-O1 -Wall -Wextra -Werror $flags" LDFLAGS="$flags" \
  || fail "the C example does not build with pkg-config"
make -s -C "$work/examples/cpp" CXX="$cxx" CXXFLAGS="-O1 -Wall -Wextra -Werror $flags" LDFLAGS="$flags" \
  || fail "the C++ example does not build with pkg-config"
"$cmake" -S "$work/examples" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null \
  || fail "find_package(Quillaret) does not find the installed tree"
"$cmake" --build "$work/cmake-build" >/dev/null || fail "the examples do not build with find_package"
# Everything the installed module, programs and examples call from the installed platform library
# is exported by it, and its internals are not.
bash "$source/tests/install/platform_exports.sh" "$prefix/include/quillaret/quillaret.h" \
  "$prefix/lib/libquillaret_platform.so" \
  "$prefix/lib/libquillaret.so" "$prefix/bin/quillaret-host" "$prefix/bin/quillaret-word" \
  "$prefix/bin/quillaret-script" "$work/win32_names" "$work/examples/c/quillaret-example-c" \
  "$work/examples/cpp/quillaret-example-cpp" "$work/cmake-build/quillaret-example-c" \
  "$work/cmake-build/quillaret-example-cpp" >/dev/null || fail "the installed platform's exports"

# Runs an example in a root of its own and checks what it printed.
run() {
  local program=$1 name; name=$(basename "$(dirname "$program")")-$(basename "$program")
  shift
  mkdir -p "$work/root-$name"
  QUILLARET_ROOT=$work/root-$name "$program" > "$work/$name.out" 2> "$work/$name.err" \
    || { cat "$work/$name.out" "$work/$name.err" >&2; fail "$program failed"; }
  for expected in "FontName: 바탕" "3 lines" "line 1: 첫째 줄" "line 2: 둘째 줄" "line 3: third line" \
      "line 1: RTF document" "line 2: second paragraph" "saved through Word" "$@" done; do
    grep -qxF -- "$expected" "$work/$name.out" \
      || { cat "$work/$name.out" >&2; fail "$program did not print '$expected'"; }
  done
  echo "$program: ok"
}
run "$work/examples/c/quillaret-example-c"
run "$work/examples/cpp/quillaret-example-cpp" "event: Focused"
run "$work/cmake-build/quillaret-example-c"
run "$work/cmake-build/quillaret-example-cpp" "event: Focused"
