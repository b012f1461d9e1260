#!/usr/bin/env bash
# A machine that already runs Firebird on 3050 under another SYSDBA password, as a
# developer's or a reseller's does: the demo's database is made and read on the tests' own
# server, and the machine's server is left running, its password unchanged.
E2E_BUILD=${1:?linux build folder}
. "$(dirname "$0")/e2e-lib.sh"

machine_state="$E2E_BUILD/e2e/beside_machine_firebird/machine"
machine_root=/tmp/vuzure-firebird-machine-$$
machine_password="machine-$RANDOM$RANDOM"
machine() {
  VUZURE_TEST_FB_ROOT=$machine_root VUZURE_TEST_FB_PORT=3050 \
    VUZURE_TEST_FB_PASSWORD=$machine_password "$E2E_ROOT/tests/lib/firebird-server" "$@"
}
started_machine=
cleanup() {
  demo_teardown
  if [ -n "$started_machine" ]; then
    machine stop "$machine_state" >/dev/null || true
    rm -rf "$machine_root"
  fi
}
trap cleanup EXIT

# A server already on 3050 (whatever its password) plays the machine's own; otherwise one of
# ours stands in for it there.
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  machine start "$machine_state" || fail "the stand-in for the machine's server did not start"
  started_machine=yes
fi

demo_setup "$E2E_BUILD/e2e/beside_machine_firebird/work" "$E2E_BUILD"
[ "${DEMO_FB_SERVER%/*}" = 127.0.0.1 ] || fail "the test server is not on the loopback: $DEMO_FB_SERVER"
[ "${DEMO_FB_SERVER#*/}" != 3050 ] || fail "the tests took the machine's port 3050"
expect_eq "$(demo_db_tag)" BASE/0001 "the tag of the demo database, read through the test server"

(exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null || fail "the machine's server on 3050 was stopped"
if [ -n "$started_machine" ]; then
  out=$(echo "quit;" | isql-fb -q -user SYSDBA -password "$machine_password" \
    "127.0.0.1/3050:$DEMO_DB_DIR/no-such-database.fdb" 2>&1) || true
  ! grep -q "user name and password" <<<"$out" || fail "the machine's SYSDBA password was changed"
fi
echo "PASSED"
