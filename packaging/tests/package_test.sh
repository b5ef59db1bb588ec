#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack and looks into it:
# the programs, the data and module folders, a manual page per program, the
# icon, the desktop entry and the AppStream data are there; no build or
# test file is; the binaries carry no debug information; the control file
# depends on the office's Calc. lintian's report is printed when lintian is
# installed, and any error or warning it finds fails the test.
#
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ts-package-test.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.out" 2>&1 ||
  { cat "$work/cpack.out"; fail "cpack"; }
deb=$work/tallystrand_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work"; fail "no $(basename "$deb")"; }
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$work/files"
has() { grep -qxF -- "$1" "$work/files" || fail "the package holds no $1"; }
echo "Files:"
grep -v '/$' "$work/files" | sed 's/^/  /'

# Every installed program, and a manual page for each one in bin/.
while IFS=$'\t' read -r name built installed; do
  has "./usr/$installed"
  case "$installed" in bin/*) has "./usr/share/man/man1/$name.1.gz" ;; esac
done <"$build/packaging/installed-programs.txt"
modules=$(awk -F'\t' '$1 == "Tallystrand Receiver" { sub(/\/[^\/]*$/, "", $3); print $3 }' \
          "$build/packaging/installed-programs.txt")
[ -n "$modules" ] || fail "no module folder in the list of installed programs"
for f in "$modules/libTallyCond.so" "$modules/libts_toolkit.so" "$modules/Scripts/Monthly.exe" \
         share/tallystrand/Scripts/Monthly.xlt \
         share/tallystrand/Scripts/Monthly.dat share/tallystrand/TallyCond.html \
         share/doc/tallystrand/copyright share/doc/tallystrand/changelog.gz \
         share/doc/tallystrand/examples/sample-handheld.json \
         share/icons/hicolor/48x48/apps/tallystrand-receiver.png \
         share/applications/tallystrand-receiver.desktop \
         share/metainfo/com.brightfold.tallystrand.metainfo.xml; do
  has "./usr/$f"
done
if grep -E '_tests?$|_fuzz$|-bench$|/Testscript\.|CMakeFiles|/stage/|test_data|-tests/|\.(o|a|cmake|cpp|h)$' \
     "$work/files"; then
  fail "build or test files in the package (above)"
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -qE '(^|, )libreoffice-calc( |,|$)' <<<"$depends" || fail "Depends names no libreoffice-calc"
grep -qE 'libc6 ' <<<"$depends" || fail "Depends holds nothing from shlibdeps"

mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
while IFS= read -r -d '' f; do
  if file -b "$f" | grep -q '^ELF'; then
    if readelf -S "$f" | grep -q '\.debug_'; then fail "debug information in ${f#"$work/tree"}"; fi
    if file -b "$f" | grep -q 'not stripped'; then fail "not stripped: ${f#"$work/tree"}"; fi
  fi
done < <(find "$work/tree" -type f -print0)

if command -v lintian >/dev/null; then
  echo "lintian:"
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 || true
  sed 's/^/  /' "$work/lintian.out"
  if grep -q '^[EW]: ' "$work/lintian.out"; then fail "lintian reports errors or warnings"; fi
fi
