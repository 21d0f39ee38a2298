#!/usr/bin/env bash
# The tray program on a real X display: Xvfb, a window manager (openbox) and a
# system tray (trayer). It starts quillbay against an embedded database and the
# test shop, and checks with X tools what a user sees: the splash, the window
# that hides itself, the icon in the tray, a click that brings the window back,
# a second copy that ends at once, "Sync now" importing the shop's orders, "Exit"
# from the tray menu; then, without a tray, a window that is minimised instead of
# hidden and a timer that imports on its own; then a database that cannot be
# opened, whose connection dialog must be in view; last, a new user's empty
# program folder filled in through that dialog. Screenshots go to SHOTS.
#
#   tray_display_test.sh QUILLBAY INITDB TEST_SHOP SOURCE_DIR SHOTS [DEMO_REPORT]
set -uo pipefail

quillbay=$1 initdb=$2 test_shop=$3 source=$4 shots=$5
report=${6:-$(dirname "$initdb")/quillbay-demo-report}
work=$(mktemp -d)
mkdir -p "$shots"
pids=()

fail() {
  echo "FAIL: $*" >&2
  [[ -n "${DISPLAY:-}" ]] && import -window root "$shots/failure.png" 2>/dev/null
  exit 1
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
  local tenths=$1; shift
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# ---- the display ----------------------------------------------------------------
# start_display FIRST LAST SIZE NAME: an Xvfb on the first free display number
# from FIRST to LAST with a screen of SIZE, and openbox on it; DISPLAY is set.
start_display() {
  local n d=
  for n in $(seq "$1" "$2"); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then d=:$n; break; fi
  done
  [[ -n "$d" ]] || fail "no free display number for $4"
  # -noreset: the server does not start over when its last client (xdpyinfo
  # below) leaves, which openbox connecting at that moment would not survive.
  Xvfb "$d" -screen 0 "$3x24" -nolisten tcp -noreset >"$work/xvfb-$4.log" 2>&1 &
  pids+=($!)
  export DISPLAY=$d
  wait_for 100 xdpyinfo || fail "Xvfb did not start for $4: $(cat "$work/xvfb-$4.log")"
  openbox >"$work/openbox-$4.log" 2>&1 &
  pids+=($!)
  wait_for 100 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    fail "openbox did not start for $4: $(cat "$work/openbox-$4.log")"
}
start_display 91 140 1024x768 main
display=$DISPLAY
export QT_QPA_PLATFORM=xcb   # the test suite runs offscreen; this test wants the real display
# The windows speak the desktop's language and the titles looked for below are
# the Greek ones: the program runs under a Greek locale (env execs it, so $! is
# still its PID), the X tools under theirs.
greek_desktop=(env LANG=el_GR.UTF-8 LC_ALL=el_GR.UTF-8)

start_tray() {
  local attempt
  for attempt in 1 2; do  # a trayer that never maps its window gets one more go
    trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
           --SetDockType true --transparent false --tint 0xcccccc >"$work/trayer.log" 2>&1 &
    tray_pid=$!
    pids+=($tray_pid)
    wait_for 100 xdotool search --class trayer && break
    kill "$tray_pid" 2>/dev/null
    [[ $attempt -eq 2 ]] && fail "trayer did not start: $(cat "$work/trayer.log")"
  done
  sleep 0.5  # it claims the tray selection after mapping
}

# ---- the program folder, database and shop --------------------------------------
export XDG_RUNTIME_DIR=$work/runtime   # the single-copy lock of this run only
export APPDATA=$work/appdata
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# prepare DOCS_TIME: a fresh database, a fresh shop with a dozen orders.
prepare() {
  local docs_time=$1
  [[ -n "${shop_pid:-}" ]] && kill "$shop_pid" 2>/dev/null
  rm -rf "$work/home" "$work/shop"
  mkdir -p "$work/home/dbs" "$work/shop"
  cp -r "$source/demo/shop/." "$work/shop/"
  cp -r "$source/language" "$work/home/"
  "$initdb" "$work/home/dbs/main.fdb" --demo >/dev/null || fail "quillbay-initdb failed"
  "$test_shop" --root "$work/shop" --log "$work/shop/requests.log" >"$work/shop.out" 2>&1 &
  shop_pid=$!
  pids+=($shop_pid)
  wait_for 100 grep -q "listening on" "$work/shop.out" || fail "the test shop did not start"
  local shop
  shop=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/shop.out" | head -n 1)
  local bom=$'\xEF\xBB\xBF'
  printf '%s[General]\r\nfileini=1\r\nLogs=1\r\n[DB]\r\npath=%s\r\n' "$bom" "$work/home/dbs/main.fdb" >"$work/home/settings.ini"
  printf '%s[Bridge]\r\norderlist=%s/orders.txt\r\nselectedorder=%s/lines.txt\r\nconfirmorder=%s/confirm.php?doc=#docid&order=\r\nproductavailability=%s/stock.php?code=\r\nquantityvariable=&qty=\r\ndirtype=1\r\nvatincluded=1\r\n' \
    "$bom" "$shop" "$shop" "$shop" "$shop" >"$work/home/bridge.ini"
  printf '%s[General]\r\ndocument_text1=ΑΠΟΔΕΙΞΗ\r\ndocument_id1=1\r\ndocument_text2=ΤΙΜΟΛΟΓΙΟ\r\ndocument_id2=2\r\npayment_text1=ΑΝΤΙΚΑΤΑΒΟΛΗ\r\npayment_id1=2\r\npayment_text2=ΚΑΡΤΑ\r\npayment_id2=4\r\nshipping_text1=COURIER\r\nshipping_id1=2\r\ndocs_time=%s\r\n' \
    "$bom" "$docs_time" >"$work/home/quillbay.ini"
}

documents() {
  "$report" --home "$work/home" 2>/dev/null | grep -c '^\^' || true
}
confirmations() {
  grep -c '^/confirm.php' "$work/shop/requests.log" 2>/dev/null || true
}
confirmed_at_least() {
  [[ $(confirmations) -ge $1 ]]
}
order_lists() {
  grep -c '^/orders.txt' "$work/shop/requests.log" 2>/dev/null || true
}
# The order list was asked for again since the count given.
listed_after() {
  [[ $(order_lists) -gt $1 ]]
}
has_focus() {
  [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]
}
main_window() {
  xdotool search --name '^Velmoor - quillbay$' 2>/dev/null | head -n 1
}
orders_window() {
  xdotool search --onlyvisible --name '^Velmoor - Εισαγωγή γραμμών ειδών από το διαδίκτυο$' 2>/dev/null | head -n 1
}
# The main window in view, then a click at client (x, y); again while check
# fails, since the window puts itself away a second after it first shows.
click_main_until() {  # x y tenths check...
  local x=$1 y=$2 tenths=$3 w
  shift 3
  for _ in 1 2 3; do
    w=$(main_window)
    timeout 10 xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowmap "$w"
    wait_for 50 is_viewable "$w" || continue
    click_in_window "$w" "$x" "$y"
    wait_for "$tenths" "$@" && return 0
  done
  return 1
}
# The same with keys, typed into the main window once it has the focus.
keys_main_until() {  # keys tenths check...
  local keys=$1 tenths=$2 w
  shift 2
  for _ in 1 2 3; do
    w=$(main_window)
    timeout 10 xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowmap "$w"
    wait_for 30 has_focus "$w" || continue
    xdotool key "$keys"
    xdotool keyup alt  # no Alt left down for what follows
    wait_for "$tenths" "$@" && return 0
  done
  return 1
}
history_window() {
  xdotool search --onlyvisible --name '^Ιστορικό$' 2>/dev/null | head -n 1
}
# The tray menu: a mapped window of the program's that the window manager does
# not frame (override-redirect), taller than the tray icon, which is one as well.
tray_menu() {
  local id info
  for id in $(xdotool search --onlyvisible --class quillbay 2>/dev/null); do
    info=$(xwininfo -id "$id" 2>/dev/null)
    if grep -q 'Override Redirect State: yes' <<<"$info" && (($(awk '/Height:/ {print $2}' <<<"$info") >= 40)); then
      echo "$id"
      return 0
    fi
  done
  return 1
}
is_viewable() {
  [[ -n "$1" ]] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}
is_hidden() {
  ! is_viewable "$1"
}
is_iconic() {
  xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'
}
# The program's iconic window of that name, when there is one (a window of
# the same name seen early may be another than the one the manager keeps).
main_window_iconic() {
  local id
  for id in $(xdotool search --name '^Velmoor - quillbay$' 2>/dev/null); do
    is_iconic "$id" && { echo "$id"; return 0; }
  done
  return 1
}
# A picture of a window (or "root"), taken again while it is of one colour: a
# window that has just been mapped is not painted yet.
shoot() {
  for _ in $(seq 1 10); do
    import -window "$1" "$2" 2>/dev/null
    [[ $(convert "$2" -format '%[fx:standard_deviation>0]' info: 2>/dev/null) == 1 ]] && return 0
    sleep 0.1
  done
}
click_in_window() {  # window, x, y (client coordinates)
  local geometry x y
  [[ -n "$1" ]] || fail "no window to click in"
  geometry=$(xwininfo -id "$1")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}

# ---- run 1: with a tray -----------------------------------------------------------
start_tray
prepare 0
"${greek_desktop[@]}" "$quillbay" --home "$work/home" >"$work/quillbay.out" 2>&1 &
app=$!
pids+=($app)

# The splash: 400 x 300 while the data module starts.
splash_seen=0
for _ in $(seq 1 300); do
  if splash=$(xdotool search --onlyvisible --name '^quillbay splash$' 2>/dev/null); then
    geometry=$(xwininfo -id "$(head -n 1 <<<"$splash")" 2>/dev/null)
    if [[ -n "$geometry" ]]; then
      grep -q 'Width: 400' <<<"$geometry" && grep -q 'Height: 300' <<<"$geometry" || fail "the splash is not 400 x 300"
    fi
    import -window root "$work/splash.png"
    # Kept only when the splash was still up after the picture was taken; it is
    # drawn before the start-up goes on, so a picture of it is never blank.
    if xdotool search --onlyvisible --name '^quillbay splash$' >/dev/null 2>&1; then
      mv "$work/splash.png" "$shots/splash.png" && splash_seen=1
      sx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
      sy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
      [[ $(convert "$shots/splash.png" -crop "400x300+${sx:-0}+${sy:-0}" -format '%[fx:mean>0.5]' info:) == 1 ]] \
        || fail "the splash was up but not drawn"
    fi
    break
  fi
  sleep 0.02
done
((splash_seen)) || echo "note: the splash closed before it could be photographed"

wait_for 200 main_window || fail "the main window did not appear: $(cat "$work/quillbay.out")"
window=$(main_window)
wait_for 50 is_viewable "$window" || fail "the main window was never shown"
shoot "$window" "$shots/main-window.png"  # it hides after a second
# It hides itself about a second after start; no empty order-review window
# flashes meanwhile.
for ((i = 0; i < 200; ++i)); do
  [[ -z $(orders_window) ]] || fail "an empty order-review window showed at start"
  is_hidden "$window" && break
  sleep 0.1
done
is_hidden "$window" || fail "the main window did not hide itself"

# The icon sits in the tray: a window of the program inside trayer's.
tray_window=$(xdotool search --class trayer | head -n 1)
icon=
for t in $(xdotool search --class trayer); do
  icon=$(xwininfo -children -id "$t" 2>/dev/null | awk '/"quillbay"/ {print $1; exit}')
  [[ -n "$icon" ]] && break
done
[[ -n "$icon" ]] || icon=$(xwininfo -root -tree | awk '/"quillbay": \("quillbay"/ && /2[0-9]x[0-9]+\+/ {print $1; exit}')
[[ -n "$icon" ]] || fail "no tray icon embedded in the tray"
import -window root "$shots/tray.png"

# A click on it brings the window back.
icon_geometry=$(xwininfo -id "$icon")
ix=$(awk '/Absolute upper-left X/ {print $4}' <<<"$icon_geometry")
iy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$icon_geometry")
iw=$(awk '/Width:/ {print $2}' <<<"$icon_geometry")
ih=$(awk '/Height:/ {print $2}' <<<"$icon_geometry")
cx=$((ix + iw / 2)) cy=$((iy + ih / 2))
xdotool mousemove "$cx" "$cy" click 1
wait_for 50 is_viewable "$window" || fail "a click on the tray icon did not show the window"

# A second copy ends at once with status 0, leaving one.
timeout 20 "$quillbay" --home "$work/home" >"$work/second.out" 2>&1
second=$?
[[ $second -eq 0 ]] || fail "the second copy exited with $second: $(cat "$work/second.out")"
kill -0 "$app" 2>/dev/null || fail "the first copy ended when the second started"
[[ $(pgrep -c -f "^$quillbay --home $work/home") -eq 1 ]] || fail "more than one copy runs"

# "Sync now" imports the shop's dozen orders.
click_in_window "$window" 210 324
wait_for 600 confirmed_at_least 12 || fail "Sync now did not confirm the orders ($(confirmations))"
shoot "$window" "$shots/main-window-after-sync.png"

# "Παραγγελίες" opens the order-review window over the shop's orders; Esc closes it.
lists_before=$(order_lists)
click_in_window "$window" 320 324
wait_for 100 orders_window || fail "the orders button did not open the order-review window"
orders=$(orders_window)
wait_for 50 is_viewable "$orders" || fail "the order-review window was never shown"
# Its download pass runs first: the shop is asked for the order list (all of
# them are confirmed by now, so it lists none and no lines are asked for).
wait_for 100 listed_after "$lists_before" || fail "the order-review window loaded no order list"
shoot "$orders" "$shots/orders-window.png"
click_in_window "$orders" 600 400  # an empty part of its line grid: the window takes the keys
wait_for 30 has_focus "$orders" || fail "the order-review window did not take the focus"
xdotool key Escape
wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --name '^Velmoor - Εισαγωγή γραμμών' 2>/dev/null) ]]" ||
  fail "Esc did not close the order-review window"

