#!/usr/bin/env bash
# The Debian package as a user gets it: made from a Release build of its own,
# passed by lintian and the AppStream validator, installed by dpkg into an
# empty root (its dependencies being this machine's packages), every file in
# its place, the installed programs' libraries all found, the options file a
# configuration file that keeps its edits, and the installed player playing
# a movie and a Video CD image under an X server.
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/support/desktop.sh"
source "$root/tests/package/addresses.sh"
build=$(cd "$bin/.." && pwd)/package

# Whoever makes a package is its maintainer; here the check is.
export DEBFULLNAME="MerloDisc package check" DEBEMAIL="package-check@merlodisc.test"
maintainer="$DEBFULLNAME <$DEBEMAIL>"
deb=$("$root/scripts/make-package" "$build") || fail "make-package failed"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "merlodisc_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "the package's maintainer is $(dpkg-deb -f "$deb" Maintainer)"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian reports errors"; }

# Dependencies as dpkg-shlibdeps found them, met by what this machine has.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libmpv libQt6Widgets libQt6Svg libQt6DBus libcdio libvcdinfo; do
  grep -q "${lib,,}" <<<"${depends,,}" || fail "the dependencies name no ${lib}: $depends"
done
tree="$work/root"
mkdir -p "$tree/var/lib/dpkg/info" "$tree/var/lib/dpkg/updates"
: >"$tree/var/lib/dpkg/status"
for name in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g; s/:any$//' | sort -u); do
  dpkg-query -s "$name" >>"$tree/var/lib/dpkg/status" 2>/dev/null || continue
  echo >>"$tree/var/lib/dpkg/status"
  : >"$tree/var/lib/dpkg/info/$name.list"
  : >"$tree/var/lib/dpkg/info/$name:amd64.list"
done
install_package() {
  dpkg --root="$tree" --no-triggers -i "$deb" </dev/null >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log"; fail "dpkg could not install the package"; }
}
install_package

# Every file where the desktop and the system look for it.
for f in usr/bin/merlodisc usr/bin/merlodisc-strings usr/bin/merlodisc-discinfo \
         usr/share/applications/merlodisc.desktop usr/share/mime/packages/merlodisc.xml \
         usr/share/icons/hicolor/scalable/apps/merlodisc.svg \
         usr/share/icons/hicolor/scalable/mimetypes/application-x-merlodisc-movielist.svg \
         usr/share/man/man1/merlodisc.1.gz usr/share/man/man1/merlodisc-strings.1.gz \
         usr/share/doc/merlodisc/copyright etc/merlodisc/merlodisc.ini; do
  [ -f "$tree/$f" ] || fail "the package does not install /$f"
done
for size in 16 24 32 48 64 128 256; do
  for icon in apps/merlodisc mimetypes/application-x-merlodisc-movielist; do
    png="$tree/usr/share/icons/hicolor/${size}x${size}/$icon.png"
    [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} picture of $icon"
    [ "$(convert "$png" -format '%k' info:)" -gt 8 ] || fail "the ${size}x${size} picture of $icon is blank"
  done
done
metainfo=$(ls "$tree"/usr/share/metainfo/*.metainfo.xml) || fail "no metainfo"
appstreamcli validate --pedantic --no-net --explain "$metainfo" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "the metainfo does not validate"; }
grep -q '<launchable type="desktop-id">merlodisc.desktop</launchable>' "$metainfo" || fail "the metainfo names no desktop entry"
# What the software centres ask for: a content rating and this release.
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the metainfo has no content rating"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" || fail "the metainfo names no release $version"
# The project has no home page yet: no home page and no screenshot are
# named (the build names them when it is told where they are), and the
# package names no address that can never work but the check's own.
! grep -q '<url\|<screenshot' "$metainfo" || fail "the metainfo names a home page or a screenshot: $(grep '<url\|<image' "$metainfo")"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "the package names the home page $(dpkg-deb -f "$deb" Homepage)"
dpkg-deb -f "$deb" >"$work/control"
found=$(reserved_addresses "$tree/usr/share" "$tree/etc" "$work/control" | grep -vF "$DEBEMAIL" || true)
[ -z "$found" ] || fail "the package names addresses that can never work: $found"
desktop-file-validate "$tree/usr/share/applications/merlodisc.desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=/usr/bin/merlodisc %F' "$tree/usr/share/applications/merlodisc.desktop" || fail "the entry does not start /usr/bin/merlodisc"
for page in merlodisc merlodisc-strings; do
  text=$(MANWIDTH=80 man --warnings -l "$tree/usr/share/man/man1/$page.1.gz" 2>"$work/man.log")
  [ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "the manual page of $page has faults"; }
  grep -q "^NAME" <<<"$text" || fail "the manual page of $page has no NAME"
done

# The libraries of the installed programs, all found.
for program in merlodisc merlodisc-strings merlodisc-discinfo; do
  ldd "$tree/usr/bin/$program" >"$work/ldd.log" 2>&1 || { cat "$work/ldd.log"; fail "ldd failed on $program"; }
  ! grep -q "not found" "$work/ldd.log" || { cat "$work/ldd.log"; fail "$program misses libraries"; }
done

# The options file is configuration: the program's link leads to it, dpkg
# knows it as such, and an edit survives the package's reinstall.
[ "$(readlink "$tree/usr/bin/merlodisc.ini")" = /etc/merlodisc/merlodisc.ini ] \
  || fail "merlodisc.ini beside the program is no link to /etc/merlodisc/merlodisc.ini"
dpkg-query --root="$tree" -W -f='${Conffiles}\n' merlodisc | grep -q ' /etc/merlodisc/merlodisc.ini ' \
  || fail "dpkg does not keep /etc/merlodisc/merlodisc.ini as a configuration file"
sed -i 's/^BreakOnError=0/BreakOnError=1/' "$tree/etc/merlodisc/merlodisc.ini"
install_package
grep -qx 'BreakOnError=1' "$tree/etc/merlodisc/merlodisc.ini" || fail "reinstalling lost the edit of the options file"

# The installed programs run: the strings tool writes its file, and the
# player plays a movie, then a Video CD image through its installed disc
# reader.
# It needs no screen.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tree/usr/bin/merlodisc-strings" "$work/texts.str" >"$work/strings.log" 2>&1 \
  || { cat "$work/strings.log"; fail "the installed merlodisc-strings failed"; }
grep -q '^\[FormMain\]' "$work/texts.str" || fail "the installed merlodisc-strings wrote no window texts"

start_window_manager
start player "$tree/usr/bin/merlodisc" "$media/quadrants.mpg" "$media/vcd/disc.cue"
id=$(window_of "quadrants - [1/3]")
# Playing: the picture shows the movie's colours and goes on changing.
colourful() {
  local colours
  shot first "$id" || { echo "no screenshot"; return 1; }
  colours=$(convert "$work/first.png" -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -gt 4 ] || { echo "$colours colours"; return 1; }
}
moves() {
  local differ
  shot next "$id" || { echo "no screenshot"; return 1; }
  differ=$(compare -metric AE "$work/first.png" "$work/next.png" null: 2>&1 | cut -d' ' -f1)
  [ "${differ:-0}" != 0 ] || { echo "the same picture"; return 1; }
}
wait_for -t 10 colourful
wait_for -t 10 moves
keys_to "$id" v
wait_for_title "AVSEQ01 - [2/3]" 30 || fail "V did not play the disc's first track"
echo "package: ok"
