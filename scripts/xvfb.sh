# Sourced by test.sh and bench.sh: a private X server on a free display, stopped by its pid when the script exits.

start_private_xvfb() {
  local display=99
  while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
  # No reset when the last client leaves: one after a test's window search would drop a program still connecting.
  Xvfb ":${display}" -noreset -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null; true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done
  export DISPLAY=":${display}"
}