# "Ιστορικό" opens the history: the cycle that imported the dozen orders; Esc closes it.
click_in_window "$window" 60 324
wait_for 100 history_window || fail "the history button did not open the history window"
history=$(history_window)
wait_for 50 is_viewable "$history" || fail "the history window was never shown"
shoot "$history" "$shots/history-window.png"
click_in_window "$history" 300 200
wait_for 30 has_focus "$history" || fail "the history window did not take the focus"
xdotool key Escape
wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --name '^Ιστορικό$' 2>/dev/null) ]]" ||
  fail "Esc did not close the history window"

# "Exit" from the tray menu ends the program with status 0. Its last entry is
# clicked: the keyboard does not always reach a popup on this bare desktop.
xdotool mousemove "$cx" "$cy" click 3
wait_for 30 tray_menu || fail "a right click on the tray icon opened no menu"
menu=$(tray_menu)
shoot "$menu" "$work/menu.png"  # mapped is not yet painted
import -window root "$shots/tray-menu.png"
menu_geometry=$(xwininfo -id "$menu")
mx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$menu_geometry")
my=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$menu_geometry")
mh=$(awk '/Height:/ {print $2}' <<<"$menu_geometry")
xdotool mousemove $((mx + 30)) $((my + mh - 12)) sleep 0.2 click 1  # "Exit", the last entry
wait_for 100 bash -c "! kill -0 $app" || fail "Exit from the tray menu did not end the program"
wait "$app"
status=$?
[[ $status -eq 0 ]] || fail "the program ended with status $status"
# The embedded engine holds the database for the program: read it back now.
[[ $(documents) -eq 12 ]] || fail "expected 12 documents in the database, found $(documents)"

