#!/usr/bin/env bash
# The Debian package from end to end: built with CPack, unpacked with dpkg -x,
# its programs run from the unpacked tree (an installed prefix of its own), its
# desktop entries and service unit validated, and an installed copy's first
# start without --home keeping its settings in the user's configuration folder.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
scratch=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }

# ---- build and unpack ----
(cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/quillbay_*.deb)
[[ -f "${debs[0]}" ]] || fail "no package in $scratch/out"
deb=${debs[0]}
root="$scratch/root"
dpkg -x "$deb" "$root"

version=$(sed -n 's/^project(quillbay VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

# ---- control fields: the run-time packages, nothing needed only to build ----
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
mapfile -t names < <(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | grep -v '^$')
for want in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libfbclient2 libgumbo1 \
            firebird3.0-server-core qt6-qpa-plugins fonts-dejavu-core; do
  [[ " ${names[*]} " == *" $want "* ]] || fail "Depends lacks $want"
done
for name in "${names[@]}"; do
  case "$name" in
    *-dev|*-dev-tools|cmake|ninja-build|googletest|libgtest*|libgmock*|libbenchmark*|build-essential)
      fail "Depends names a build-only package: $name" ;;
  esac
  # Every name is a real package of this release: the build machine has them all.
  dpkg-query -W "$name" >/dev/null 2>&1 || fail "Depends names $name, which is not a package here"
done

# ---- the files where the platform expects them ----
for f in usr/bin/quillbay usr/bin/quillbay-initdb usr/bin/quillbay-test-shop \
         usr/share/quillbay/language/lookupvalues_el.xml usr/share/doc/quillbay/README.md \
         usr/share/applications/quillbay.desktop etc/xdg/autostart/quillbay.desktop \
         usr/share/icons/hicolor/32x32/apps/quillbay.png usr/share/icons/hicolor/48x48/apps/quillbay.png \
         usr/share/icons/hicolor/scalable/apps/quillbay.svg \
         usr/lib/systemd/system/quillbay.service usr/lib/sysusers.d/quillbay.conf; do
  [[ -f "$root/$f" ]] || fail "the package lacks /$f"
done
if [[ -d "$src/forms/templates" ]]; then
  [[ -d "$root/usr/share/quillbay/forms/templates" ]] || fail "the package lacks the print templates"
fi
[[ $(ls "$root/usr/bin") == $'quillbay\nquillbay-initdb\nquillbay-test-shop' ]] || fail "usr/bin holds: $(ls "$root/usr/bin")"
[[ $(readelf -S "$root/usr/bin/quillbay") == *debug_info* ]] && fail "the executables are not stripped"
[[ $(dpkg-deb -f "$deb" Package Version Architecture) == *"Version: $version"* ]] || fail "the package's version is not $version"
control=$(dpkg-deb -I "$deb")
for script in postinst prerm postrm conffiles; do
  [[ $control == *" $script "* ]] || fail "the package has no $script"
done

# ---- desktop entries ----
desktop-file-validate "$root/usr/share/applications/quillbay.desktop"
desktop-file-validate "$root/etc/xdg/autostart/quillbay.desktop"
grep -qx 'Hidden=true' "$root/etc/xdg/autostart/quillbay.desktop" || fail "the autostart entry is not off by default"
grep -q '^Name\[el\]=' "$root/usr/share/applications/quillbay.desktop" || fail "the desktop entry has no Greek name"

# ---- the service unit ----
unit="$root/usr/lib/systemd/system/quillbay.service"
for line in 'ExecStart=/usr/bin/quillbay --headless --home /var/lib/quillbay' 'User=quillbay' \
            'Restart=on-failure' 'KillSignal=SIGTERM' 'StateDirectory=quillbay' 'WantedBy=multi-user.target'; do
  grep -qxF "$line" "$unit" || fail "the unit lacks: $line"
done
if command -v systemd-analyze >/dev/null 2>&1; then
  # The unit as it is, but naming the unpacked executable (verify wants it to
  # exist); verify reports unknown keys and bad values without failing.
  mkdir -p "$scratch/unit"
  sed "s|/usr/bin/quillbay|$root/usr/bin/quillbay|" "$unit" >"$scratch/unit/quillbay.service"
  report=$(systemd-analyze verify "$scratch/unit/quillbay.service" 2>&1) || fail "systemd-analyze verify: $report"
  [[ -z "$report" ]] || fail "systemd-analyze verify: $report"
