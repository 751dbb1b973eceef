# Sourced first by the desktop checks that talk over D-Bus: runs the check
# again inside a session bus of its own, which ends with it.
if [ "${MERLO_PRIVATE_BUS:-}" != 1 ]; then
  export MERLO_PRIVATE_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi
