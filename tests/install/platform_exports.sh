#!/usr/bin/env bash
# Reads the platform library's symbol tables and checks what it exports: every call that the
# hosts' C header declares, every symbol that one of the given callers (the module, the programs,
# the examples: linked shared objects or executables) leaves undefined and the platform defines,
# and none of the named internals below, which the library must still define.
# Usage: platform_exports.sh HOSTS_HEADER PLATFORM_LIBRARY CALLER...
set -euo pipefail
header=$1 platform=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ $# -gt 0 ] || fail "no caller to check"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillaret-exports-XXXXXX")
trap 'rm -rf "$work"' EXIT

nm -D --defined-only "$platform" | awk '{print $3}' | sort -u > "$work/exported"
# The full symbol table also lists what hidden visibility kept inside (as local symbols).
nm --defined-only "$platform" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u > "$work/defined"
[ -s "$work/exported" ] || fail "$platform exports nothing"
[ "$(wc -l < "$work/defined")" -gt "$(wc -l < "$work/exported")" ] \
  || fail "$platform has no full symbol table (stripped?): its internals cannot be told apart"

# (a) The calls of the hosts' C header (by their Win32 names where the header renames them) and
# what a caller needs from the platform are exported.
perl -0777 -ne 'while (/^QUILLARET_API\s[^;]*?(\w+)\s*\([^;]*?\)\s*(?:QUILLARET_COM\((\w+)\))?\s*;/mg)
                { print +($2 // $1), "\n" }' "$header" | sort -u > "$work/declared"
grep -qx quillaret_start "$work/declared" || fail "no quillaret_start among the calls read from $header"
missing=$(comm -23 "$work/declared" "$work/exported")
[ -z "$missing" ] || fail "$(basename "$header") declares what the platform does not export:
$missing"

for caller in "$@"; do
  [ -e "$caller" ] || fail "$caller does not exist"
  nm -D --undefined-only "$caller" | awk '{print $NF}' | sed 's/@.*//' | sort -u > "$work/needed"
  # The C++ library's own code is left out: the platform keeps its copies of it to itself.
  missing=$(comm -12 "$work/needed" "$work/defined" | comm -23 - "$work/exported" \
            | grep -vE '^_Z(NK?|T[ISV]N?|GVZ?N?K?|ZNK?)?(St|9__gnu_cxx)' | c++filt || true)
  [ -z "$missing" ] || fail "$(basename "$caller") calls what the platform does not export:
$missing"
done

# (b) Internals stay inside: the device-context table, the window system's creation step, the
# registry hive's loading and mending, the RTF reader's charset table, the HTTP session's pump,
# the type library builder and the GUID text parser. Each must still be defined (so that a
# rename does not make this check pass by itself), but none exported.
internals=(
  "platform::gdi::FindDc("
  "platform::gdi::Measure("
  "platform::user::FinishCreate("
  "platform::RegistryHive::Load("
  "platform::RegistryHive::Mend("
  "platform::FoldRegistryName["
  "richedit::CodePageForCharset("
  "platform::inet::HttpSession::Pump("
  "platform::CreateTypeLibFromInfo("
  "platform::GuidFromText("
)
c++filt < "$work/defined" > "$work/defined.names"
c++filt < "$work/exported" > "$work/exported.names"
for name in "${internals[@]}"; do
  grep -qF -- "$name" "$work/defined.names" || fail "the internal $name is not in $platform at all"
  if grep -F -- "$name" "$work/exported.names" > "$work/leak"; then
    fail "$platform exports the internal $(head -1 "$work/leak")"
  fi
done
echo "$(basename "$platform"): $(wc -l < "$work/exported") exported symbols; $# callers' needs met"
