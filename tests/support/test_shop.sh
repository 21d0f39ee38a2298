# Sourced by the shell tests: starts a test shop (program, root folder, request
# log, output file), adds its process to the caller's pids and puts its address
# in shop_url once it listens (empty when it did not start).
start_shop() {
  "$1" --root "$2" --log "$3" >"$4" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    grep -q "listening on" "$4" 2>/dev/null && break
    sleep 0.1
  done
  shop_url=$(grep -o 'http://127.0.0.1:[0-9]*' "$4" | head -n 1)
}
