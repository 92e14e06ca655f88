#!/usr/bin/env bash
# Each .ts file translates, in full, every text that the sources mark: lupdate reads the sources
# into a copy of it, as the update_translations target would, and lrelease must then find no text
# unfinished or untranslated.
#   bash Complete.sh LUPDATE LRELEASE INCLUDE_DIR WORK_DIR TS_FILE... -- SOURCE...
set -euo pipefail
lupdate=$1 lrelease=$2 include=$3 work=$4
shift 4
files=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    files+=("$1")
    shift
done
shift
rm -rf "$work"
mkdir -p "$work"
failed=0
for file in "${files[@]}"; do
    copy=$work/$(basename "$file")
    cp "$file" "$copy"
    # A text lupdate cannot read is one no translation can reach.
    if ! warnings=$("$lupdate" -silent -locations none -no-obsolete -I "$include" "$@" -ts "$copy" 2>&1) ||
        [ -n "$warnings" ]; then
        printf 'lupdate: %s\n' "$warnings" >&2
        exit 1
    fi
    report=$("$lrelease" "$copy" -qm "${copy%.ts}.qm")
    if ! grep -q ' finished and 0 unfinished)' <<<"$report" || grep -q untranslated <<<"$report"; then
        echo "$(basename "$file"): not every text is translated:" >&2
        printf '%s\n' "$report" >&2
        diff -u "$file" "$copy" >&2 || true
        failed=1
    else
        echo "$(basename "$file"): complete"
    fi
done
exit $failed
