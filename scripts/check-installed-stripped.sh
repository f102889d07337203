#!/usr/bin/env bash
# Runs the install command of `make install` for a build directory into a
# scratch prefix and checks that the installed programs carry no debug
# sections or symbol table and that the manual lands where the help says.
# Usage: check-installed-stripped.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
unset DESTDIR  # the check looks under the prefix itself

# The recipe as the Makefile has it, without building: only its install line runs.
install_line=$(make -n install BUILD="$build" PREFIX="$prefix" | grep '^cmake --install ')
if [ -z "$install_line" ]; then
  echo "make install has no cmake --install line" >&2
  exit 1
fi
eval "$install_line" >/dev/null

status=0
for program in qor temposet animstat; do
  file="$prefix/bin/$program"
  if [ ! -x "$file" ]; then
    echo "$program: not installed" >&2
    status=1
    continue
  fi
  sections=$(readelf -S --wide "$file" | grep -oE ' \.(debug_[a-z_]+|symtab)\b' | sort -u | tr -d ' ' | tr '\n' ' ' || true)
  if [ -n "$sections" ]; then
    echo "$program: installed with $sections" >&2
    status=1
  fi
done
# The help's last page names this place for the manual.
if [ ! -f "$prefix/share/doc/qor/QOR.DOC" ]; then
  echo "QOR.DOC: not installed as share/doc/qor/QOR.DOC" >&2
  status=1
fi
[ $status -eq 0 ] && echo "qor, temposet and animstat are installed stripped, and the manual in share/doc/qor"
exit $status
