#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix and checks what a desktop needs: the program, the
# manual, a valid desktop entry, the icon and the data file type.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/lumo share/doc/lumo/manual/index.html share/applications/lumo.desktop \
         share/icons/hicolor/scalable/apps/lumo.svg share/mime/packages/lumo.xml; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; fail=1; }
done
[ -x "$prefix/bin/lumo" ] || { echo "bin/lumo is not executable"; fail=1; }
[ -e "$prefix/share/doc/lumo/manual/TEMPLATE.html" ] && { echo "the page template was installed"; fail=1; }
desktop-file-validate "$prefix/share/applications/lumo.desktop" || fail=1
xmllint --noout "$prefix/share/mime/packages/lumo.xml" || fail=1
grep -q '^Icon=lumo$' "$prefix/share/applications/lumo.desktop" || { echo "the entry names another icon"; fail=1; }
exit $fail