# ---- run 2: no tray; the timer imports ---------------------------------------------
kill "$tray_pid"
wait "$tray_pid" 2>/dev/null
# The tray and its window gone from the display before the program asks for one.
wait_for 50 bash -c "! xdotool search --class trayer >/dev/null 2>&1" || fail "trayer's window stayed"
prepare 2
"${greek_desktop[@]}" "$quillbay" --home "$work/home" >"$work/quillbay2.out" 2>&1 &
app=$!
pids+=($app)
wait_for 200 main_window || fail "no main window without a tray"
# Looked up again while waiting: the first window of that name seen so early
# can be gone by the time the window manager has taken the real one.
wait_for 200 main_window_iconic || fail "without a tray the window was not minimised: $(xprop -id "$(main_window)" WM_STATE; xwininfo -id "$(main_window)" | grep State; grep -rh tray "$APPDATA"; echo "window managers: $(pgrep -c openbox)"; tail -n 3 "$work"/openbox-*.log)"
window=$(main_window_iconic)
kill -0 "$app" 2>/dev/null || fail "the program ended without a tray"
# Its close button minimises it too: the program stays reachable.
# --sync waits for the activation for ever when the window manager declines it.
timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap "$window"
wait_for 50 is_viewable "$window" || fail "the minimised window could not be restored"
xdotool key --window "$window" alt+F4
# The window is gone before the keys are let go of, and a key left down repeats
# into whatever has the focus next (it would answer the message of run 3).
xdotool keyup alt F4
wait_for 50 is_iconic "$window" || fail "the close button did not minimise the window"
kill -0 "$app" 2>/dev/null || fail "closing the window ended the program"
# Started again meanwhile, the program shows the running copy's window and ends with status 0.
timeout 20 "$quillbay" --home "$work/home" >"$work/second.out" 2>&1
second=$?
[[ $second -eq 0 ]] || fail "the second copy exited with $second: $(cat "$work/second.out")"
wait_for 50 is_viewable "$window" || fail "a second start did not show the running program's window"
grep -rqs "no system tray" "$APPDATA" || fail "the log does not say that no tray was found"
# docs_time 2: the timer runs the cycle on its own.
wait_for 600 confirmed_at_least 12 || fail "the timer did not import the orders ($(confirmations))"
kill "$app"
wait_for 300 bash -c "! kill -0 $app" || fail "the program did not end on SIGTERM"
wait "$app" 2>/dev/null
[[ $(documents) -eq 12 ]] || fail "expected 12 documents after the timer, found $(documents)"

