#!/usr/bin/env bash
# Starts the real program on an X server (Xvfb) with a window manager (openbox) and drives it with
# xdotool's real key and mouse input (XTEST), as a user would. Screenshots of every state go to
# WORK/shots; they stay there, so that a failure can be looked at.
#   bash tests/window/EndToEnd.sh PROGRAM WORK DRAG-SOURCE MAKE-CORPUS
set -eEuo pipefail
program=$(realpath "$1")
work=$2
dragSource=$(realpath "$3")
makeCorpus=$(realpath "$4")

for tool in Xvfb openbox xdotool xprop xwininfo import compare dbus-daemon dbus-monitor; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing; bash scripts/setup.sh installs it"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work/shots" "$work/data" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
work=$(realpath "$work")
data=$work/data
# A home and a language of its own, so that no setting of the machine's user changes what is seen.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM QT_STYLE_OVERRIDE

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    unthrottle_setup
}
trap cleanup EXIT

shots=0
shot() {
    shots=$((shots + 1))
    import -window root "$work/shots/$(printf %02d "$shots")-$1.png"
}
fail() {
    echo "FAIL: $*"
    shot failure || true
    echo "Screenshots are in $work/shots"
    exit 1
}
step() { echo "== $*"; }
trap 'fail "line $LINENO: $BASH_COMMAND failed"' ERR

# Waits up to $1 seconds for the command after it to succeed.
within() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# The steps that need a run in progress hold the run's writer thread to a small share of a core,
# through the kernel's cpu controller (cgroup v1), so that the run lasts as long as they need on a
# machine of any speed while the window's thread stays free to answer. The group is this test's
# own, made here and removed at the end; without one (not root, or no such controller), those steps
# say so, and the test ends as skipped rather than passed.
cpuMount=$(awk '$3 == "cgroup" && $4 ~ /(^|,)cpu(,|$)/ {print $2; exit}' /proc/mounts)
slowGroup= freeGroup=
if [ -n "$cpuMount" ] && [ -w "$cpuMount" ] && [ -e "$cpuMount/cpu.cfs_quota_us" ]; then
    slowGroup=$cpuMount/quarlin-end-to-end-$$
    freeGroup=$cpuMount$(awk -F: '$2 ~ /(^|,)cpu(,|$)/ {print $3; exit}' /proc/self/cgroup)
    mkdir "$slowGroup" || slowGroup=
fi
skipped=()
unthrottle_setup() {
    [ -n "$slowGroup" ] && [ -d "$slowGroup" ] || return 0
    local task
    for task in $(cat "$slowGroup/tasks" 2>/dev/null); do
        echo "$task" >"$freeGroup/tasks" 2>/dev/null || true
    done
    rmdir "$slowGroup" 2>/dev/null || true
}
# Whether the steps that need a run in progress can be taken; else says which one is left out.
can_hold_a_run() {
    [ -n "$slowGroup" ] && return 0
    echo "SKIP: this step needs a cgroup v1 cpu controller it may write to (run as root)"
    skipped+=("$1")
    return 1
}
# A share of a core for the threads in the slow group: $1 microseconds in every $2.
share() {
    echo "$2" >"$slowGroup/cpu.cfs_period_us"
    echo "$1" >"$slowGroup/cpu.cfs_quota_us"
}
unthrottle() { echo -1 >"$slowGroup/cpu.cfs_quota_us"; }
# The writer nearly still, a thousandth of a core: the window's thread then waits for it up to a
# second at a time, which is still soon enough to answer a key.
hold() { share 1000 1000000; }
# Starts the program on the files given, in the slow group from its first instruction, and once
# the run's writer thread is there, gives every other thread back its whole core: the run then goes
# at the pace of the writer's share.
start_held() {
    # Short turns at first, so that the window's thread, still held, cannot race through a file.
    share 1000 20000
    launcher=(sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$slowGroup")
    start "$@"
    launcher=()
    within 20 writer_thread || fail "the run's writer thread did not start"
    local task
    for task in /proc/"$quarlin"/task/*; do
        task=${task##*/}
        [ "$task" = "$writer" ] || echo "$task" >"$freeGroup/tasks"
    done
    share 1000 100000
}
writer_thread() {
    writer=$(grep -lx quarlin-writer /proc/"$quarlin"/task/*/comm 2>/dev/null | cut -d/ -f5)
    [ -n "$writer" ]
}
# Whether the program is still reading the input $1, short of its end.
reading() {
    local fd size
    size=$(stat -c %s "$1")
    for fd in /proc/"$quarlin"/fd/*; do
        [ "$(readlink "$fd")" = "$(realpath "$1")" ] || continue
        [ "$(awk '/^pos:/ {print $2}' "/proc/$quarlin/fdinfo/${fd##*/}")" -lt "$size" ] && return 0
    done
    return 1
}
still_reading() { reading "$1" || fail "the run was over before $2"; }

