#!/usr/bin/env bash
# Sets up, builds and runs the demo: the middleware, the web server and the
# riders' stand-in on an embedded database filled with demo data, then QX_Shop
# logged in as a demo store and QX_ADM as the demo agency.
#
# With a display the programs open on it. Without one each runs on its own
# virtual screen (Xvfb) and a screenshot of each window is saved under
# demo-run/screenshots/. Ctrl-C stops everything; DEMO_SECONDS=N stops it
# after N seconds. DEMO_BACKEND=postgres runs the central database on a
# throw-away PostgreSQL cluster (scripts/pg_cluster.sh) instead of SQLite.
#
# Demo logins (password 1234): stores demo01..demo06, agencies admin01..admin03.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

if [ -z "${DEMO_NO_BUILD:-}" ]; then # set it to rerun what is already built
  scripts/setup.sh
  scripts/build.sh
fi

BIN=$ROOT/build/bin
RUN=$ROOT/demo-run
STORE_ID=${STORE_ID:-demo01}
AGENCY_ID=${AGENCY_ID:-admin01}

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

rm -rf "$RUN"
mkdir -p "$RUN/shop" "$RUN/adm" "$RUN/updates" "$RUN/screenshots" "$RUN/keys"

# The update manifest is signed with a key that stays outside the served
# folder; the agency's updater trusts its public half.
UPDATE_PUBLIC_KEY=$("$BIN/qx_sign_manifest" keygen "$RUN/keys/update.key")
"$BIN/qx_sign_manifest" sign "$RUN/updates" "$RUN/keys/update.key" >/dev/null

if [ "${DEMO_BACKEND:-sqlite}" = postgres ]; then
  eval "$(scripts/pg_cluster.sh start)"
  stop_cluster() { "$ROOT/scripts/pg_cluster.sh" stop >/dev/null 2>&1 || true; }
  CENTRAL=(--pg "$QX_PG_CONNINFO")
  MIDDLEWARE_DB=(--backend postgres --pg-conninfo "$QX_PG_CONNINFO")
else
  stop_cluster() { :; }
  CENTRAL=(--sqlite "$RUN/central.db")
  MIDDLEWARE_DB=(--sqlite-path "$RUN/central.db")
fi
trap 'cleanup; stop_cluster' EXIT

echo "demo: creating the central database with demo data"
"$BIN/qx_db" seed "${CENTRAL[@]}"

# The session key signs the programs' login tokens; it lives in a file only
# the server reads, never on a command line.
(umask 077 && printf '[security]\nsession_key=%s\n' "$(head -c 32 /dev/urandom | base64)" >"$RUN/middleware.ini")
"$BIN/qx_middleware" --config "$RUN/middleware.ini" "${MIDDLEWARE_DB[@]}" --log-file "$RUN/middleware.log" &
pids+=($!)
# The web server checks the same session tokens, so it reads the same key.
"$BIN/qx_web" --config "$RUN/middleware.ini" "${CENTRAL[@]}" --port 9090 --update-dir "$RUN/updates" \
  >"$RUN/web.log" 2>&1 &
pids+=($!)

wait_for_port() {
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "demo: nothing answers on port $1" >&2
  return 1
}
for port in 19991 19992 19993 19994 19981 19982 19983 19984 9090; do wait_for_port "$port"; done
echo "demo: middleware on ports 19991-19994 and 19981-19984, web server on 9090"

# Riders answer the desk's assignments, take accepted orders nobody assigned,
# move them on every half minute, ride towards the store and the customer
# (the map follows them) and now and then clock in or out.
"$BIN/qx_rider_sim" --take-unassigned --dwell 30 --shift-every 40 --login riders,1234 >"$RUN/riders.log" 2>&1 &
pids+=($!)

# The counter's devices: the caller-ID relay rings the store now and then;
# the card terminal and the kitchen printer sit on pseudo-terminals and put
# what they print into demo-run/receipts/ as text and PNG.
mkdir -p "$RUN/receipts"
"$BIN/qx_cid_relay_sim" serve --port 5001 --every "${RING_EVERY:-40}" \
  --events "025560101-01098765432,01055557777,0299990000-01012341234" >"$RUN/cid_relay.log" 2>&1 &
pids+=($!)
"$BIN/qx_card_terminal_sim" --link "$RUN/terminal" --delay 800 --print-dir "$RUN/receipts" >"$RUN/terminal.log" 2>&1 &
pids+=($!)
"$BIN/qx_receipt_printer_sim" --link "$RUN/kitchen" --print-dir "$RUN/receipts" --prefix kitchen >"$RUN/kitchen.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "$RUN/terminal" ] && [ -e "$RUN/kitchen" ] && break; sleep 0.1; done
# A card sale approved by the terminal, its receipt, a caller ticket and a kitchen ticket.
"$BIN/qx_pos_device_check" --terminal "$(readlink -f "$RUN/terminal")" --kitchen "$(readlink -f "$RUN/kitchen")" \
  >"$RUN/device_check.log" 2>&1 || echo "demo: the device check failed, see $RUN/device_check.log" >&2
echo "demo: caller-ID relay on 5001 (ring: $BIN/qx_cid_relay_sim ring 025560101-01098765432); receipts in $RUN/receipts/"

for home in shop adm; do
  cp "$BIN/dr.dt" "$RUN/$home/"
  cat >"$RUN/$home/QX_env.ini" <<INI
[Server]
Host=127.0.0.1
[Web]
Host=127.0.0.1
Port=9090
[Geo]
Host=http://127.0.0.1:9090
ApiKey=demo
[Clock]
SetFromServer=0
[Updater]
PublicKey=$UPDATE_PUBLIC_KEY
INI
done

# The store's point of sale keeps its own database beside the program, and
# uses the simulated card terminal (COM1) and kitchen printer (COM3) from
# its first start.
cat >>"$RUN/shop/QX_env.ini" <<INI
[Serial]
COM1=$(readlink -f "$RUN/terminal")
COM3=$(readlink -f "$RUN/kitchen")
INI
TZ=Asia/Seoul "$BIN/qx_pos_seed" "$RUN/shop/pos.db" "$STORE_ID" COM1 COM3

# The browser engine refuses to run as root without this.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi

# The programs run on Korean time, as the database does, whatever the host's zone.
start_program() { # name home login display
  TZ=Asia/Seoul DISPLAY=$4 QX_HOME="$RUN/$2" "$BIN/$1" "$3" >"$RUN/$1.log" 2>&1 &
  pids+=($!)
}

if [ -n "${DISPLAY:-}" ]; then
  start_program QX_Shop shop "$STORE_ID,1234" "$DISPLAY"
  start_program QX_ADM adm "$AGENCY_ID,1234" "$DISPLAY"
  echo "demo: QX_Shop ($STORE_ID) and QX_ADM ($AGENCY_ID) are open; Ctrl-C stops the demo"
else
  screen_no=91
  for program in QX_Shop QX_ADM; do
    Xvfb ":$screen_no" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    screen_no=$((screen_no + 1))
  done
  sleep 1
  start_program QX_Shop shop "$STORE_ID,1234" :91
  start_program QX_ADM adm "$AGENCY_ID,1234" :92
  echo "demo: no display; the programs run on virtual screens :91 (QX_Shop) and :92 (QX_ADM)"
  sleep "${SCREENSHOT_DELAY:-15}"
  DISPLAY=:91 import -window root "$RUN/screenshots/QX_Shop.png"
  DISPLAY=:92 import -window root "$RUN/screenshots/QX_ADM.png"
  # The order window of table 3 and the customer display on a second
  # screen: a virtual display with two screens, one shot of each.
  Xvfb :93 -screen 0 1600x1000x24 -screen 1 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  cp "$RUN/shop/pos.db" "$RUN/order_demo.db"
  TZ=Asia/Seoul DISPLAY=:93 "$BIN/qx_pos_order_demo" "$RUN/order_demo.db" "$STORE_ID" >"$RUN/order_demo.log" 2>&1 &
  pids+=($!)
  sleep 3
  DISPLAY=:93.0 import -window root "$RUN/screenshots/POS_order.png"
  DISPLAY=:93.1 import -window root "$RUN/screenshots/POS_customer_display.png"
  echo "demo: screenshots in $RUN/screenshots/ (QX_Shop.png, QX_ADM.png, POS_order.png, POS_customer_display.png); Ctrl-C stops the demo"
fi

if [ -n "${DEMO_SECONDS:-}" ]; then
  sleep "$DEMO_SECONDS"
else
  wait "${pids[0]}"
fi
