#!/usr/bin/env bash
# Builds the Debian package (with Debian's hardening flags), checks it with lintian, installs it
# with apt on this machine and runs the installed programs from /usr/bin: both --version, and
# corvatex-audit-cli events on a small audit that the installed simulator and command-line tool
# make. Any failure stops it with a non-zero status: a lintian error, and the lintian tags this
# package once had (no manual page, long description lines, no hardening), count as failures.
# Needs root (or sudo) for apt; not part of ./test.sh.
#
#   scripts/check-package.sh
#   ../shared/tools/fresh-machine.sh scripts/check-package.sh     (on a fresh Debian 12)
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "check-package: FAILED: $*" >&2; exit 1; }
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

scripts/setup.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCORVATEX_DPKG_BUILDFLAGS=ON >/dev/null
rm -f "$build"/corvatex-audit_*.deb
cmake --build "$build" -j"$(nproc)" --target package
shopt -s nullglob
debs=("$build"/corvatex-audit_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one corvatex-audit_*.deb in $build, found ${#debs[@]}"
deb=$(realpath "${debs[0]}")
echo "check-package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q libqt5core5a || fail "Depends was not computed from the binaries"

# Debian's own checker, informational tags included so that the hardening ones show.
lint=$(lintian --display-info --tag-display-limit 0 --fail-on none "$deb" 2>&1) ||
    fail "lintian did not run: $lint"
[ -z "$lint" ] || printf '%s\n' "$lint"
! grep -q '^E: ' <<<"$lint" || fail "lintian reports errors"
for tag in no-manual-page extended-description-line-too-long description-too-long \
    hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro hardening-no-pie \
    no-copyright-file no-changelog; do
    ! grep -q ": $tag" <<<"$lint" || fail "lintian: $tag"
done

# --reinstall: a package of the same version built earlier may be installed already.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install --reinstall -y -qq "$deb" >/dev/null ||
    fail "apt-get install $deb"

for f in /usr/bin/corvatex-audit /usr/bin/corvatex-audit-cli /usr/bin/corvatex-devsim \
    /usr/share/applications/com.quellmark.corvatex_audit.desktop \
    /usr/share/metainfo/com.quellmark.corvatex_audit.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/corvatex-audit.svg \
    /usr/share/man/man1/corvatex-audit.1.gz \
    /usr/share/man/man1/corvatex-audit-cli.1.gz \
    /usr/share/man/man1/corvatex-devsim.1.gz \
    /usr/share/doc/corvatex-audit/copyright \
    /usr/share/doc/corvatex-audit/changelog.gz \
    /usr/share/bash-completion/completions/corvatex-audit-cli \
    /usr/lib/udev/rules.d/99-corvatex-bridge.rules \
    /usr/share/corvatex-audit/translations/audit_it.qm \
    /usr/share/corvatex-audit/translations/qt_es.qm; do
    [ -e "$f" ] || fail "$f is not installed"
done
desktop-file-validate /usr/share/applications/com.quellmark.corvatex_audit.desktop ||
    fail "desktop entry does not validate"
appstreamcli validate --pedantic --no-net \
    /usr/share/metainfo/com.quellmark.corvatex_audit.metainfo.xml || fail "metainfo does not validate"
grep -q '<id>com.quellmark.corvatex_audit</id>' \
    /usr/share/metainfo/com.quellmark.corvatex_audit.metainfo.xml ||
    fail "the component ID is not the desktop entry's lowercase name"

version=$(dpkg-deb -f "$deb" Version)
out=$(cd / && /usr/bin/corvatex-audit-cli --version) || fail "corvatex-audit-cli --version"
[ "$out" = "$version" ] || fail "corvatex-audit-cli --version printed '$out', package is $version"
out=$(cd / && QT_QPA_PLATFORM=offscreen /usr/bin/corvatex-audit --version) ||
    fail "corvatex-audit --version"
[ "$out" = "corvatex-audit $version" ] || fail "corvatex-audit --version printed '$out'"

# A small audit made by the installed programs: a simulated lock of 12 events.
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
mkdir -p "$HOME"
/usr/bin/corvatex-devsim keypad --link "$work/keypad" --events 12 --seed 3 --speed 20 \
    >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^READY ' "$work/sim.out" && break
    kill -0 "$sim_pid" 2>/dev/null || fail "the simulator did not start: $(cat "$work/sim.out")"
    sleep 0.1
done
grep -q '^READY ' "$work/sim.out" || fail "the simulator did not start"
/usr/bin/corvatex-audit-cli download --port "$work/keypad" -o "$work/small.caud" ||
    fail "corvatex-audit-cli download"
/usr/bin/corvatex-audit-cli events --audit-type 0 "$work/small.caud" >"$work/events.csv" ||
    fail "corvatex-audit-cli events"
head -1 "$work/events.csv" | grep -q '^#,Device,Date,Date with DST,User,Event,Event ID' ||
    fail "events header: $(head -1 "$work/events.csv")"
rows=$(($(wc -l <"$work/events.csv") - 1))
[ "$rows" -eq 12 ] || fail "events printed $rows rows, the lock holds 12"
/usr/bin/corvatex-audit-cli events --lang it --audit-type 0 "$work/small.caud" |
    head -1 | grep -q '^#,Dispositivo' || fail "the installed Italian translation was not used"
echo "check-package: OK ($(basename "$deb"): installed, both programs run, $rows events read)"
