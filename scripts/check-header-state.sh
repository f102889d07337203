#!/usr/bin/env bash
# The stages hand each other what they work on: no header of input/,
# processing/, colour/ or output/ declares a mutable variable (an `extern`,
# `inline` or namespace-scope `static` variable that is not const). Prints
# each one that is not in the list of those still there below, and fails.
# Usage: check-header-state.sh [source tree] (default: this one)
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
# Still shared, each with its reason in the note of the work that left it.
allowed=(
  Palette
)
status=0
while IFS= read -r hit; do
  name=$(sed -E 's/.*[[:space:]&*]([A-Za-z_][A-Za-z_0-9]*)[[:space:]]*(\[[^]]*\])?[[:space:]]*(=[^;]*|\{[^}]*\})?;.*/\1/' <<<"${hit#*:*:}")
  keep=0
  for entry in "${allowed[@]}"; do [ "$entry" = "$name" ] && keep=1; done
  if [ $keep = 0 ]; then
    echo "$hit"
    status=1
  fi
done < <(grep -rnE --include='*.h' '^[[:space:]]*(extern|inline|static)[[:space:]]' input processing colour output |
  grep -vE '\b(const|constexpr|consteval|constinit const)\b|extern "C"|\(')
exit $status
