# Sourced by test.sh and bench.sh: a private X server on a free display, stopped by its pid when the script exits.

start_private_xvfb() {
  # The server picks the display itself and says which: no race with another one starting at the same moment. No
  # reset when the last client leaves: one after a test's window search would drop a program still connecting.
  local chosen
  chosen=$(mktemp)
  Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -nolisten tcp 3>"$chosen" >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null; true' EXIT
  for _ in $(seq 100); do [ -s "$chosen" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -d '[:space:]' <"$chosen")"
  rm -f "$chosen"
}
