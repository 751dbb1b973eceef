#!/usr/bin/env bash
# The build's packages all come from scripts/install-deps, and the check that
# says so fails, naming the package, when the list lacks one the build uses.
set -euo pipefail
build=$(cd "$1/.." && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/check-deps" "$build"
mapfile -t without < <("$root/scripts/install-deps" --list | grep -vx libqt6opengl6-dev)
if out=$("$root/scripts/check-deps" "$build" "${without[@]}" 2>&1); then
  echo "the check passed on a list without libqt6opengl6-dev"; exit 1
fi
grep -q "package libqt6opengl6-dev" <<<"$out" || { echo "the failure does not name the package: $out"; exit 1; }
echo "dependency check: ok"
