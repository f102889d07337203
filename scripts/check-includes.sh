#!/usr/bin/env bash
# Every include points down the pipeline: a folder may include only the
# folders below it. Prints each include that points the wrong way.
set -uo pipefail
cd "$(dirname "$0")/.."
order=(platform core input processing colour output driver)
status=0
for ((i = 0; i < ${#order[@]}; i++)); do
  folder=${order[i]}
  for ((j = i + 1; j < ${#order[@]}; j++)); do
    above=${order[j]}
    if grep -rn --include='*.h' --include='*.cpp' "#include \"$above/" "$folder"; then status=1; fi
  done
done
# The tools share only the platform and the flic format with qor.
if grep -rn --include='*.h' --include='*.cpp' '#include "' tools |
    grep -v '#include "\(tools\|platform\)/\|#include "output/flic/flic_format.h"'; then
  status=1
fi
exit $status
