#!/usr/bin/env bash
# The program's command line, as a user types it: --help and --version answered on the terminal
# without a display, an unknown option refused, Qt's own options left to Qt, and after "--" every
# argument a file, whatever its name. The files are decoded by the real window, on Qt's offscreen
# platform.
#   bash tests/window/CommandLine.sh PROGRAM VERSION WORK
set -euo pipefail
program=$(realpath "$1")
version=$2
work=$3

rm -rf "$work"
mkdir -p "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
work=$(realpath "$work")
export HOME=$work XDG_RUNTIME_DIR=$work/runtime LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_STYLE_OVERRIDE

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
# Runs the program with the arguments after the expected status, its output streams to files; at
# first with no display at all, for what must not need one. A window that opened instead of an
# answer is ended after 20 seconds.
launch=(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
run() {
    local expected=$1
    shift
    local status=0
    "${launch[@]}" "$program" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" -eq "$expected" ] || fail "quarlin $*: exit status $status, not $expected"
}
expect() { # NAME FILE TEXT: the file holds exactly the text
    if [ "$(cat "$2")" != "$3" ]; then
        fail "$1: got $(printf '%q' "$(cat "$2")"), not $(printf '%q' "$3")"
    fi
}
usage='Usage: quarlin [OPTION...] [--] [FILE...]'

for option in --help -h; do
    run 0 $option
    [ "$(head -n 1 "$work/out")" = "$usage" ] || fail "quarlin $option: $(head -n 1 "$work/out")"
    grep -q -- '--version  print the version' "$work/out" || fail "quarlin $option: no --version line"
    expect "quarlin $option, standard error" "$work/err" ""
done
run 0 --version
expect "quarlin --version" "$work/out" "quarlin $version"
expect "quarlin --version, standard error" "$work/err" ""
# After a file name too, as long as no "--" came before.
run 0 some.ntx --version
expect "quarlin some.ntx --version" "$work/out" "quarlin $version"
if [ -w /dev/full ]; then
    status=0
    "$program" --help >/dev/full 2>"$work/err" || status=$?
    [ $status -eq 2 ] || fail "quarlin --help to a full disk: exit status $status, not 2"
    expect "quarlin --help to a full disk" "$work/err" "quarlin: cannot write to the standard output"
fi

export QT_QPA_PLATFORM=offscreen
launch=(timeout 20)
run 2 --fast
expect "quarlin --fast, standard output" "$work/out" ""
[ "$(head -n 2 "$work/err")" = "quarlin: unknown option --fast
$usage" ] || fail "quarlin --fast: $(cat "$work/err")"
run 2 -style fusion -x.ntx
[ "$(head -n 1 "$work/err")" = "quarlin: unknown option -x.ntx" ] ||
    fail "quarlin -style fusion -x.ntx: $(cat "$work/err")"
# A terminal's control characters in an option come out as escapes, not raw.
run 2 "$(printf -- '-\033]0;x\007')"
[ "$(head -n 1 "$work/err")" = 'quarlin: unknown option -\x1b]0;x\x07' ] ||
    fail "an option with control characters: $(head -n 1 "$work/err" | od -c | head -n 3)"

# Files whose names are options, ours and Qt's, after "--", and one before it beside Qt's own
# option: all four are decoded, by a window that stays open.
cd "$work/data"
section() { printf '=ybegin size=2 name=%s\r\nrr\r\n=yend size=2\r\n' "$1"; }
section plain.bin >plain.ntx
section help.bin >--help
section reverse.bin >-reverse
section dash.bin >-
"$program" -reverse plain.ntx -- --help -reverse - >"$work/out" 2>"$work/err" </dev/null &
pid=$!
# Whether the program's main thread waits in its event loop, which it does only when nothing is
# left to do: once the files are written, that is after the run and all it left to the loop, such
# as a quit. Where the kernel does not say where a thread waits, the wait runs to its end.
waiting() {
    case "$(cat /proc/$pid/wchan 2>/dev/null)" in
    *poll*) return 0 ;;
    *) return 1 ;;
    esac
}
for _ in $(seq 300); do
    all=1
    for name in plain help reverse dash; do
        [ "$(cat $name.bin 2>/dev/null)" = HH ] || all=0
    done
    [ $all -eq 1 ] && waiting && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if [ $all -eq 1 ]; then
    kill -0 $pid 2>/dev/null || fail "quarlin ended after decoding its files: $(cat "$work/err")"
else
    fail "quarlin -reverse plain.ntx -- --help -reverse - did not decode all four: $(ls) $(cat "$work/err")"
fi
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true

if [ $failed -eq 0 ]; then
    echo "passed"
fi
exit $failed
