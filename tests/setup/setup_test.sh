#!/usr/bin/env bash
# setup_test.sh SETUP: runs the setup script SETUP with a PATH of recorders in place of dpkg-query,
# apt-get, sudo and id, and checks what it ran, what it said and how it exited.
set -uo pipefail
SETUP="${1:?setup script}"
WORK="$(mktemp -d)"
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  echo "--- output:" >&2
  cat "$WORK/out" >&2
  echo "--- commands run:" >&2
  cat "$WORK/log" >&2 2>/dev/null
  failures=$((failures + 1))
}

# A bin folder with only what the script needs from the system, so no real sudo or apt-get is
# found. $1: the user id the fake id reports ("" for the real id); $2: with a recording sudo.
make_bin() {
  local uid="$1" with_sudo="$2"
  rm -rf "$WORK/bin"
  mkdir -p "$WORK/bin"
  for tool in bash grep env; do ln -s "$(command -v "$tool")" "$WORK/bin/$tool"; done
  cat >"$WORK/bin/dpkg-query" <<'Q'
#!/bin/bash
# Every package is installed but those named in FAKE_MISSING.
pkg="${!#}"
for m in $FAKE_MISSING; do [ "$m" = "$pkg" ] && exit 1; done
printf 'install ok installed'
Q
  cat >"$WORK/bin/apt-get" <<'A'
#!/bin/bash
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$FAKE_LOG"
A
  if [ -n "$uid" ]; then
    printf '#!/bin/bash\n[ "$1" = -u ] && echo %s\n' "$uid" >"$WORK/bin/id"
  else
    ln -s "$(command -v id)" "$WORK/bin/id"
  fi
  if [ "$with_sudo" = yes ]; then
    cat >"$WORK/bin/sudo" <<'S'
#!/bin/bash
echo "sudo $1" >>"$FAKE_LOG"
exec "$@"
S
  fi
  chmod 755 "$WORK/bin"/*
}

# run_case NAME UID SUDO MISSING: runs the script; leaves its status in $rc.
run_case() {
  case_name="$1"
  make_bin "$2" "$3"
  : >"$WORK/log"
  chmod 666 "$WORK/log"
  env -i PATH="$WORK/bin" FAKE_LOG="$WORK/log" FAKE_MISSING="$4" "$WORK/bin/bash" "$SETUP" \
    >"$WORK/out" 2>&1
  rc=$?
}

expect_installed_through() {
  local prefix="$1"
  [ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
  grep -qx "${prefix}apt-get update -qq (DEBIAN_FRONTEND=)" "$WORK/log" || fail "no apt-get update"
  grep -qx "${prefix}apt-get install -y -qq --no-install-recommends sqlite3 postgresql (DEBIAN_FRONTEND=noninteractive)" \
    "$WORK/log" || fail "no apt-get install of the missing packages"
}

expect_named_command() {
  [ "$rc" -ne 0 ] || fail "exit status 0 without installing"
  [ ! -s "$WORK/log" ] || fail "ran something"
  grep -qx "apt-get update && apt-get install -y --no-install-recommends sqlite3 postgresql" \
    "$WORK/out" || fail "the command to run as root is not named"
  grep -q "sudo: command not found" "$WORK/out" && fail "sudo was called"
}

# Root installs directly.
run_case "root" 0 no "sqlite3 postgresql"
expect_installed_through ""
grep -q '^sudo' "$WORK/log" && fail "root went through sudo"

# A user with sudo installs through it.
run_case "user with sudo" 1000 yes "sqlite3 postgresql"
expect_installed_through ""
[ "$(grep -c '^sudo ' "$WORK/log")" -eq 2 ] || fail "apt-get did not run through sudo twice"

# A user without sudo is told the command and nothing runs.
run_case "user without sudo" 1000 no "sqlite3 postgresql"
expect_named_command

# Nothing missing: nothing runs and nothing is asked for, even without root or sudo.
run_case "nothing missing" 1000 no ""
[ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
[ ! -s "$WORK/log" ] && [ ! -s "$WORK/out" ] || fail "ran or said something"

# A real unprivileged user (nobody), when this runs as root and can switch to it.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
  case_name="nobody without sudo"
  make_bin "" no
  : >"$WORK/log"
  chmod 666 "$WORK/log"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH="$WORK/bin" FAKE_LOG="$WORK/log" FAKE_MISSING="sqlite3 postgresql" \
    "$WORK/bin/bash" "$SETUP" >"$WORK/out" 2>&1
  rc=$?
  expect_named_command
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "setup script: all cases passed"