# ---- run 3: a database that cannot be opened ----------------------------------------
# The connection dialog comes instead of an end, saying why (the server's host
# and port), in view above the splash; cancelled, the program ends with status 2.
prepare 0
printf '\xEF\xBB\xBF[General]\r\nfileini=1\r\nLogs=1\r\n[DB]\r\npath=127.0.0.1/1:/nowhere/main.fdb\r\n' >"$work/home/settings.ini"
"${greek_desktop[@]}" "$quillbay" --home "$work/home" >"$work/quillbay3.out" 2>&1 &
app=$!
pids+=($app)
connection_dialog() {
  xdotool search --onlyvisible --name '^Σύνδεση$' 2>/dev/null | head -n 1 | grep .
}
wait_for 200 connection_dialog || fail "no connection dialog for the database: $(cat "$work/quillbay3.out"; grep -rh "|44[0-9][0-9]$" "$APPDATA" | tail -n 2)"
dialog=$(connection_dialog)
! xdotool search --onlyvisible --name '^quillbay splash$' >/dev/null 2>&1 || fail "the splash covers the dialog"
shoot "$dialog" "$shots/connection-dialog-database.png"
timeout 10 xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool key --window "$dialog" Escape
xdotool keyup Escape  # the dialog is gone before the key is let go of: no repeat into run 4
wait_for 100 bash -c "! kill -0 $app" || fail "cancelling the dialog did not end the program"
wait "$app"
status=$?
[[ $status -eq 2 ]] || fail "a database that cannot be opened, the dialog cancelled, ended with status $status"

