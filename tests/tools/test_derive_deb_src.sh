#!/usr/bin/env bash
# tools/derive-deb-src against apt folders as Debian 12 machines have them:
# deb822 and one-line entries, security and updates suites, signing options,
# switched-off entries, third-party archives of other suites, and none at all.
set -uo pipefail
tool=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check NAME EXPECTED_EXIT  (expects $apt and, for exit 0, $work/want.*)
check() {
  local name=$1 want_exit=$2 out="$work/out" got_exit=0 before=$failures
  rm -rf "$out"; mkdir -p "$out"
  "$tool" "$apt" bookworm "$out" || got_exit=$?
  if [ "$got_exit" != "$want_exit" ]; then
    echo "FAIL $name: exit $got_exit, expected $want_exit"; failures=$((failures + 1)); return
  fi
  for ext in sources list; do
    if [ -f "$work/want.$ext" ]; then
      if ! diff -u "$work/want.$ext" "$out/deb-src.$ext"; then
        echo "FAIL $name: deb-src.$ext differs"; failures=$((failures + 1))
      fi
    elif [ -f "$out/deb-src.$ext" ]; then
      echo "FAIL $name: unexpected deb-src.$ext:"; cat "$out/deb-src.$ext"; failures=$((failures + 1))
    fi
  done
  if [ "$failures" = "$before" ]; then echo "ok   $name"; fi
}

fresh() { apt="$work/apt-$1"; mkdir -p "$apt/sources.list.d"; rm -f "$work"/want.*; }

# A deb822 machine: the release with updates, security with a signing key,
# a switched-off entry, a source-only entry and a third-party archive.
fresh deb822
cat > "$apt/sources.list.d/debian.sources" <<'X'
Types: deb
URIs: http://archive.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

# security fixes
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://archive.example/debian
Suites: bookworm-backports
Components: main
Enabled: no

Types: deb-src
URIs: http://archive.example/debian
Suites: trixie
Components: main
X
cat > "$apt/sources.list.d/vendor.sources" <<'X'
Types: deb
URIs: http://vendor.example/apt
Suites: nodistro
Components: main
X
cat > "$work/want.sources" <<'X'
Types: deb-src
URIs: http://archive.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
X
check "deb822 entries of this release only" 0

# A one-line machine: options in brackets, comments, another release and a
# third-party suite; the project's own earlier output is never read back.
fresh oneline
cat > "$apt/sources.list" <<'X'
# deb http://archive.example/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://archive.example/debian bookworm main non-free-firmware
deb http://security.example/debian-security bookworm-security main
deb http://archive.example/debian bullseye main
deb-src http://archive.example/debian trixie main
X
echo "deb http://vendor.example/apt nodistro main" > "$apt/sources.list.d/vendor.list"
echo "deb-src http://stale.example/debian bookworm main" > "$apt/sources.list.d/quorvel-deb-src.list"
cat > "$work/want.list" <<'X'
deb-src [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://archive.example/debian bookworm main non-free-firmware
deb-src http://security.example/debian-security bookworm-security main
X
check "one-line entries of this release only" 0

# A release named as the prefix of another's suite is not this release.
fresh prefix
printf 'Types: deb\nURIs: http://archive.example/debian\nSuites: bookwormish\nComponents: main\n' \
  > "$apt/sources.list.d/debian.sources"
echo "deb http://archive.example/debian bookwormish main" > "$apt/sources.list"
check "a suite that only starts with the release's name" 1

fresh empty
check "no entries at all" 1

exit $((failures > 0))