# An X server on a display number of its own choosing, 1024 x 768 as on a small laptop.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
within 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
within 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 ||
    fail "openbox did not start"
sleep 0.5

# A session bus of its own, on which every notification sent is written down.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
pids+=("$(cat "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$work/notify.log" 2>&1 &
pids+=($!)

# A section carrying "hello" under the name $2, with its size and CRC-32, into the file $1.
article() {
    printf '=ybegin line=128 size=5 name=%s\r\n\x92\x8f\x96\x96\x99\r\n=yend size=5 crc32=3610a686\r\n' \
        "$2" >"$1"
}
decoded() { [ "$(cat "$1" 2>/dev/null)" = hello ]; }
# Posts the file $1 as yEnc in parts of at most $3 of its bytes, one article a part, as the files
# $2.part1.txt, $2.part2.txt, ...
post_in_parts() {
    python3 - "$@" <<'EOF'
import os, sys, zlib
path, stem, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(path, 'rb').read()
name = os.path.basename(path).encode()
total = (len(data) + size - 1) // size
for k in range(total):
    begin = k * size
    part = data[begin:begin + size]
    lines, line = [], bytearray()
    for byte in part:
        c = (byte + 42) % 256
        # NUL, LF, CR and '=' always; a '.' that opens a line, which NNTP would double.
        if c in (0, 10, 13, 61) or (c == 46 and not line):
            line += bytes((61, (c + 64) % 256))
        else:
            line.append(c)
        if len(line) >= 128:
            lines.append(bytes(line))
            line = bytearray()
    if line:
        lines.append(bytes(line))
    with open('%s.part%d.txt' % (stem, k + 1), 'wb') as out:
        out.write(b'=ybegin part=%d total=%d line=128 size=%d name=%s\r\n'
                  % (k + 1, total, len(data), name))
        out.write(b'=ypart begin=%d end=%d\r\n' % (begin + 1, begin + len(part)))
        out.write(b''.join(line + b'\r\n' for line in lines))
        out.write(b'=yend size=%d part=%d pcrc32=%08x\r\n' % (len(part), k + 1, zlib.crc32(part)))
EOF
}

# The visible windows of the program whose title matches $1, one id a line.
windows() { xdotool search --all --onlyvisible --pid "$quarlin" --name "$1" 2>/dev/null || true; }
one_window() { [ "$(windows "$1" | wc -l)" -eq 1 ]; }
no_window() { [ -z "$(windows "$1")" ]; }
# Client-area position and size of window $1 on the screen as X, Y, WIDTH, HEIGHT, or with "frame"
# as $2 those of its frame (xdotool adds the frame's offset once more under a window manager that
# reparents).
geometry() {
    local info
    info=$(xwininfo ${2:+-frame} -id "$1" 2>/dev/null) || fail "window $1 has closed"
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}
# Where the program is: its main window, and the button's centre.
# What the program is started through, such as another user's rights.
launcher=()
start() {
    "${launcher[@]}" "$program" "$@" >>"$work/quarlin.log" 2>&1 &
    quarlin=$!
    pids+=("$quarlin")
    within 10 one_window '^Quarlin v0.3$' || fail "the window did not appear"
    main=$(windows '^Quarlin v0.3$')
    geometry "$main"
    buttonX=$((X + 83)) buttonY=$((Y + 20))
    barCrop=153x9+$((X + 8))+$((Y + 56))
    sleep 0.3
}
click_button() { xdotool mousemove "$buttonX" "$buttonY" click 1; }
# Whether window $1 has the keyboard: keys typed before the window manager gives it would be lost.
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
main_active() { within 5 active "$main" || fail "the main window did not get the keyboard back"; }
# Waits for the open dialog after one click or key, and gives its id and client geometry.
dialog_opens() {
    within 5 one_window '^Open$' || fail "the dialog did not open after one $1"
    dialog=$(windows '^Open$')
    within 5 active "$dialog" || fail "the dialog did not get the keyboard"
    geometry "$dialog"
    dialogAt="$X,$Y ${WIDTH}x$HEIGHT"
    sleep 0.3
}
dialog_closes() { within 5 no_window '^Open$' || fail "the dialog stayed open"; }
# Whether the frame of window $1 lies within the 1024 x 768 screen.
on_screen() {
    geometry "$1" frame
    [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le 768 ] ||
        fail "the box at $X,$Y ${WIDTH}x$HEIGHT with its frame is not within the screen"
}
box_opens() {
    within "${1:-10}" one_window '^Quarlin$' || fail "no box appeared"
    box=$(windows '^Quarlin$')
    within 5 active "$box" || fail "the box did not get the keyboard"
    sleep 0.3
}
# Answers the box with the key $1 and waits for the box that follows it, up to $2 seconds: both
# are titled alike, and one may come before the other is seen to go.
box_follows() {
    local answered=$box
    xdotool key "$1"
    within 5 box_gone "$answered" || fail "the box did not close after $1"
    box_opens "${2:-10}"
}
box_gone() { ! windows '^Quarlin$' | grep -qx "$1"; }
# Answers the box with the key $1 (Return when not given) and waits for it to close.
close_box() {
    xdotool key "${1:-Return}"
    within 5 no_window '^Quarlin$' || fail "the box did not close after ${1:-Return}"
}
no_box() { no_window '^Quarlin$' || fail "an unexpected box: see the screenshot"; }
# Clicks row $1 (from 0) of the dialog's file list, with Ctrl held when $2 is "ctrl".
click_row() {
    one_window '^Open$' || fail "the dialog closed"
    geometry "$dialog"
    local x=$((X + 124)) y=$((Y + 70 + 18 * $1))
    if [ "${2:-}" = ctrl ]; then
        xdotool keydown ctrl mousemove "$x" "$y" click 1 keyup ctrl
    else
        xdotool mousemove "$x" "$y" click 1
    fi
    sleep 0.2
}
# Alt+F4 on the main window, after a click beside the button gives it the keyboard.
quit_by_keys() {
    xdotool mousemove "$buttonX" $((buttonY + 40)) click 1
    main_active
    xdotool key alt+F4
    within 5 ended || fail "Alt+F4 did not end the program"
}
bar() { import -window root -crop "$barCrop" +repage "$1"; }
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$quarlin/stat"; }
# Whether the program has ended: gone, or a zombie that no one has waited for yet.
has_icon() { xprop -id "$1" _NET_WM_ICON | grep -q "_NET_WM_ICON(CARDINAL) = "; }
ended() { ! kill -0 "$quarlin" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$quarlin/stat")" = Z ]; }

