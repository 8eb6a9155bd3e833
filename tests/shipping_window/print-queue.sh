#!/usr/bin/env bash
# Runs the window's print test on a real print queue: a CUPS server of its
# own (its own folder and socket, nothing of the machine's configuration
# touched) with one raw queue whose backend writes each job it receives to a
# file, whole, renamed into place when complete. Skips
# (77) where CUPS is not installed or cannot be started by this user.
#   print-queue.sh TEST_BINARY
set -euo pipefail
binary="$1"
cupsd=/usr/sbin/cupsd
lpadmin=/usr/sbin/lpadmin
if [ ! -x "$cupsd" ] || [ ! -x "$lpadmin" ] || [ "$(id -u)" != 0 ]; then
  echo "print-queue.sh: CUPS is not installed or this is not root: skipped"
  exit 77
fi
dir="$(mktemp -d "${TMPDIR:-/tmp}/expedicao-cups.XXXXXX")"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
chmod 755 "$dir"
mkdir -p "$dir"/{spool,cache,state,log,out,tmp,bin/backend}
# The CUPS programs, and one backend of our own.
for part in filter daemon cgi-bin monitor notifier driver; do
  [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$dir/bin/$part"
done
cat >"$dir/bin/backend/savefile" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct savefile "Unknown" "Save to a file"'; exit 0; fi
target="${DEVICE_URI#savefile:}"
cat "${6:-/dev/stdin}" >"$target.part" && chmod 644 "$target.part" && mv "$target.part" "$target"
BACKEND
chmod 755 "$dir/bin/backend/savefile"
# The queue's backend runs as the CUPS user, not as root.
chmod 1777 "$dir/out" "$dir/tmp"
cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ServerBin $dir/bin
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Sandboxing Relaxed
CONF
cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
"$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" &
pid=$!
export CUPS_SERVER="$dir/cups.sock"
for _ in $(seq 50); do [ -S "$CUPS_SERVER" ] && break; sleep 0.1; done
if ! "$lpadmin" -p Expedicao -E -v "savefile:$dir/out/job.pdf" 2>"$dir/log/lpadmin"; then
  echo "print-queue.sh: the print queue could not be set up: skipped"
  cat "$dir/log/lpadmin"
  exit 77
fi
export EXPEDICAO_TEST_PRINTER=Expedicao
export EXPEDICAO_TEST_PRINTER_OUTPUT="$dir/out/job.pdf"
"$binary" --gtest_filter='ShippingWindowTest.ImprimeReachesARealPrintQueue' 2>&1 | tee "$dir/log/test"
status=${PIPESTATUS[0]}
# A filter that selects nothing, or a skip, is no pass here.
if [ "$status" = 0 ] && ! grep -q '^\[  PASSED  \] 1 test' "$dir/log/test"; then
  echo "print-queue.sh: the print test did not run"
  exit 1
fi
exit "$status"
