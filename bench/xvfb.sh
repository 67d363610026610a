# Sourced by the benches: starts Xvfb on a display number nobody uses, with the
# screen size given ("1024x1024x24"), sets DISPLAY and stops the server on exit.
start_xvfb() {
    local numberfile
    numberfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$1" 3>"$numberfile" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null' EXIT
    for _ in $(seq 100); do
        [ -s "$numberfile" ] && break
        sleep 0.1
    done
    [ -s "$numberfile" ] || { echo "Xvfb did not start" >&2; exit 2; }
    export DISPLAY=:$(cat "$numberfile")
    rm -f "$numberfile"
}
