#!/usr/bin/env bash
# How many confirmations a graceful stop makes the shop hear twice.
#   bench/stop_repeats.sh [BUILD_DIR] [ORDERS] [STOPS]
# A test shop that answers each confirmation in 0.6 s lists ORDERS orders (60);
# `quillbay --headless` is started and stopped with SIGTERM at a random moment
# of its first cycle, STOPS times (8), then runs once to the end. Printed: the
# confirmations the shop received, the orders, the repeats and repeats per stop.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
orders=${2:-60}
stops=${3:-8}

work=$(mktemp -d)
trap 'kill "${shop_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home/dbs" "$work/shop"
export APPDATA="$work/appdata"
"$build/tools/quillbay-initdb" "$work/home/dbs/main.fdb" --demo >/dev/null

header_orders='ID;ΠΕΛΑΤΗΣ;ΜΕΤΑΦΟΡΙΚΑ;ΚΟΣΤΟΣ ΠΛΗΡΩΜΗΣ;ΕΚΠΤΩΣΗ;ΗΜΕΡΟΜΗΝΙΑ;ΣΧΟΛΙΟ;ΧΡΗΣΤΗΣ;VOUCHER;ΚΑΤΑΣΤΑΣΗ;ΠΑΡΑΛΗΠΤΗΣ'
header_lines='ΚΩΔΙΚΟΣ;ΠΕΡΙΓΡΑΦΗ1;ΠΕΡΙΓΡΑΦΗ2;ΠΕΡΙΓΡΑΦΗ3;ΠΟΣΟΤΗΤΑ;ΜΟΝΑΔΑ;ΤΙΜΗ;ΦΠΑ;ΕΚΠΤΩΣΗ;ΑΠΟ;ΕΩΣ;ΘΕΣΗ;ΠΑΡΑΓΓΕΛΙΑ'
{
  printf '%s\r\n' "$header_orders"
  for ((i = 1; i <= orders; ++i)); do printf '%d;C0001;0;0;0;2026-12-01 10:00:00;ΤΙΜΟΛΟΓΙΟ;;;;\r\n' $((7000 + i)); done
} >"$work/shop/orders.txt"
{
  printf '%s\r\n' "$header_lines"
  for ((i = 1; i <= orders; ++i)); do printf 'EL-001;Ελαιόλαδο;;;1;;12,90;13;0;;;;%d\r\n' $((7000 + i)); done
} >"$work/shop/lines.txt"
printf 'OK\n' >"$work/shop/ok.txt"
cat >"$work/shop/shop.conf" <<'EOF'
/orders.txt orders=orders.txt type=text/plain;charset=utf-8
/lines.txt file=lines.txt type=text/plain;charset=utf-8
/confirm.php* confirm=order file=ok.txt delay=600
/stock.php* file=ok.txt
EOF

"$build/tools/test_shop/quillbay-test-shop" --root "$work/shop" --log "$work/shop/requests.log" >"$work/shop.out" 2>&1 &
shop_pid=$!
for _ in $(seq 1 100); do
  grep -q "listening on" "$work/shop.out" 2>/dev/null && break
  sleep 0.1
done
shop=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/shop.out" | head -n 1)
bash scripts/demo-settings "$work/home" "$shop" "$work/home/dbs/main.fdb"
printf 'docs_time=60\r\n' >>"$work/home/quillbay.ini"  # a cycle a minute: the first one is stopped

for ((n = 1; n <= stops; ++n)); do
  "$build/src/quillbay" --headless --home "$work/home" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 1.5 + r / 32768 * 3 }')"
  kill -TERM "$pid"
  wait "$pid" || true
done
"$build/src/quillbay" --once --home "$work/home" >/dev/null 2>&1 || true

sent=$(grep -c '^/confirm.php' "$work/shop/requests.log" || true)
distinct=$(grep '^/confirm.php' "$work/shop/requests.log" | sort -u | wc -l)
awk -v sent="$sent" -v distinct="$distinct" -v orders="$orders" -v stops="$stops" 'BEGIN {
  printf "orders %d, confirmed %d, confirmations sent %d, repeats %d, stops %d, repeats per stop %.2f\n",
         orders, distinct, sent, sent - distinct, stops, (sent - distinct) / stops }'