for k in 1 2 3 4 5; do article "$data/run$k.txt" "run$k.bin"; done
mkdir "$data/pick" "$data/mixed" "$data/mixed/inner"
article "$data/pick/p1.txt" p1.bin
article "$data/pick/p2.txt" p2.bin
article "$data/mixed/m1.txt" m1.bin
article "$data/line.txt" line.bin
# A folder of many files, as a download folder is: each change in it costs a watcher the most.
mkdir "$data/busy"
(cd "$data/busy" && for i in $(seq 1 2000); do echo "$i" >"file$i.txt"; done)
article "$data/busy/busy.txt" busy.bin
{
    printf '=ybegin line=128 size='
    head -c 2000000 /dev/zero | tr '\0' 7
    printf ' name=huge.bin\r\n'
} >"$data/huge.txt"

step "start"
start
bar "$work/idle-bar.png"
shot start

step "four runs in a row, by click and Alt+D, each name typed over the one kept"
firstPlace=
for k in 1 2 3 4; do
    if [ $((k % 2)) = 1 ]; then
        click_button
        dialog_opens click
    else
        main_active
        xdotool key alt+d
        dialog_opens "Alt+D"
    fi
    if [ $k = 1 ]; then
        shot dialog-open
        # Moved by its title bar, as a user would, to see that it reopens there.
        xdotool mousemove $((X + WIDTH / 2)) $((Y - 10)) mousedown 1
        for i in 1 2 3 4 5 6; do
            sleep 0.05
            xdotool mousemove_relative -- -20 -10
        done
        xdotool mouseup 1
        sleep 0.5
        geometry "$dialog"
        firstPlace="$X,$Y ${WIDTH}x$HEIGHT"
        [ "$firstPlace" != "$dialogAt" ] || fail "the dialog could not be moved"
        dialogAt=$firstPlace
    fi
    [ "$dialogAt" = "$firstPlace" ] || fail "the dialog reopened at $dialogAt, not $firstPlace"
    [ $k = 2 ] && shot reopened-with-the-name-selected
    # The kept name is selected, so typing replaces it; only the typed file is decoded.
    rm -f "$data"/run*.bin
    xdotool type --delay 5 "$data/run$k.txt"
    sleep 0.3
    [ $k = 1 ] && shot typed-name-with-completions
    xdotool key Return
    within 10 decoded "$data/run$k.bin" || fail "run $k decoded nothing"
    dialog_closes
    outputs=$(cd "$data" && echo run*.bin)
    [ "$outputs" = "run$k.bin" ] || fail "run $k decoded $outputs"
    sleep 0.3
    no_box
    # Nothing else of the program stays on screen, such as the dialog's completion list.
    [ "$(xdotool search --onlyvisible --pid "$quarlin" | wc -l)" = 1 ] ||
        fail "more than the main window is left on screen after run $k"
    shot "after-run-$k"
