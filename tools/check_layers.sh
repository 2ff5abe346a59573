#!/usr/bin/env bash
# Checks the layers of the code on its includes, which are written from the top of the source tree
# ("engine/Unithread.h"), so that the folder of every included header shows.
#
#   base  <-  web                       (the site: HTTP)
#   base  <-  refdb  <-  offline         (the code store; the local index)
#   web, offline  <-  engine  <-  cli, app
#
# A folder may include itself and the layers below it; web and offline know nothing of each other,
# so that the local index never links the HTTP client. desktop (taskbar progress, repaint fix)
# is used by app only. Qt is included only by app, desktop and the tests; a face (app, cli) by
# nothing but itself and the tests, which may include anything. tools/ holds standalone programs
# that may use the core (base to engine). A header of the project is never included by its bare name;
# only generated headers are (ui_MainForm.h, QuorrelVersion.h, the tests' .moc files).
# Usage: tools/check_layers.sh  (exit 1 and one line a wrong include when the rules are broken)
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A may_include=(
    [base]="base"
    [web]="base web"
    [refdb]="base refdb"
    [offline]="base refdb offline"
    [engine]="base web refdb offline engine"
    [cli]="base web refdb offline engine cli"
    [app]="base web refdb offline engine desktop app"
    [desktop]="desktop"
    [tools]="base web refdb offline engine"
    [tests]="base web refdb offline engine cli app desktop tests"
)
qt_folders=" app desktop tests "
generated='^(ui_[A-Za-z]+\.h|QuorrelVersion\.h|[A-Za-z]+\.moc)$'

problems=0
report() {
    echo "$1: $2" >&2
    problems=$((problems + 1))
}

for folder in "${!may_include[@]}"; do
    [ -d "$folder" ] || continue
    allowed=" ${may_include[$folder]} "
    while IFS=: read -r file line text; do
        place=$file:$line
        include=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//; s/[[:space:]]*(\/\/.*)?$//' <<<"$text")
        case $include in
        \"*\")
            header=${include:1:-1}
            if [[ $header != */* ]]; then
                [[ $header =~ $generated ]] ||
                    report "$place" "\"$header\" is to be included from the top of the tree, with its folder"
                continue
            fi
            top=${header%%/*}
            [ "$top" = tests ] && [ "$folder" != tests ] && { report "$place" "$folder may not include the tests ($header)"; continue; }
            [ -n "${may_include[$top]+set}" ] || continue # not one of our layers
            [[ $allowed == *" $top "* ]] || report "$place" "$folder may not include $top ($header)"
            ;;
        \<Q*)
            [[ $qt_folders == *" $folder "* ]] || report "$place" "$folder may not include Qt ($include)"
            ;;
        esac
    done < <(find "$folder" \( -name '*.cpp' -o -name '*.h' -o -name '*.in' \) -print0 |
        xargs -0 grep -nH -E '^[[:space:]]*#[[:space:]]*include' || true)
done

if [ "$problems" -ne 0 ]; then
    echo "tools/check_layers.sh: $problems include(s) against the layers of the code" >&2
    exit 1
fi
echo "tools/check_layers.sh: the includes follow the layers"