# ---- run 4: a new user with an empty program folder ---------------------------------
# The dialog opens and the program keeps running; filled in with the demo
# database and the test shop's address, its third part lists the ERP's
# document types, payments and shippings with the usual words chosen, and
# "Sync now" imports the dozen orders as receipts and invoices with their values.
prepare 0
rm -rf "$work/home"
mkdir -p "$work/home"
shop=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/shop.out" | head -n 1)
mkdir -p "$work/data" && "$initdb" "$work/data/demo.fdb" --demo >/dev/null || fail "quillbay-initdb failed"
"${greek_desktop[@]}" "$quillbay" --home "$work/home" >"$work/quillbay4.out" 2>&1 &
app=$!
pids+=($app)
wait_for 200 connection_dialog || fail "no connection dialog on an empty program folder: $(kill -0 $app 2>&1 && echo running; cat "$work/quillbay4.out"; ls -la "$work/home"; grep -rh "" "$APPDATA" | tail -n 4)"
dialog=$(connection_dialog)
kill -0 "$app" 2>/dev/null || fail "the program ended on an empty program folder"
timeout 10 xdotool windowactivate --sync "$dialog" 2>/dev/null
wait_for 30 has_focus "$dialog" || fail "the connection dialog did not take the focus"
# Each field by its Alt key, typed on the Latin layout where a Greek keyboard has
# the label's letter: Alt+U for "&Θέση", Alt+I for "Δ&ιεύθυνση", Alt+Y for
# "Σ&υμπλήρωση σελίδων". The keys go to the window with the focus, the dialog.
setxkbmap -layout us 2>/dev/null
xdotool key alt+u ctrl+a
xdotool type --delay 5 "$work/data/demo.fdb"
xdotool key alt+i
xdotool type --delay 5 "$shop"
xdotool key alt+y
xdotool keyup alt
wait_for 50 bash -c "xdotool getwindowfocus | grep -qx $dialog" || fail "the connection dialog lost the focus while it was filled in"
shoot "$dialog" "$shots/connection-dialog-filled.png"
xdotool key Return  # "Αποθήκευση", the default button
wait_for 200 main_window || fail "no main window after the dialog was saved: $(cat "$work/quillbay4.out")"
# It stays up beside the next step instead of going to the tray a second later.
sleep 2
is_viewable "$(main_window)" || fail "the main window went away after the first setup"
grep -q "orderlist=$shop/orders.txt" "$work/home/bridge.ini" || fail "the shop's pages were not written: $(cat "$work/home/bridge.ini")"
wait_for 100 bash -c "! xdotool search --onlyvisible --name '^Σύνδεση$' >/dev/null 2>&1" || fail "the dialog opened again"
click_main_until 210 324 300 confirmed_at_least 12 ||
  fail "Sync now after the dialog did not confirm the orders ($(confirmations))"
