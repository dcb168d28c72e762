#!/usr/bin/env bash
# Fails when a library's objects need a symbol that only a library it does not link defines: the
# link edges an include check cannot see (a function declared in one folder and defined in
# another, a class whose key function sits elsewhere).
#   check_links.sh <nm> <library>=<archive>:<linked,...> ...
# The linked lists are the direct links; what they link in turn is reached as well.
set -euo pipefail
nm_tool=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: >"$tmp/links"
: >"$tmp/symbols"
for entry in "$@"; do
    lib=${entry%%=*}
    rest=${entry#*=}
    archive=${rest%%:*}
    linked=${rest#*:}
    if [ ! -f "$archive" ]; then
        echo "layering: $archive ($lib) is not built; build everything before this test" >&2
        exit 1
    fi
    echo "$lib ${linked//,/ }" >>"$tmp/links"
    # POSIX format: "<archive>[<member>]: <symbol> <type> ...", external symbols only.
    "$nm_tool" -A -g -P "$archive" | awk -v lib="$lib" '{
        member = $1; sub(/^.*\[/, "", member); sub(/\]:$/, "", member)
        print lib, member, $2, $3
    }' >>"$tmp/symbols"
done

awk '
    FNR == NR {
        for (i = 2; i <= NF; ++i) direct[$1] = direct[$1] " " $i
        libs[$1] = 1
        next
    }
    # Strong definitions only: inline functions and templates are defined weakly wherever used.
    $4 ~ /^[TDBR]$/ { owner[$3] = $1; next }
    $4 == "U" { need[++n] = $1 "|" $2 "|" $3 }
    function reaches(from, to,    queue, seen, head, tail, cur, parts, k, i) {
        if (from == to) return 1
        queue[1] = from; head = 1; tail = 1; seen[from] = 1
        while (head <= tail) {
            cur = queue[head++]
            k = split(direct[cur], parts, " ")
            for (i = 1; i <= k; ++i) {
                if (parts[i] == to) return 1
                if (!(parts[i] in seen)) { seen[parts[i]] = 1; queue[++tail] = parts[i] }
            }
        }
        return 0
    }
    END {
        bad = 0
        for (i = 1; i <= n; ++i) {
            split(need[i], f, "|")
            if (!(f[3] in owner)) continue  # a system or third-party library
            to = owner[f[3]]
            key = f[1] SUBSEP to
            if (!(key in verdict)) verdict[key] = reaches(f[1], to)
            if (!verdict[key]) {
                print f[1] ": " f[2] " needs " f[3] ", defined in " to ", which " f[1] " does not link"
                bad = 1
            }
        }
        exit bad
    }
' "$tmp/links" "$tmp/symbols" | c++filt >"$tmp/report" || {
    sort -u "$tmp/report" >&2
    exit 1
}
