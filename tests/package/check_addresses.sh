#!/usr/bin/env bash
# What the package and the desktop are told names no address that can never
# work: the files in dist/, and what the build makes of them (the metainfo,
# the manual pages), and the program itself (its About window names the home
# page) hold no web or mail address on a reserved or local name.
set -euo pipefail
bin=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/package/addresses.sh"
made=$(cd "$bin/.." && pwd)/dist
found=$(reserved_addresses "$root/dist" "$made" "$root/src")
[ -z "$found" ] || { echo "addresses that can never work:"; echo "$found"; exit 1; }
# The scan itself finds them.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '<url>https://merlodisc.vantrel.example/a</url>\nMaintainer: X <me@Example.COM>\nhttp://localhost:8080/\nok: https://www.debian.org/ and a@b.example.org.uk\n' >"$probe/probe.xml"
[ "$(reserved_addresses "$probe" | wc -l)" = 3 ] || { echo "the scan missed reserved addresses:"; reserved_addresses "$probe"; exit 1; }
echo "addresses: ok"