fi

# ---- the programs from the unpacked tree ----
[[ $("$root/usr/bin/quillbay" --version) == "quillbay $version" ]] || fail "quillbay --version: $("$root/usr/bin/quillbay" --version)"
mkdir -p "$scratch/db"
"$root/usr/bin/quillbay-initdb" "$scratch/db/main.fdb" --demo >"$scratch/initdb.out"
[[ -s "$scratch/db/main.fdb" ]] || fail "quillbay-initdb made no database"

# ---- an installed copy's first start, without --home ----
export HOME="$scratch/home"
unset XDG_CONFIG_HOME APPDATA
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME"
config="$HOME/.config/quillbay"
status=0
"$root/usr/bin/quillbay" --once >"$scratch/first.out" 2>&1 || status=$?
[[ -f "$config/settings.ini" ]] || { cat "$scratch/first.out" >&2; fail "the first start wrote no $config/settings.ini"; }
grep -q "path=$config/dbs/main.fdb" "$config/settings.ini" || fail "the default database is not in $config"
[[ $(stat -c %a "$config") == 700 ]] || fail "$config is not private: $(stat -c %a "$config")"
[[ -d "$config/personal/$(id -un)" ]] || fail "no personal folder in $config"
[[ $(ls "$root/usr/bin") == $'quillbay\nquillbay-initdb\nquillbay-test-shop' ]] || fail "the installed bin folder changed"
# No database there yet: start-up fails (status 2), no cycle runs, and the summary says why.
[[ $status == 2 ]] || fail "a run without a database ended with status $status, not 2"
grep -q "start-up failed" "$scratch/first.out" || fail "the summary does not say that start-up failed"
grep -q "^imported: 0" "$scratch/first.out" || fail "a run without a database imported something"

# ---- a cycle against the test shop, as the installed copy ----
"$root/usr/bin/quillbay-test-shop" --root "$src/demo/shop" --log "$scratch/requests.log" >"$scratch/shop.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  grep -q "listening on" "$scratch/shop.out" 2>/dev/null && break
  sleep 0.1
done
shop=$(grep -o 'http://127.0.0.1:[0-9]*' "$scratch/shop.out" | head -n 1)
[[ -n "$shop" ]] || fail "the test shop did not start: $(cat "$scratch/shop.out")"
bash "$src/scripts/demo-settings" "$config" "$shop" "$scratch/db/main.fdb"
printf 'docs_time=60\r\n' >>"$config/quillbay.ini"  # for the headless run below
"$root/usr/bin/quillbay" --once >"$scratch/once.out" 2>"$scratch/once.err" || { cat "$scratch/once.out" "$scratch/once.err" >&2; fail "quillbay --once failed"; }
grep -Eq '^imported: [1-9]' "$scratch/once.out" || { cat "$scratch/once.out" >&2; fail "the installed copy imported nothing"; }
ls "$XDG_DATA_HOME/Tarnell systems/Logs/Velmoor/quillbay/"*.log >/dev/null || fail "no disk log under $XDG_DATA_HOME"

# ---- headless: the log lines reach standard error (the journal) ----
"$root/usr/bin/quillbay" --headless >"$scratch/headless.out" 2>"$scratch/headless.err" &
headless=$!
pids+=("$headless")
for _ in $(seq 1 200); do
  grep -q "^orders listed" "$scratch/headless.out" 2>/dev/null && break
  kill -0 "$headless" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$headless" 2>/dev/null || { cat "$scratch/headless.out" "$scratch/headless.err" >&2; fail "quillbay --headless ended by itself"; }
wait "$headless" || { cat "$scratch/headless.out" "$scratch/headless.err" >&2; fail "quillbay --headless ended with status $? after SIGTERM"; }
grep -q '||Είσοδος|2307' "$scratch/headless.err" || { cat "$scratch/headless.err" >&2; fail "the headless log lines are not on standard error"; }
echo "package test: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) passed"
