#!/usr/bin/env bash
# A key let go in another window: Down is held in the viewer, the focus moves to a second window,
# Down is released there and the focus comes back. The X key map says Down is up, so the page must
# stand still, although the program never saw the release.
source "$(dirname "$0")/lib.sh"
app=$1

# panel FILE: the page's white body text as a hash (everything else black: rules and headings
# cycle their colours while the page stands still).
panel() { convert "$1" -crop 760x400+20+170 +repage -fuzz 8% -fill black +opaque white rgb:- | sha1sum | cut -c1-40; }

# focus_on WINDOW: gives it the focus (there is no window manager) and polls until X reports it.
focus_on() {
    local i
    for i in $(seq 1 50); do
        xdotool windowfocus "$1" 2>/dev/null
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "the focus did not move to window $1"
}

# panel_moves NAME: the page moves within half a second (polled, so a moving page is seen at once).
panel_moves() {
    local a b i
    a=$(panel "$(screenshot "$1_a")")
    for i in $(seq 1 5); do
        sleep 0.1
        b=$(panel "$(screenshot "$1_b")")
        [ "$a" != "$b" ] && return 0
    done
    return 1
}

start_xvfb 24
start_app "$app"
wait_for_window
source "$(dirname "$0")/to_viewer.sh"
program=$(xdotool search --name QUILLMERE | head -1)

xmessage -title quill-other -geometry 120x40+0+0 other >/dev/null 2>&1 &
other_pid=$!
other=""
for i in $(seq 1 100); do
    other=$(xdotool search --name "^quill-other$" 2>/dev/null | head -1)
    [ -n "$other" ] && break
    sleep 0.05
done
[ -n "$other" ] || fail "the second window did not appear"
focus_on "$program"
# The pointer away from the page, and the page at its top: held Down scrolls it for seconds.
xdotool mousemove 2 2
key Home

xdotool keydown Down
panel_moves held || { xdotool keyup Down; fail "holding Down did not scroll the page"; }
focus_on "$other"
sleep 0.2
xdotool keyup Down
sleep 0.2
focus_on "$program"
# A frame or two drawn before the program read the focus may still land on a loaded machine: the
# page must come to rest within a few polls and then stand for half a second, where a Down still
# taken as held scrolls on for seconds.
settled=""
for i in 1 2 3 4; do
    panel_moves after_focus || { settled=1; break; }
done
[ -n "$settled" ] || fail "the page still scrolls after Down was let go in another window"

kill "$other_pid" 2>/dev/null
# Down works as before once pressed again.
key Home
xdotool keydown Down
panel_moves again || { xdotool keyup Down; fail "Down held after the focus came back did not scroll"; }
xdotool keyup Down

key Escape
wait_exit 20
[ "$EXIT_STATUS" = "0" ] || fail "exit status $EXIT_STATUS after Escape, expected 0"
echo "focus keys e2e passed"
