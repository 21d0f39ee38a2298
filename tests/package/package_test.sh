#!/usr/bin/env bash
# The Debian package from end to end: built with CPack, checked by lintian,
# unpacked with dpkg -x, its programs run from the unpacked tree (an installed
# prefix of its own), its desktop entries and hardened service unit validated,
# and an installed copy's first start without --home keeping its settings in
# the user's configuration folder. As root it is also installed for real: the
# service's own command line runs as the service user against a demo database,
# then the package is upgraded, removed and purged, leaving nothing behind.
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
source "$src/tests/support/test_shop.sh"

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
for want in libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libfbclient2 libgumbo1 \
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
for f in usr/bin/quillbay usr/bin/quillbay-initdb usr/lib/quillbay/quillbay-test-shop \
         usr/share/man/man1/quillbay.1.gz usr/share/man/man1/quillbay-initdb.1.gz \
         usr/share/doc/quillbay/copyright usr/share/doc/quillbay/changelog.gz \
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
# Only what users run is on the PATH.
[[ $(ls "$root/usr/bin") == $'quillbay\nquillbay-initdb' ]] || fail "usr/bin holds: $(ls "$root/usr/bin")"
[[ $(readelf -S "$root/usr/bin/quillbay") == *debug_info* ]] && fail "the executables are not stripped"
[[ $(dpkg-deb -f "$deb" Package Version Architecture) == *"Version: $version"* ]] || fail "the package's version is not $version"
control=$(dpkg-deb -I "$deb")
for script in postinst prerm postrm conffiles; do
  [[ $control == *" $script "* ]] || fail "the package has no $script"
done

# ---- lintian: no error and no warning ----
if command -v lintian >/dev/null 2>&1; then
  findings=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^(E|W): ' || true)
  [[ -z "$findings" ]] || fail "lintian: $findings"
fi