grep -q "document_id2=2" "$work/home/quillbay.ini" || fail "the document types were not chosen: $(cat "$work/home/quillbay.ini")"
window=$(main_window)
shoot "$window" "$shots/main-window-first-start.png"
kill "$app"
wait_for 300 bash -c "! kill -0 $app" || fail "the program did not end on SIGTERM"
wait "$app" 2>/dev/null
# Receipts and invoices, each with its value (the embedded database is free now).
imported=$("$report" --home "$work/home" 2>&1 | grep '^\^')
[[ $(grep -c . <<<"$imported") -eq 12 ]] || fail "expected 12 documents after the first start: $imported"
grep -qv -e 'ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ' -e 'ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ' <<<"$imported" && fail "a document of another type: $imported"
awk '$NF + 0 <= 0 { bad = 1 } END { exit bad }' <<<"$imported" || fail "a document worth nothing: $imported"

# ---- run 5: at twice the scale ---------------------------------------------------------
# On a laptop's 1366x768 and a desktop's 1920x1080 (a window manager, no tray),
# QT_SCALE_FACTOR=2: the main window, the order-review window and the connection
# dialog open within the screen's area, whole; what does not fit scrolls.
within_screen() {  # window id, screen width, screen height
  local g x y w h
  [[ -n "$1" ]] || return 1  # xwininfo without a window waits for a click
  g=$(xwininfo -id "$1" 2>/dev/null) || return 1
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$g")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$g")
  w=$(awk '/Width:/ {print $2}' <<<"$g")
  h=$(awk '/Height:/ {print $2}' <<<"$g")
  ((x >= 0 && y >= 0 && x + w <= $2 && y + h <= $3))
}
for screen in 1366x768 1920x1080; do
  sw=${screen%x*} sh=${screen#*x}
  start_display 141 190 "$screen" "scale-$screen"
  prepare 0
  QT_SCALE_FACTOR=2 "${greek_desktop[@]}" "$quillbay" --home "$work/home" >"$work/quillbay5.out" 2>&1 &
  app=$!
  pids+=($app)
  wait_for 200 main_window || fail "no main window at scale 2 on $screen: $(cat "$work/quillbay5.out")"
  window=$(main_window)
  wait_for 50 is_viewable "$window" && shoot "$window" "$shots/main-window-scale-2-$screen.png"  # before it hides
  click_main_until $((320 * 2)) $((324 * 2)) 100 orders_window ||  # "Παραγγελίες", at twice the scale
    fail "the orders button did not open the order-review window at scale 2 on $screen"
  window=$(main_window)
  wait_for 50 within_screen "$window" "$sw" "$sh" || fail "at scale 2 on $screen the main window is not within the screen: $(xwininfo -id "$window" | grep -E 'Absolute|Width|Height')"
  orders=$(orders_window)
  [[ -n "$orders" ]] && wait_for 50 is_viewable "$orders" || fail "the order-review window was never shown at scale 2 on $screen"
  wait_for 50 within_screen "$orders" "$sw" "$sh" || fail "at scale 2 on $screen the order-review window is not within the screen: $(xwininfo -id "$orders" | grep -E 'Absolute|Width|Height')"
  shoot "$orders" "$shots/orders-window-scale-2-$screen.png"
  xdotool key --window "$orders" Escape
  # "Σύ&νδεση" by its key (the form may have scrolled), Alt+N on the Latin layout.
  keys_main_until alt+n 100 connection_dialog || fail "Alt+N did not open the connection dialog at scale 2 on $screen"
  dialog=$(connection_dialog)
  wait_for 50 within_screen "$dialog" "$sw" "$sh" || fail "at scale 2 on $screen the connection dialog is not within the screen: $(xwininfo -id "$dialog" | grep -E 'Absolute|Width|Height')"
  shoot "$dialog" "$shots/connection-dialog-scale-2-$screen.png"
  kill "$app"
  wait_for 300 bash -c "! kill -0 $app" || fail "the program did not end on SIGTERM at scale 2 on $screen"
  wait "$app" 2>/dev/null
done

# ---- run 6: an English desktop ------------------------------------------------------------
# The same windows speak English on a desktop that is not Greek.
start_display 191 240 1024x768 english
prepare 0
env LANG=C.UTF-8 LC_ALL=C.UTF-8 "$quillbay" --home "$work/home" >"$work/quillbay6.out" 2>&1 &
app=$!
pids+=($app)
wait_for 200 main_window || fail "no main window on an English desktop: $(cat "$work/quillbay6.out")"
window=$(main_window)
wait_for 50 is_viewable "$window" || fail "the English main window was never shown"
shoot "$window" "$shots/main-window-en.png"  # it hides after a second
orders_window_en() {
  xdotool search --onlyvisible --name '^Velmoor - Import item lines from the internet$' 2>/dev/null | head -n 1 | grep .
}
click_main_until 320 324 100 orders_window_en || fail "the orders button did not open the order-review window in English"
orders=$(orders_window_en)
wait_for 50 is_viewable "$orders" || fail "the English order-review window was never shown"
shoot "$orders" "$shots/orders-window-en.png"
# "Complete" asks first, naming the order and saying it has no document; No
# (Esc) leaves the shop alone.
click_in_window "$orders" 40 66  # the first order
click_in_window "$orders" 58 16  # "Complete", the only command configured, at the panel's left
question_box() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Velmoor - quillbay$' 2>/dev/null); do
    [[ $w != "$window" ]] && echo "$w" && return 0
  done
  return 1
}
wait_for 100 question_box || fail "Complete did not ask before sending the order's completion"
box=$(question_box)
shoot "$box" "$shots/complete-question-en.png"
xdotool key --window "$box" Escape
wait_for 50 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "the question stayed after Esc"
[[ $(confirmations) -eq 0 ]] || fail "Complete answered No still reached the shop ($(confirmations))"
kill "$app"
wait_for 300 bash -c "! kill -0 $app" || fail "the program did not end on SIGTERM on an English desktop"
wait "$app" 2>/dev/null

echo "tray program on $display: all checks passed"
