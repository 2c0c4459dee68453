#!/bin/sh
# Runs a command in a private D-Bus session with a GNOME Keyring whose login
# keyring is created (password "pw") and unlocked, so Secret Service clients
# work without a desktop or a display. The keyring files go to
# $XDG_DATA_HOME/keyrings, which the test set-up points at a private folder.
set -eu
if [ "$#" -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi
exec dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