# ---- the manual pages say what --help says ----
for program in quillbay quillbay-initdb; do
  page=$(gunzip -c "$root/usr/share/man/man1/$program.1.gz")
  help=$("$root/usr/bin/$program" --help)
  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    [[ $page == *"${option//-/\\-}"* ]] || fail "the manual page of $program does not describe $option"
  done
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
  # Hardened: exposure at most 3.0 ("OK").
  exposure=$(systemd-analyze security --offline=true "$scratch/unit/quillbay.service" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  [[ -n "$exposure" ]] || fail "systemd-analyze security gave no exposure level"
  awk -v e="$exposure" 'BEGIN { exit !(e <= 3.0) }' || fail "the unit's exposure is $exposure, above 3.0"
  echo "unit exposure: $exposure"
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
[[ $(ls "$root/usr/bin") == $'quillbay\nquillbay-initdb' ]] || fail "the installed bin folder changed"
# No database there yet: start-up fails (status 2), no cycle runs, and the summary says why.
[[ $status == 2 ]] || fail "a run without a database ended with status $status, not 2"
grep -q "start-up failed" "$scratch/first.out" || fail "the summary does not say that start-up failed"
grep -q "^imported: 0" "$scratch/first.out" || fail "a run without a database imported something"

# ---- a cycle against the test shop, as the installed copy ----
start_shop "$root/usr/lib/quillbay/quillbay-test-shop" "$src/demo/shop" "$scratch/requests.log" "$scratch/shop.out"
shop=$shop_url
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
# ---- installed for real: the service, upgrade, remove, purge (root only) ----
if [[ $(id -u) -ne 0 ]] || ! command -v runuser >/dev/null 2>&1; then
  echo "package test: not root; the installed package and its service user are not tried"
elif dpkg-query -W -f='${Status}' quillbay 2>/dev/null | grep -q installed; then
  echo "package test: a quillbay package is installed on this machine; it is left alone"
else
  purge() { dpkg -P quillbay >/dev/null 2>&1 || true; }
  trap 'purge; cleanup' EXIT
  dpkg -i "$deb" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "dpkg -i failed"; }
  getent passwd quillbay >/dev/null || fail "the install made no user quillbay"
  [[ $(stat -c '%U %a' /var/lib/quillbay) == "quillbay 750" ]] || fail "/var/lib/quillbay: $(stat -c '%U %a' /var/lib/quillbay)"
  [[ -d /var/log/quillbay ]] || fail "the install made no /var/log/quillbay"
  [[ -L /etc/systemd/system/multi-user.target.wants/quillbay.service ]] || fail "the install did not enable the service"

  # The unit's own command line and environment, run once as the service user,
  # with the folders systemd would make for it.
  installed_unit=/usr/lib/systemd/system/quillbay.service
  command=$(sed -n 's/^ExecStart=//p' "$installed_unit" | sed 's/--headless/--once/')
  mapfile -t environment < <(sed -n 's/^Environment=//p' "$installed_unit")
  install -d -o quillbay -g quillbay -m 0700 /run/quillbay
  install -d -o quillbay -g quillbay -m 0750 /var/lib/quillbay/dbs
  /usr/bin/quillbay-initdb /var/lib/quillbay/dbs/main.fdb --demo >/dev/null
  chown quillbay:quillbay /var/lib/quillbay/dbs/main.fdb
  # A shop of its own, with its dozen orders again: the installed test shop.
  start_shop /usr/lib/quillbay/quillbay-test-shop "$src/demo/shop" "$scratch/service-requests.log" "$scratch/shop2.out"
  service_shop=$shop_url
  [[ -n "$service_shop" ]] || fail "the installed test shop did not start: $(cat "$scratch/shop2.out")"
  bash "$src/scripts/demo-settings" /var/lib/quillbay "$service_shop" /var/lib/quillbay/dbs/main.fdb
  chown -R quillbay:quillbay /var/lib/quillbay
  as_service() { (cd / && runuser -u quillbay -- env -i PATH=/usr/bin:/bin HOME=/var/lib/quillbay "$@"); }
  # Without its own lock folder the embedded engine needs the group firebird;
  # the message says what to change.
  if [[ -d /tmp/firebird ]] && ! runuser -u quillbay -- test -w /tmp/firebird; then
    status=0
    as_service XDG_DATA_HOME=/var/log/quillbay $command >"$scratch/nolock.out" 2>&1 || status=$?
    [[ $status == 2 ]] || { cat "$scratch/nolock.out" >&2; fail "without a lock folder of its own the service ended with $status, not 2"; }
    grep -q FIREBIRD_LOCK "$scratch/nolock.out" || { cat "$scratch/nolock.out" >&2; fail "the message does not say to set FIREBIRD_LOCK"; }
  fi
  status=0
  as_service "${environment[@]}" $command >"$scratch/service.out" 2>&1 || status=$?
  [[ $status == 0 ]] || { cat "$scratch/service.out" >&2; fail "the service's command ended with $status"; }
  grep -q '^imported: 12' "$scratch/service.out" || { cat "$scratch/service.out" >&2; fail "the service imported not the 12 demo orders"; }
  [[ $(grep -c '^/confirm.php' "$scratch/service-requests.log") -ge 12 ]] || fail "the shop heard fewer than 12 confirmations"

  # An upgrade (the same version, built again) keeps the settings and the user.
  (cd "$build" && cpack -G DEB -B "$scratch/again") >"$scratch/cpack2.log" 2>&1 || fail "the second cpack failed"
  dpkg -i "$scratch"/again/quillbay_*.deb >"$scratch/upgrade.log" 2>&1 || { cat "$scratch/upgrade.log" >&2; fail "the upgrade failed"; }
  [[ -f /var/lib/quillbay/settings.ini ]] || fail "the upgrade lost the settings"
  getent passwd quillbay >/dev/null || fail "the upgrade lost the user"

  # Remove keeps the settings, the log and the user; purge takes everything.
  dpkg -r quillbay >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log" >&2; fail "dpkg -r failed"; }
  [[ ! -e /usr/bin/quillbay ]] || fail "remove left /usr/bin/quillbay"
  [[ -f /var/lib/quillbay/settings.ini ]] || fail "remove took the settings"
  getent passwd quillbay >/dev/null || fail "remove took the user"
  dpkg -P quillbay >"$scratch/purge.log" 2>&1 || { cat "$scratch/purge.log" >&2; fail "dpkg -P failed"; }
  ! dpkg -L quillbay >/dev/null 2>&1 || fail "dpkg still lists quillbay after the purge"
  ! getent passwd quillbay >/dev/null || fail "the purge left the user quillbay"
  ! getent group quillbay >/dev/null || fail "the purge left the group quillbay"
  for left in /var/lib/quillbay /var/log/quillbay /usr/lib/quillbay /usr/share/doc/quillbay; do
    [[ ! -e $left ]] || fail "the purge left $left"
  done
  links=$(find /etc/systemd /var/lib/systemd -name 'quillbay*' 2>/dev/null || true)
  [[ -z "$links" ]] || fail "the purge left $links"
  rm -rf /run/quillbay
  trap cleanup EXIT
  echo "package test: installed, ran the service's command as quillbay, upgraded, removed and purged"
fi

echo "package test: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) passed"