done

step "the idle bar is still and empty after a one-file run"
bar "$work/bar-1.png"
sleep 0.5
bar "$work/bar-2.png"
same_picture "$work/bar-1.png" "$work/bar-2.png" || fail "the idle bar moves"
same_picture "$work/idle-bar.png" "$work/bar-1.png" || fail "the idle bar is not empty"

step "the idle program stays near 0 % CPU while a folder it showed keeps changing"
click_button
dialog_opens click
xdotool type --delay 5 "$data/busy"
xdotool key Return
sleep 1
xdotool type --delay 5 busy.txt
xdotool key Return
within 10 decoded "$data/busy/busy.bin" || fail "the run in the busy folder decoded nothing"
dialog_closes
sleep 0.5
watches=$(cat /proc/"$quarlin"/fdinfo/* 2>/dev/null | grep -c "^inotify wd:" || true)
[ "$watches" = 0 ] || fail "the idle program still watches $watches folders"
(for i in $(seq 1 400); do
    echo "$i" >>"$data/busy/file$((i % 50 + 1)).txt"
    echo "$i" >"$data/busy/changing-$((i % 7)).tmp"
    sleep 0.01
done) &
changer=$!
pids+=("$changer")
sleep 0.5
before=$(cpu_ticks)
sleep 4
used=$(($(cpu_ticks) - before))
wait "$changer" || true
percent=$((used * 100 * 100 / $(getconf CLK_TCK) / 400))
echo "CPU while idle: $used ticks in 4 s, ${percent} % of a core"
[ "$percent" -le 2 ] || fail "the idle program used $percent % of a core"

# A folder entered by typing shows its files at once, but in some checkouts the first click on
# them was lost when it came half a second after Return (every time) and never at 1.5 s: these
# steps wait that long.
step "a typed folder, then two files chosen with Ctrl+click"
click_button
dialog_opens click
xdotool type --delay 5 "$data/pick"
xdotool key Return
sleep 1.5
click_row 0 ctrl
click_row 1 ctrl
shot folder-then-two-files
xdotool key alt+o
within 10 decoded "$data/pick/p2.bin" || fail "the two files were not decoded"
decoded "$data/pick/p1.bin" || fail "the first of the two files was not decoded"
dialog_closes
sleep 0.3
no_box

step "a folder and a file chosen together"
click_button
dialog_opens click
xdotool type --delay 5 "$data/mixed"
xdotool key Return
sleep 1.5
click_row 0
click_row 1 ctrl
shot folder-and-file
xdotool key alt+o
within 10 decoded "$data/mixed/m1.bin" || fail "the file beside the folder was not decoded"
dialog_closes
sleep 0.3
no_box

step "a missing file's error box, then a run after it"
click_button
dialog_opens click
xdotool type --delay 5 "$data/missing.txt"
xdotool key Return
box_opens
shot missing-file-box
# The box belongs to the main window and shows the program's icon.
xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$main")" ||
    fail "the box does not belong to the main window"
# Set as the box is mapped, so on a busy machine it may come a moment after the window.
within 5 has_icon "$box" || fail "the box has no icon"
close_box
click_button
dialog_opens click
xdotool type --delay 5 "$data/run5.txt"
xdotool key Return
within 10 decoded "$data/run5.bin" || fail "the run after the error decoded nothing"
dialog_closes

step "a file that holds no yEnc data: a box says so"
printf 'Just a note, no article.\r\n' >"$data/note.txt"
click_button
dialog_opens click
xdotool type --delay 5 "$data/note.txt"
xdotool key Return
box_opens
shot nothing-found-box
close_box

step "the box for a huge field fits the screen"
click_button
dialog_opens click
xdotool type --delay 5 "$data/huge.txt"
xdotool key Return
box_opens 20
shot huge-field-box
on_screen "$box"
close_box

step "Alt+F4 quits"
quit_by_keys

step "a file given on the command line"
start "$data/line.txt"
within 10 decoded "$data/line.bin" || fail "the file on the command line was not decoded"
sleep 0.3
no_box
shot command-line
quit_by_keys

{
    printf '=ybegin line=128 size=307200000 name=long.bin\r\n'
    # yes ends on the closed pipe, which is what it is for here.
    (yes "$(printf 'k%.0s' $(seq 128))" || true) | head -n 2400000
    printf '=yend size=307200000 crc32=00000001\r\n'
} >"$data/long.txt"
article "$data/after-long.txt" after-long.bin

# Whether the bar differs from the picture $1 now.
bar_moved() {
    bar "$work/bar-now.png"
    ! same_picture "$1" "$work/bar-now.png"
}

step "a long run: the bar moves within its one file, and Esc asks whether to stop"
if can_hold_a_run "the bar within one file, and Esc"; then
    start_held "$data/long.txt" "$data/after-long.txt"
    main_active
    # The bar, pictured as the one long section is decoded, moves on from where it was.
    within 10 bar_moved "$work/idle-bar.png" || fail "the bar stayed empty in a long file"
    bar "$work/long-bar-1.png"
    within 10 bar_moved "$work/long-bar-1.png" || fail "the bar stood still in a long file"
    still_reading "$data/long.txt" "the bar was seen to move"
    shot bar-within-one-file
    hold
    still_reading "$data/long.txt" "Esc was pressed"
    xdotool key Escape
    box_opens
    # The question holds the run where it was.
    still_reading "$data/long.txt" "the stop question came"
    shot stop-question
    close_box alt+y
    # What is left of the section being written goes at full speed.
    unthrottle
    box_opens 60
    shot stopped-box
    close_box
    # Its bytes decode to "A"; what no section wrote would read 0xFF.
    [ "$(tail -c 16 "$data/long.bin")" = AAAAAAAAAAAAAAAA ] ||
        fail "the section being written was not finished"
    [ ! -e "$data/after-long.bin" ] || fail "the input after the stop was decoded"
    quit_by_keys
    rm -f "$data/long.bin"
fi

step "a folder dropped from another program: its text files are decoded, and a notification says so"
mkdir "$data/dropped"
article "$data/dropped/d1.txt" d1.bin
article "$data/dropped/d2.ntx" d2.bin
article "$data/dropped/d3.dat" d3.bin
start
"$dragSource" "$data/dropped" >>"$work/drag.log" 2>&1 &
dragPid=$!
pids+=("$dragPid")
within 10 xdotool search --onlyvisible --name '^Drag source$' >/dev/null ||
    fail "the drag source did not appear"
source=$(xdotool search --onlyvisible --name '^Drag source$' | head -n 1)
within 5 active "$source" || fail "the drag source did not get the keyboard"
geometry "$source"
# Pressed in the source, moved in steps as a hand would, let go over the window.
xdotool mousemove $((X + 100)) $((Y + 60)) mousedown 1
for step in 1 2 3 4; do
    sleep 0.2
    xdotool mousemove $((X + 100 + step * 10)) $((Y + 60 + step * 10))
done
for step in 1 2 3; do
    sleep 0.2
    xdotool mousemove "$buttonX" $((buttonY + 45 + step))
done
sleep 0.3
xdotool mouseup 1
within 10 decoded "$data/dropped/d2.bin" || fail "the dropped folder was not decoded"
decoded "$data/dropped/d1.bin" || fail "the first file of the dropped folder was not decoded"
[ ! -e "$data/dropped/d3.bin" ] || fail "a file of the dropped folder that is not text was decoded"
within 5 grep -qF "string \"d1.bin and 1 more written in $data/dropped\"" "$work/notify.log" ||
    fail "no notification of the dropped folder's files"
shot folder-dropped
no_box
kill "$dragPid"
quit_by_keys

step "a folder that refuses new files: the window asks for another and writes there"
place=$data
if [ "$(id -u)" = 0 ]; then
    # Root may write anywhere, so the program runs as nobody, for whom the folder is another's;
    # the program and its files go where nobody can reach them, whatever folder holds this test.
    place=$(mktemp -d /tmp/quarlin-nobody-XXXXXX)
    chmod 755 "$place"
    cp "$program" "$place/quarlin"
    mkdir -p "$place/home" "$place/runtime" "$place/chosen"
    chown nobody "$place/home" "$place/runtime" "$place/chosen"
    chmod 700 "$place/runtime"
    launcher=(setpriv --reuid=nobody --regid=nogroup --clear-groups
        env HOME="$place/home" XDG_RUNTIME_DIR="$place/runtime"
        XDG_CONFIG_HOME="$place/home/.config")
    own=$program
    program=$place/quarlin
else
    mkdir "$place/chosen"
fi
mkdir "$place/refusing"
article "$place/refusing/q1.txt" q1.bin
article "$place/refusing/q2.txt" q2.bin
[ "$(id -u)" = 0 ] || chmod 555 "$place/refusing"
start "$place/refusing/q1.txt" "$place/refusing/q2.txt"
box_opens
shot folder-refuses-question
xdotool key Return
within 5 one_window '^Choose a folder for the decoded files$' || fail "no folder dialog"
folderDialog=$(windows '^Choose a folder for the decoded files$')
within 5 active "$folderDialog" || fail "the folder dialog did not get the keyboard"
xdotool type --delay 5 "$place/chosen"
sleep 0.3
shot folder-dialog
xdotool key Return
within 10 decoded "$place/chosen/q2.bin" || fail "the files did not go to the folder chosen"
decoded "$place/chosen/q1.bin" || fail "the first file did not go to the folder chosen"
[ ! -e "$place/refusing/q1.bin" ] || fail "a file was written into the folder that refuses them"
sleep 0.3
no_box
shot written-in-the-folder-chosen
quit_by_keys
launcher=()
chmod 755 "$place/refusing"
if [ "$place" != "$data" ]; then
    program=$own
    rm -rf "$place"
fi

step "a post with a part missing and its recovery set beside it: Reparar mends it"
if command -v par2 >/dev/null; then
    mkdir "$work/corpus"
    "$makeCorpus" "$work/corpus" 3000000 100000 >/dev/null
    mkdir "$data/mend"
    cp "$work/corpus/original.bin" "$work/corpus/movie.bin"
    (cd "$work/corpus" && par2 create -q -q -r10 -n1 movie.par2 movie.bin)
    cp "$work/corpus/parts/"*.txt "$work/corpus/"movie*.par2 "$data/mend/"
    rm "$data/mend/part0007.txt"
    start "$data/mend/"part*.txt
    box_opens 30
    shot damage-box-with-reparar
    close_box alt+r
    box_opens 60
    shot repaired-box
    close_box
    cmp -s "$data/mend/movie.bin" "$work/corpus/original.bin" || fail "the repaired file differs"
    (cd "$data/mend" && par2 verify -q -q movie.par2) || fail "par2 does not call the set complete"
    quit_by_keys
else
    echo "par2 is missing: skipped"
fi

step "a post of RAR volumes with its recovery set, one volume's part left out: Reparar, then Extreure"
if command -v par2 >/dev/null && command -v python3 >/dev/null && command -v bsdtar >/dev/null; then
    # Three RAR 4 volumes of one file, of libarchive's tests: nothing in Debian makes RAR.
    volumes=$(dirname "$0")/../fixtures/archives
    rar=rar_multivolume_single_file
    mkdir "$work/rar" "$data/rar"
    cp "$volumes/$rar".part[123].rar "$work/rar/"
    chmod u+w "$work/rar/"*
    (cd "$work/rar" && par2 create -q -q -s1000 -r30 -n1 "$rar.par2" "$rar".part[123].rar)
    for k in 1 2 3; do
        (cd "$data/rar" && post_in_parts "$work/rar/$rar.part$k.rar" "vol$k" 3000)
    done
    cp "$work/rar/"*.par2 "$data/rar/"
    rm "$data/rar/vol2.part2.txt"
    start
    click_button
    dialog_opens click
    xdotool type --delay 5 "$data/rar"
    xdotool key Return
    names=
    for input in "$data/rar/"vol*.txt; do names+="\"${input##*/}\" "; done
    xdotool type --delay 5 "$names"
    xdotool key Return
    box_opens 30
    dialog_closes
    shot damage-box-of-the-volumes
    box_follows alt+r 60
    shot repaired-box-with-extreure
    box_follows alt+e
    shot extract-question
    box_follows alt+y 60
    shot extracted-box
    close_box
    cat "$work/rar/$rar".part[123].rar | bsdtar -xOf - >"$work/rar/expected.html"
    cmp -s "$data/rar/$rar/LibarchiveAddingTest.html" "$work/rar/expected.html" ||
        fail "the extracted file differs from the one in the intact volumes"
    quit_by_keys
