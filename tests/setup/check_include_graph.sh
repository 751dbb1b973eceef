#!/usr/bin/env bash
# The windows know each other only where app/appforms.cpp puts them together:
# no include circle among the files of main/, movielist/, display/, about/ and
# app/ (a header and its .cpp count as one file); main/ includes no header of
# the other windows' folders; and they take from main/ only the player-control
# interface and the model. Checked first on a made-up tree with a circle, so
# that a check that finds nothing cannot pass.
set -euo pipefail
src=$(cd "$(dirname "$0")/../../src" && pwd)
folders=(main movielist display about app)

# The picture control is a widget, not a window: the main window's cover
# preview is one.
allowed_from_main='^display/imageex\.h$'

# The circles of the graph whose edges ("from to", one a line) are in $1 that
# run through more than one folder, each once. A header and its helpers in
# one folder may lean on each other; the windows' folders may not.
circles() {
  awk '
    { adj[$1] = adj[$1] " " $2; node[$1]; node[$2] }
    END {
      for (s in node) {
        delete seen
        head = 0; tail = 0; queue[tail++] = s
        while (head < tail) {
          n = split(adj[queue[head++]], next_, " ")
          for (i = 1; i <= n; i++)
            if (!(next_[i] in seen)) { seen[next_[i]]; queue[tail++] = next_[i] }
        }
        for (v in seen) reach[s SUBSEP v]
      }
      for (s in node) {
        if (!((s SUBSEP s) in reach)) continue
        members = ""; first = s; split(s, f, "/"); folders = 1
        for (v in node) {
          if (!((s SUBSEP v) in reach && (v SUBSEP s) in reach)) continue
          members = members " " v
          if (v < first) first = v
          split(v, g, "/"); if (g[1] != f[1]) folders = 2
        }
        if (first == s && folders > 1) print "include circle:" members
      }
    }' "$1"
}

# Prints what is wrong with the tree at $1; nothing when all is well.
problems() {
  local root=$1 edges file from header
  edges=$(mktemp)
  for folder in "${folders[@]}"; do
    [[ -d $root/$folder ]] || continue
    while IFS= read -r -d '' file; do
      from=${file#"$root"/}
      while IFS= read -r header; do
        [[ -f $root/$header ]] || continue
        case $header in main/* | movielist/* | display/* | about/* | app/*) ;; *) continue ;; esac
        if [[ $from == main/* && $header =~ ^(movielist|display|about)/ && ! $header =~ $allowed_from_main ]]; then
          echo "$from includes $header: main/ does not include the other windows"
        fi
        if [[ $from =~ ^(movielist|display|about)/ && $header == main/* && $header != main/playercontrol.h \
              && $header != main/model/* ]]; then
          echo "$from includes $header: only the player-control interface and the model come from main/"
        fi
        [[ ${from%.*} == "${header%.*}" ]] || echo "${from%.*} ${header%.*}" >>"$edges"
      done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
  done
  circles "$edges"
  rm -f "$edges"
}

# A made-up tree: the full-screen window includes the main window, which
# includes it back through a header of its own.
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/main" "$fake/display"
printf '#include "display/formfullscreen.h"\n' >"$fake/main/formmain.h"
printf '#include "main/formmain.h"\n' >"$fake/main/formmain.cpp"
printf '#pragma once\n' >"$fake/display/formfullscreen.h"
printf '#include "display/formfullscreen.h"\n#include "main/formmain.h"\n' >"$fake/display/formfullscreen.cpp"
found=$(problems "$fake")
for expected in "include circle" "main/formmain.h includes display/formfullscreen.h" \
                "display/formfullscreen.cpp includes main/formmain.h"; do
  grep -q "$expected" <<<"$found" || { echo "the check misses \"$expected\" in a made-up tree: $found"; exit 1; }
done

found=$(problems "$src")
if [[ -n $found ]]; then
  echo "$found"
  exit 1
fi
echo "include graph of the windows: no circle"
