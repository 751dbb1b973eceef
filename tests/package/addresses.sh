# Sourced by the package checks. reserved_addresses PATH...: prints, as
# FILE:LINE: ADDRESS, every web or mail address in the files under PATH
# whose host can never be reached: the names kept for examples and tests
# (example.com, .example, .test, .invalid, .localhost, RFC 2606 and 6761)
# and the local ones (localhost, .local). Prints nothing when there are none.
reserved_addresses() {
  local LC_ALL=C
  grep -rIHnoE '([a-zA-Z][a-zA-Z0-9+.-]*://[^][ <>"'"'"'()/?#]+|[a-zA-Z0-9._%+-]+@[a-zA-Z0-9-]+(\.[a-zA-Z0-9-]+)+)' "$@" 2>/dev/null |
    while IFS= read -r hit; do
      local address=${hit#*:*:} host
      host=${address#*://}
      host=${host##*@}
      host=${host%%:*}
      host=${host%.}
      host=${host,,}
      case "$host" in
        localhost | *.localhost | *.local | *.example | *.test | *.invalid | example | test | invalid | \
        example.com | *.example.com | example.net | *.example.net | example.org | *.example.org)
          echo "$hit" ;;
      esac
    done
}