else
    echo "par2, python3 or bsdtar is missing: skipped"
fi

step "closing the window during a long run: the damage box comes on its own, then the program ends"
if can_hold_a_run "closing the window during a run"; then
    start_held "$data/long.txt"
    hold
    main_active
    still_reading "$data/long.txt" "Alt+F4 was pressed"
    xdotool key alt+F4
    within 5 no_window '^Quarlin v0.3$' || fail "the window did not close"
    still_reading "$data/long.txt" "the window had closed"
    unthrottle
    box_opens 60
    shot damage-box-after-close
    no_window '^Quarlin v0.3$' || fail "the closed window came back with the box"
    xdotool key Return
    within 5 ended || fail "the program did not end after the box"
fi
rm -f "$data/long.txt" "$data/long.bin"

step "a missing file of a 2000-character path, given on the command line: its box fits the screen"
long=$data
for i in $(seq 1 10); do long+=/$i$(head -c 190 /dev/zero | tr '\0' x); done
start "$long/missing.txt"
box_opens
shot long-path-box
on_screen "$box"
close_box
quit_by_keys

step "a Spanish desktop, then a German one: Spanish, then English, down to Qt's own dialog"
# Only the variables choose: neither locale needs to be generated on the machine.
for desktop in es_ES.UTF-8:Abrir de_DE.UTF-8:Open; do
    launcher=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="${desktop%%:*}")
    start
    shot "window-${desktop%%.*}"
    main_active
    xdotool key alt+d
    within 5 one_window "^${desktop#*:}\$" || fail "no dialog titled ${desktop#*:} under ${desktop%%:*}"
    shot "dialog-${desktop%%.*}"
    xdotool key Escape
    within 5 no_window "^${desktop#*:}\$" || fail "the dialog stayed open"
    quit_by_keys
done
launcher=()

if [ ${#skipped[@]} -gt 0 ]; then
    (IFS=,; echo "SKIP: left out for want of a cpu controller: ${skipped[*]}; the rest passed")
    exit 77
fi
echo "All end-to-end checks passed; screenshots are in $work/shots"
