#!/usr/bin/env bash
# package_install_test.sh SOURCE_DIR BUILD_DIR: unpacks the Debian package into a temporary root
# and runs its programs from there, on this system's libraries only.
set -euo pipefail
SRC="$1"
BUILD="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

DEB="$(ls "$BUILD"/provixm_*.deb 2>/dev/null | head -n 1 || true)"
if [ -z "$DEB" ] || [ "$BUILD/tools/dbtool/provixm-db" -nt "$DEB" ]; then
  DEB="$("$SRC/scripts/package" "$BUILD" | tail -n 1)"
fi

WORK="$(mktemp -d)"
SIM=""
cleanup() {
  [ -n "$SIM" ] && kill "$SIM" 2>/dev/null && wait "$SIM" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
dpkg -x "$DEB" "$WORK/root"
BIN="$WORK/root/usr/bin"
for program in provixm-db provixm-run provixm-standsim; do
  [ -x "$BIN/$program" ] || fail "the package holds no $program"
done
for program in "$BIN"/*; do
  if ldd "$program" | grep -q "not found"; then
    fail "$program needs a library that is not installed: $(ldd "$program" | grep "not found")"
  fi
done

mkdir "$WORK/stand"
cd "$WORK/stand"
"$BIN/provixm-db" init ProvixMDB.sqlite
cp -r "$WORK/root/usr/share/provixm/Report" .

# The laboratory archive: a database of its own on the private server scripts/test starts.
URL=""
if [ -n "${PROVIXM_LABARCHIVE_URL:-}" ]; then
  name="provixm_package_$$"
  psql "$PROVIXM_LABARCHIVE_URL" -v ON_ERROR_STOP=1 -qc "CREATE DATABASE $name" ||
    fail "cannot create a database on the laboratory archive server"
  URL="${PROVIXM_LABARCHIVE_URL%/*}/$name"
  "$BIN/provixm-db" server-init "$URL" || fail "provixm-db server-init failed"
  "$BIN/provixm-db" server-init "$URL" >/dev/null || fail "a repeated server-init failed"
elif [ "${PROVIXM_LABARCHIVE_REQUIRED:-0}" = 1 ]; then
  fail "the laboratory archive server is missing: ${PROVIXM_LABARCHIVE_START_ERROR:-PROVIXM_LABARCHIVE_URL is not set}"
else
  echo "no laboratory archive server (PROVIXM_LABARCHIVE_URL): server-init and forward skipped"
fi

"$BIN/provixm-standsim" --seed 3 --time-scale 0.02 --errors "1:0.2,2:-0.4,3:0.3" \
  >standsim.out 2>standsim.log &
SIM=$!
PTY=""
for _ in $(seq 1 100); do
  PTY="$(head -n 1 standsim.out 2>/dev/null || true)"
  [ -n "$PTY" ] && break
  sleep 0.1
done
[ -n "$PTY" ] || fail "the packaged simulator did not start: $(cat standsim.log)"

"$BIN/provixm-run" --port "$PTY" --db ProvixMDB.sqlite --type "Бета-3" --program "Короткая" \
  --places 1,2,3 --answer no --time-scale 0.02 --numbers 0110042,0110043,0110044 --archive \
  --protocol protocol.html --pdf protocol.pdf >run.log 2>&1 ||
  { cat run.log >&2; fail "provixm-run from the package failed"; }
[ -s protocol.pdf ] || fail "no protocol PDF"
[ "$(sqlite3 ProvixMDB.sqlite 'SELECT count(*) FROM TMeasure')" = 1 ] || fail "the test was not archived"

if [ -n "$URL" ]; then
  "$BIN/provixm-db" forward ProvixMDB.sqlite "$URL" || fail "provixm-db forward failed"
  [ "$(psql "$URL" -tAc 'SELECT count(*) FROM "TMeasure"')" = 1 ] || fail "the test did not arrive"
  psql "$PROVIXM_LABARCHIVE_URL" -qc "DROP DATABASE $name WITH (FORCE)" || true
fi
echo "package: installed programs ran"
