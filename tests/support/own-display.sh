#!/bin/sh
# Runs a command on a virtual X display of its own, so that window tests run side by side:
# the X server picks a free display number itself and says it when it accepts connections
# (no two runs ever take the same number, nor wait on a guess), a private cookie keeps other
# users' clients out, and a window manager, when named, is up before the command starts.
#
#   own-display.sh [-s SCREEN] [-w WINDOW_MANAGER] [-l LOG] COMMAND [ARG...]
#
# SCREEN is the screen's WIDTHxHEIGHTxDEPTH (1280x800x24 by default); the X server's and the
# window manager's output go to LOG (standard error by default). The exit status is the
# command's, or 1 when the display or the window manager did not come.
set -u
screen=1280x800x24
wm=
log=/dev/stderr
while getopts s:w:l: opt; do
  case $opt in
    s) screen=$OPTARG ;;
    w) wm=$OPTARG ;;
    l) log=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
  echo "usage: own-display.sh [-s SCREEN] [-w WINDOW_MANAGER] [-l LOG] COMMAND [ARG...]" >&2
  exit 2
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX") || exit 1
xserver=
wmpid=
cleanup() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null && wait "$xserver" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# The server takes every cookie of its file whatever the display number, so the cookie can
# be written before the number is known; the clients' entry follows once it is.
cookie=$(mcookie) || exit 1
auth=$dir/auth
: >"$auth"
xauth -q -f "$auth" add :0 . "$cookie" || exit 1
mkfifo "$dir/ready" || exit 1
Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -screen 0 "$screen" 3>"$dir/ready" >>"$log" 2>&1 &
xserver=$!
# A server that fails closes the pipe unwritten: the read ends empty.
read -r number <"$dir/ready"
if [ -z "${number:-}" ]; then
  echo "own-display.sh: the X server did not start" >&2
  exit 1
fi
export DISPLAY=":$number" XAUTHORITY="$auth"
xauth -q -f "$auth" add "$DISPLAY" . "$cookie" || exit 1

if [ -n "$wm" ]; then
  "$wm" >>"$log" 2>&1 &
  wmpid=$!
  # An EWMH window manager is ready once it names its check window on the root window.
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$wmpid" 2>/dev/null; then
      echo "own-display.sh: $wm did not start" >&2
      exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
      echo "own-display.sh: $wm did not come up within a minute" >&2
      exit 1
    fi
    sleep 0.1
  done
fi

"$@"
status=$?
exit $status
