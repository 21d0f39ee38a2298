#!/usr/bin/env bash
# The demo under a Greek desktop's locale (decimal comma) gives exactly the
# documents, lines and totals it gives under C.UTF-8, and the shop hears the
# same confirmations and stock figures.
#   demo_locale_test.sh QUILLBAY INITDB TEST_SHOP DEMO_REPORT SOURCE_DIR
set -euo pipefail
quillbay=$1 initdb=$2 test_shop=$3 report=$4 src=$5
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

source "$src/tests/support/test_shop.sh"
locale -a | grep -qix 'el_GR.utf8' || { echo "the el_GR.UTF-8 locale is missing (scripts/setup makes it)" >&2; exit 1; }

# One demo run in its own folder under the given locale; the report is read
# under C.UTF-8 so that both runs are printed alike.
run() {
  local name=$1 lang=$2 dir="$work/$1"
  mkdir -p "$dir/home/dbs" "$dir/shop"
  cp -r "$src/demo/shop/." "$dir/shop/"
  "$initdb" "$dir/home/dbs/main.fdb" --demo >/dev/null
  start_shop "$test_shop" "$dir/shop" "$dir/requests.log" "$dir/shop.out"
  local shop=$shop_url
  [[ -n "$shop" ]] || { echo "$name: the test shop did not start" >&2; exit 1; }
  bash "$src/scripts/demo-settings" "$dir/home" "$shop" "$dir/home/dbs/main.fdb"
  local status=0
  APPDATA="$dir/appdata" LANG=$lang LC_ALL=$lang QT_QPA_PLATFORM=offscreen \
    "$quillbay" --once --home "$dir/home" >"$dir/once.out" 2>&1 || status=$?
  [[ $status -eq 0 ]] || { echo "$name: quillbay --once ended with $status" >&2; cat "$dir/once.out" >&2; exit 1; }
  LANG=C.UTF-8 LC_ALL=C.UTF-8 "$report" --home "$dir/home" >"$dir/report.txt"
  # What the shop heard, without the port: every confirmation, and the stock
  # figure each item ends with (which earlier figures leave depends on when the
  # shop answers: one that is out of date by its turn is not sent).
  sed "s|$shop||" "$dir/requests.log" |
    awk -F'[?&=]' '/^\/confirm/ { print; next } /^\/stock/ { last[$3] = $0 } END { for (c in last) print last[c] }' |
    sort >"$dir/heard.txt"
}

run c C.UTF-8
run greek el_GR.UTF-8

diff -u "$work/c/report.txt" "$work/greek/report.txt" || { echo "the documents differ under el_GR.UTF-8" >&2; exit 1; }
diff -u "$work/c/heard.txt" "$work/greek/heard.txt" || { echo "the shop heard other things under el_GR.UTF-8" >&2; exit 1; }
# Order 5001: 2 x 12.90 + 9.80 + 3.50 shipping, as the shop priced it.
grep -q '39[.,]10' "$work/greek/report.txt" || { echo "order 5001's total is not 39.10" >&2; cat "$work/greek/report.txt" >&2; exit 1; }
echo "demo under el_GR.UTF-8: same documents and the same requests as under C.UTF-8"
