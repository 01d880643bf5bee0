#!/usr/bin/env bash
# Builds the Debian packages from the build tree and checks them without a
# container: their control data and contents, an installation into a scratch
# root (maintainer scripts run with DPKG_ROOT), an upgrade that keeps the
# operator's settings, a purge, and the installed servers' --check.
#
#   tests/packaging/test_packages.sh BUILD_DIR
set -euo pipefail
# dpkg installs into the scratch root as root only (CI runs as root).
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the scratch-root installation needs root"; exit 77; }
BUILD_DIR=$(cd "${1:?build folder}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/qx_packages.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
check() { # description command...
    local what=$1; shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
has_line() { grep -qxF -- "$2" <<<"$1"; }

cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1 \
    || { cat "$WORK/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
SERVER=$(ls "$WORK"/out/qx-server_*.deb)
DESK=$(ls "$WORK"/out/qx-desk_*.deb)

# --- control data ---
field() { dpkg-deb -f "$1" "$2"; }
check "qx-server is named and versioned" test "$(field "$SERVER" Package)" = qx-server -a -n "$(field "$SERVER" Version)"
check "qx-desk is named" test "$(field "$DESK" Package)" = qx-desk
server_depends=$(field "$SERVER" Depends)
desk_depends=$(field "$DESK" Depends)
for dep in libqt6core6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql postgresql-client libsodium23 libsystemd0; do
    check "qx-server depends on $dep" grep -qw -- "$dep" <<<"$server_depends"
done
for dep in libqt6widgets6 fonts-nanum qt6-qpa-plugins; do
    check "qx-desk depends on $dep" grep -qw -- "$dep" <<<"$desk_depends"
done
control=$(dpkg-deb -I "$SERVER")
dpkg-deb -e "$SERVER" "$WORK/control"
for script in postinst prerm postrm; do
    check "qx-server carries an executable $script" grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script " <<<"$control"
    check "$script is valid sh" sh -n "$WORK/control/$script"
done

# --- contents ---
listing() { dpkg-deb -c "$1" | awk '{print $2 " " $6}'; }
server_files=$(listing "$SERVER")
desk_files=$(listing "$DESK")
for f in usr/bin/qx_middleware usr/bin/qx_web usr/bin/qx_db \
         usr/lib/systemd/system/qx-middleware.service usr/lib/systemd/system/qx-web.service \
         usr/lib/systemd/system/qx-archive.service usr/lib/systemd/system/qx-archive.timer \
         usr/lib/systemd/system/qx-backup.service usr/lib/systemd/system/qx-backup.timer \
         usr/lib/sysusers.d/qx.conf usr/lib/tmpfiles.d/qx.conf \
         usr/share/qx-server/middleware.ini usr/share/qx-server/qx.env usr/share/qx-server/haproxy.cfg \
         usr/share/doc/qx-server/README.md; do
    check "qx-server holds /$f (root-owned)" has_line "$server_files" "root/root ./$f"
done
for f in usr/lib/qx/desk/QX_Shop usr/lib/qx/desk/QX_ADM usr/lib/qx/desk/QXADMUpdater usr/lib/qx/desk/dr.dt \
         usr/bin/qx-desk usr/share/applications/qx-shop.desktop usr/share/applications/qx-adm.desktop \
         usr/share/applications/qx-updater.desktop usr/share/icons/hicolor/scalable/apps/qx-shop.svg \
         usr/share/icons/hicolor/scalable/apps/qx-adm.svg usr/share/icons/hicolor/scalable/apps/qx-updater.svg; do
    check "qx-desk holds /$f (root-owned)" has_line "$desk_files" "root/root ./$f"
done
for pkg in server desk; do
    files=$([ $pkg = server ] && echo "$server_files" || echo "$desk_files")
    for f in usr/share/doc/qx-$pkg/copyright usr/share/doc/qx-$pkg/changelog.gz; do
        check "qx-$pkg holds /$f" has_line "$files" "root/root ./$f"
    done
done
for page in qx_middleware qx_web qx_db; do
    check "qx-server holds the manual page of $page" has_line "$server_files" "root/root ./usr/share/man/man1/$page.1.gz"
done
check "qx-desk holds the manual page of qx-desk" has_line "$desk_files" "root/root ./usr/share/man/man1/qx-desk.1.gz"
if command -v lintian >/dev/null; then
    check "lintian finds no error and no warning" \
        sh -c "lintian --fail-on error,warning --tag-display-limit 0 '$SERVER' '$DESK' >'$WORK/lintian.log' 2>&1 || { cat '$WORK/lintian.log' >&2; exit 1; }"
else
    fail "lintian is not installed (scripts/setup.sh installs it)"
fi
check "no package ships files under /etc (the maintainer script makes them)" \
    test -z "$(printf '%s\n%s\n' "$server_files" "$desk_files" | grep ' \./etc/' || true)"
check "the server programs are stripped" \
    sh -c "dpkg-deb -x '$SERVER' '$WORK/x' && ! file '$WORK/x/usr/bin/qx_middleware' | grep -q 'not stripped'"

# --- installation into a scratch root ---
ROOT=$WORK/root
mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates" "$ROOT/var/log" "$ROOT/etc"
touch "$ROOT/var/lib/dpkg/status"
# dpkg in the scratch root; its output is shown only when it fails.
dpkg_root() {
    dpkg --root="$ROOT" --force-script-chrootless --force-depends --log="$WORK/dpkg.log" "$@" >"$WORK/dpkg.out" 2>&1 \
        || { cat "$WORK/dpkg.out" >&2; return 1; }
}
check "both packages install into the scratch root" dpkg_root -i "$SERVER" "$DESK"
check "dpkg records both as installed" \
    test "$(dpkg-query --admindir="$ROOT/var/lib/dpkg" -W -f='${Status}\n' qx-server qx-desk | grep -c 'install ok installed')" = 2
check "the system user qx exists" grep -q '^qx:' "$ROOT/etc/passwd"
for d in var/lib/qx var/backups/qx; do
    check "/$d is made, owned by qx, closed to others" \
        test "$(stat -c '%a %u' "$ROOT/$d" 2>/dev/null)" = "750 $(awk -F: '$1 == "qx" {print $3}' "$ROOT/etc/passwd")"
done
check "/var/lib/qx/update is the operator's, readable by the servers' group only" \
    test "$(stat -c '%a %u %g' "$ROOT/var/lib/qx/update" 2>/dev/null)" = "750 0 $(awk -F: '$1 == "qx" {print $4}' "$ROOT/etc/passwd")"
INI=$ROOT/etc/qx/middleware.ini
check "middleware.ini is made, readable by its group only" test "$(stat -c %a "$INI" 2>/dev/null)" = 640
key=$(sed -n 's/^session_key=//p' "$INI" 2>/dev/null || true)
check "middleware.ini has its own 256-bit session key" grep -qxE '[0-9a-f]{64}' <<<"$key"
check "qx.env is made" grep -q '^QX_DB_BACKEND=--sqlite' "$ROOT/etc/qx/qx.env"
check "qx.env reads as a shell file too (the maintainer script and the backup unit)" \
    env -i sh -c '. "$1" && test "$QX_WEB_OPTIONS" = "--host 0.0.0.0 --port 9090 --update-dir /var/lib/qx/update"' sh "$ROOT/etc/qx/qx.env"
WANTS=$ROOT/etc/systemd/system
units_enabled() {
    test -L "$WANTS/multi-user.target.wants/qx-middleware.service" && test -L "$WANTS/multi-user.target.wants/qx-web.service" \
        && test -L "$WANTS/timers.target.wants/qx-archive.timer" && test -L "$WANTS/timers.target.wants/qx-backup.timer"
}
check "the services and timers are enabled without a running systemd" units_enabled
echo "listen_note=kept" >>"$INI"
systemctl --root="$ROOT" disable qx-web.service >/dev/null 2>&1 || rm -f "$WANTS/multi-user.target.wants/qx-web.service"
check "a reinstall (upgrade) succeeds" dpkg_root -i "$SERVER"
check "the upgrade keeps a unit the administrator disabled disabled" \
    sh -c "test ! -e '$WANTS/multi-user.target.wants/qx-web.service' && test -L '$WANTS/multi-user.target.wants/qx-middleware.service'"
check "the upgrade keeps the operator's settings and key" \
    sh -c "grep -qx 'listen_note=kept' '$INI' && grep -qx 'session_key=$key' '$INI'"

# --- the installed programs ---
DB=$WORK/central.db
sed "s|^sqlite_path=.*|sqlite_path=$DB|" "$INI" >"$WORK/middleware.ini"
check "an installed server refuses a database without the schema" \
    sh -c "! '$ROOT/usr/bin/qx_middleware' --config '$WORK/middleware.ini' --check 2>'$WORK/check.err' && grep -q 'qx_db create' '$WORK/check.err'"
check "the installed qx_db creates the database" "$ROOT/usr/bin/qx_db" create --sqlite "$DB"
check "the installed qx_middleware --check passes" sh -c "'$ROOT/usr/bin/qx_middleware' --config '$WORK/middleware.ini' --check | grep -q 'database ready'"
check "the installed qx_web --check passes" sh -c "'$ROOT/usr/bin/qx_web' --config '$WORK/middleware.ini' --sqlite '$DB' --check | grep -q 'database ready'"
check "the installed qx_db backs the database up" "$ROOT/usr/bin/qx_db" backup --sqlite "$DB" "$WORK/central.backup"
for program in QX_Shop QX_ADM QXADMUpdater; do
    check "$program finds every library it needs" sh -c "! ldd '$ROOT/usr/lib/qx/desk/$program' | grep -q 'not found'"
done
check "qx-desk refuses an unknown program" sh -c "'$ROOT/usr/bin/qx-desk' rm -rf / 2>/dev/null; test \$? = 2"
check "the units name only installed programs" sh -c \
    "grep -ho '/usr/bin/[a-z_]*' '$ROOT'/usr/lib/systemd/system/qx-*.service | sort -u | while read -r p; do test -x '$ROOT'\$p || exit 1; done"
if command -v systemd-analyze >/dev/null && [ -d /usr/lib/systemd/system ]; then
    # The units are read in the scratch root, next to the host's own units
    # (for the targets they name) and shell (essential on every system); any
    # complaint, even one systemd would ignore, fails.
    verify_units() {
        cp -rn /usr/lib/systemd/system/. "$ROOT/usr/lib/systemd/system/"
        mkdir -p "$ROOT/bin" && cp -L /bin/sh "$ROOT/bin/sh"
        systemd-analyze verify --root="$ROOT" qx-middleware.service qx-web.service qx-archive.service \
            qx-archive.timer qx-backup.service qx-backup.timer >"$WORK/verify.log" 2>&1
        local rc=$?
        cat "$WORK/verify.log" >&2
        [ "$rc" -eq 0 ] && [ ! -s "$WORK/verify.log" ]
    }
    check "systemd accepts the units" verify_units
fi

# --- removal ---
check "purging qx-server succeeds" dpkg_root -P qx-server
check "the purge removes the configuration" test ! -e "$ROOT/etc/qx"
check "the purge removes the units' links" test -z "$(find "$WANTS" -name 'qx-*' 2>/dev/null)"
check "the purge keeps the data folder" test -d "$ROOT/var/lib/qx"
check "the programs are gone" test ! -e "$ROOT/usr/bin/qx_middleware"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
