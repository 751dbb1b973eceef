#!/usr/bin/env bash
# The tree is built in layers, and a file includes only from its own layer or
# below:
#   platform  <  model, widgets, strings  <  disc  <  playback/mci, playback/video
#   <  playback/mpv  <  playback  <  desktop  <  main, movielist, display, about
#   <  app  <  tools
# Every folder of src/ has its place (a new folder needs one here). The
# windows know each other only where app/ puts them together: no window's
# folder includes another's. No include circle runs through two folders (a
# header and its .cpp count as one file). The main window is made and wired
# in main/ and app/ only. Checked first on made-up trees that break each rule,
# so that a check that finds nothing cannot pass.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../src" && pwd)
bench=$(cd "$here/../../bench" && pwd)

# The layer of a folder of src/, by its path; nothing for a folder without one.
layer() {
  case $1 in
    platform) echo 0 ;;
    model | widgets | strings | strings/*) echo 1 ;;
    disc) echo 2 ;;
    playback/mci | playback/video) echo 3 ;;
    playback/mpv) echo 4 ;;
    playback) echo 5 ;;
    desktop) echo 6 ;;
    main | movielist | display | about) echo 7 ;;
    app | app/*) echo 8 ;;
    tools) echo 9 ;;
    *) ;;
  esac
}
is_window() { [[ $1 == main || $1 == movielist || $1 == display || $1 == about ]]; }

# The circles of the graph whose edges ("from to", one a line) are in $1 that
# run through more than one folder, each once. A header and its helpers in
# one folder may lean on each other; folders may not.
circles() {
  awk '
    function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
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
        members = ""; first = s; folders = 1
        for (v in node) {
          if (!((s SUBSEP v) in reach && (v SUBSEP s) in reach)) continue
          members = members " " v
          if (v < first) first = v
          if (folder(v) != folder(s)) folders = 2
        }
        if (first == s && folders > 1) print "include circle:" members
      }
    }' "$1"
}

# The project's own headers that a file includes, one a line.
includes_of() {
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

# Prints what is wrong with the tree at $1 (and the benchmarks at $2);
# nothing when all is well.
problems() {
  local root=$1 benches=$2 edges file from from_dir header to_dir from_layer to_layer
  edges=$(mktemp)
  while IFS= read -r -d '' dir; do
    dir=${dir#"$root"/}
    [[ -n $(find "$root/$dir" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print -quit) ]] || continue
    [[ -n $(layer "$dir") ]] || echo "$dir/ has no layer"
  done < <(find "$root" -mindepth 1 -type d -print0)
  while IFS= read -r -d '' file; do
    from=${file#"$root"/}
    from_dir=${from%/*}
    from_layer=$(layer "$from_dir")
    [[ -n $from_layer ]] || continue
    while IFS= read -r header; do
      [[ -f $root/$header ]] || continue
      to_dir=${header%/*}
      to_layer=$(layer "$to_dir")
      [[ -n $to_layer ]] || continue
      if ((to_layer > from_layer)); then
        echo "$from includes $header: $from_dir/ is below $to_dir/"
      elif is_window "$from_dir" && is_window "$to_dir" && [[ $from_dir != "$to_dir" ]]; then
        echo "$from includes $header: one window's folder does not include another's"
      fi
      if [[ $header == main/formmain.h && $from_dir != main && $from_dir != app ]]; then
        echo "$from includes $header: the main window is reached through the player only"
      fi
      [[ ${from%.*} == "${header%.*}" ]] || echo "${from%.*} ${header%.*}" >>"$edges"
    done < <(includes_of "$file")
  done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
  if [[ -d $benches ]]; then
    while IFS= read -r -d '' file; do
      if includes_of "$file" | grep -qx 'main/formmain.h'; then
        echo "${file##*/} includes main/formmain.h: the main window is reached through the player only"
      fi
    done < <(find "$benches" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
  fi
  circles "$edges"
  rm -f "$edges"
}

# Made-up trees, one a rule.
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
make_file() { mkdir -p "$(dirname "$fake/$1")"; printf '%s\n' "${@:2}" >"$fake/$1"; }
# The full-screen window includes the main window, which includes it back.
make_file src/main/formmain.h '#include "display/formfullscreen.h"'
make_file src/main/formmain.cpp '#include "main/formmain.h"'
make_file src/display/formfullscreen.h '#pragma once'
make_file src/display/formfullscreen.cpp '#include "display/formfullscreen.h"' '#include "main/formmain.h"'
# The platform leans on the model above it; the model leans back.
make_file src/platform/forwardedlaunch.cpp '#include "model/moviepaths.h"'
make_file src/platform/forwardedlaunch.h '#pragma once'
make_file src/model/moviepaths.h '#pragma once' '#include "platform/forwardedlaunch.h"'
# The command layer includes the engine above it.
make_file src/playback/mci/mcidispatch.cpp '#include "playback/mpv/mpvdevice.h"'
make_file src/playback/mpv/mpvdevice.h '#pragma once'
# A folder that no layer names.
make_file src/misc/helper.h '#pragma once'
# A benchmark that reaches into the main window.
make_file bench/bench_fields.cpp '#include "main/formmain.h"'
found=$(problems "$fake/src" "$fake/bench")
for expected in "include circle" \
                "main/formmain.h includes display/formfullscreen.h: one window's folder" \
                "display/formfullscreen.cpp includes main/formmain.h: the main window is reached through the player only" \
                "platform/forwardedlaunch.cpp includes model/moviepaths.h: platform/ is below model/" \
                "playback/mci/mcidispatch.cpp includes playback/mpv/mpvdevice.h: playback/mci/ is below playback/mpv/" \
                "misc/ has no layer" \
                "bench_fields.cpp includes main/formmain.h"; do
  grep -qF "$expected" <<<"$found" || { echo "the check misses \"$expected\" in a made-up tree: $found"; exit 1; }
done

found=$(problems "$src" "$bench")
if [[ -n $found ]]; then
  echo "$found"
  exit 1
fi
echo "include graph: every file includes from its own layer or below, no circle"
