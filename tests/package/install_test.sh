#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get, checks what it puts on the desktop, starts
# the installed quarlin on a saved article under Xvfb until the file it carries is written, and
# removes the package again. Installing needs root: elsewhere it says so and skips.
#   bash tests/package/install_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

say() { echo "package test: $*"; }
fail() {
    say "FAILED: $*"
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    say "skipped, installing a package needs root"
    exit 0
fi
if ! command -v apt-get >/dev/null; then
    say "skipped, this system has no apt-get"
    exit 0
fi
# Another checkout's test run on this machine installs and removes the same package: one at a time.
exec 9>/var/lock/quarlin-package-test.lock
flock -w 900 9 || fail "another package test has held the lock for 15 minutes"
installed() { dpkg-query -W -f='${Status}' quarlin 2>/dev/null | grep -q 'install ok installed'; }
if installed; then
    say "skipped, a quarlin package is installed here already and is left as it is"
    exit 0
fi

bash scripts/setup.sh --program dpkg-dev file desktop-file-utils appstream lintian xvfb

rm -f build/program/quarlin_*.deb
cmake --workflow --preset package
debs=(build/program/quarlin_*_"$(dpkg --print-architecture)".deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "no single package in build/program: ${debs[*]}"
fi
deb=${debs[0]}
say "built $deb"
dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
version=$(dpkg-deb -f "$deb" Version)

# Debian's own checks of a package (its fields, its documentation, manual pages for its programs),
# with warnings counted as failures too.
lintian --fail-on error,warning "$deb" || fail "lintian finds errors or warnings in $deb"
say "lintian $deb: no error or warning"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if installed; then
        DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q -o DPkg::Lock::Timeout=300 \
            quarlin >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
"${apt[@]}" install "./$deb"
installed || fail "apt-get did not install $deb"

# What this package itself owns; the files other parts of the project add are their tests' concern.
desktop=/usr/share/applications/quarlin.desktop
metainfo=/usr/share/metainfo/org.quarlin.quarlin.metainfo.xml
docs=(/usr/share/man/man1/quarlin.1.gz /usr/share/doc/quarlin/copyright
    /usr/share/doc/quarlin/changelog.gz)
for file in /usr/bin/quarlin $desktop /usr/share/icons/hicolor/scalable/apps/quarlin.svg \
    /usr/share/mime/packages/quarlin.xml $metainfo "${docs[@]}"; do
    if [ ! -f "$file" ] || ! dpkg-query -S "$file" >/dev/null 2>&1; then
        fail "the package does not install $file"
    fi
done
[ -x /usr/bin/quarlin ] || fail "/usr/bin/quarlin is not executable"
# Answered on the terminal, with no display.
answer=$(env -u DISPLAY /usr/bin/quarlin --version) || fail "quarlin --version failed: $answer"
[ "$answer" = "quarlin $version" ] || fail "quarlin --version says $answer, not quarlin $version"
grep -q "<release version=\"$version\"" $metainfo || fail "$metainfo has no release $version"
say "the installed quarlin is version $version, as the package and its metainfo say"

# Both validators, with warnings counted as failures too.
report=$(desktop-file-validate $desktop 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
say "desktop-file-validate $desktop: no complaint"
appstreamcli validate --no-net --pedantic $metainfo || fail "appstreamcli validate rejects $metainfo"

# The triggers of shared-mime-info and desktop-file-utils have run: *.ntx is a plain-text type of
# its own, Quarlin is offered for it, and nothing ties Quarlin to text/plain, whose default a desktop
# could otherwise give it.
grep -qx 'text/x-ntx:\*\.ntx' /usr/share/mime/globs || fail "the MIME database has no *.ntx glob"
grep -qx 'text/x-ntx text/plain' /usr/share/mime/subclasses ||
    fail "text/x-ntx is not a subclass of text/plain in the MIME database"
cache=/usr/share/applications/mimeinfo.cache
grep -E '^text/x-ntx=' $cache | grep -q 'quarlin\.desktop' ||
    fail "$cache does not offer quarlin.desktop for text/x-ntx"
if grep -E '^text/plain=' $cache | grep -q 'quarlin\.desktop'; then
    fail "$cache ties quarlin.desktop to text/plain"
fi
say "the MIME and desktop databases know text/x-ntx and tie Quarlin to it alone"

# The installed program, started on a file as a file manager does, decodes it.
cp tests/package/article.ntx "$work/"
expected='Quarlin was installed, started on this file, and decoded it.'
mkdir -m 700 "$work/runtime"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(cat "$work/display") XDG_RUNTIME_DIR=$work/runtime HOME=$work \
    /usr/bin/quarlin "$work/article.ntx" >"$work/quarlin.log" 2>&1 &
quarlin=$!
pids+=("$quarlin")
decoded=0
for _ in $(seq 300); do
    if [ -f "$work/installed.txt" ] && cmp -s "$work/installed.txt" <(printf '%s\n' "$expected"); then
        decoded=1
        break
    fi
    kill -0 $quarlin 2>/dev/null || break
    sleep 0.1
done
if [ $decoded -eq 0 ]; then
    cat "$work/quarlin.log"
    kill -0 $quarlin 2>/dev/null || fail "the installed quarlin ended before it decoded its file"
    fail "the installed quarlin did not decode the file it was given within 30 s"
fi
kill -0 $quarlin 2>/dev/null || fail "the installed quarlin ended after decoding"
say "the installed quarlin decoded $work/article.ntx into installed.txt"
kill $quarlin
wait $quarlin 2>/dev/null || true

"${apt[@]}" remove --purge quarlin
installed && fail "apt-get did not remove quarlin"
for file in /usr/bin/quarlin $desktop $metainfo /usr/share/mime/packages/quarlin.xml "${docs[@]}"; do
    [ ! -e "$file" ] || fail "$file is left behind after removal"
done
if grep -q 'quarlin\.desktop' $cache || grep -q 'text/x-ntx' /usr/share/mime/globs; then
    fail "the desktop or MIME database still names Quarlin after removal"
fi
say "passed: built, installed, validated, started on a file, decoded it, removed"
