#!/usr/bin/env bash
# Fails when a file of decoding/, window/ or command/ includes a header of ours that its wing may
# not, by the table in README.md's Layout section; prints each such include.
set -euo pipefail
cd "$(dirname "$0")/.."

# What any file may include: what a run found and its words.
anyone='decoding/Report\.h|decoding/report/[^/]+'
# What the program's faces may include: the run and what it returns, its errors, and names as the
# desktop shows them.
face='decoding/(DecodeFile|Errors)\.h|decoding/fields/Names\.h'
errors='decoding/Errors\.h'
names='decoding/fields/Names\.h'

# The headers that the file $1 may include, as an extended regular expression.
Allowed() {
    case $1 in
    decoding/Report.h) echo '' ;;            # nothing of ours, so that anyone may
    decoding/Errors.h) echo "$anyone" ;;     # only what a run found and its words
    decoding/kernels/*) echo "decoding/kernels/.*|$anyone" ;;
    decoding/fields/*) echo "decoding/(fields|kernels)/.*|$errors|$anyone" ;;
    decoding/files/*) echo "decoding/(files|kernels)/.*|$names|$errors|$anyone" ;;
    decoding/unpack/*) echo "decoding/(unpack|files|kernels)/.*|$names|$errors|$anyone" ;;
    decoding/repair/*) echo "decoding/(repair|files|kernels)/.*|$names|$errors|$anyone" ;;
    decoding/report/*) echo "decoding/(report|fields)/.*|$anyone" ;;
    decoding/*/*) echo '' ;; # a new wing, until it has its row here and in the table
    decoding/*) echo 'decoding/.*' ;;
    window/*) echo "window/.*|$face|$anyone" ;;
    command/*) echo "command/.*|$face|$anyone" ;;
    esac
}

status=0
while IFS= read -r -d '' file; do
    allowed=$(Allowed "$file")
    while IFS=: read -r line text; do
        header=${text#*\"}
        header=${header%%\"*}
        # Ours are named from the project's root; anything else is not ours to check.
        [[ $header == */* && -d ${header%%/*} ]] || continue
        if ! [[ $header =~ ^($allowed)$ ]]; then
            echo "$file:$line: includes $header, which README.md's Layout does not let it"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files -z --cached --others --exclude-standard -- \
    'decoding/*.h' 'decoding/*.cpp' 'decoding/*.inc' 'window/*.h' 'window/*.cpp' \
    'command/*.h' 'command/*.cpp')
exit $status
