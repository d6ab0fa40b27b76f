# Shell pieces shared by the bench/run-*.sh scripts: source it.

# Wall milliseconds of one command, run in the folder given first.
wall_ms() {
    local dir=$1
    shift
    local start
    start=$(date +%s%N)
    (cd "$dir" && "$@" > /dev/null)
    echo $((($(date +%s%N) - start) / 1000000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3fx", a / b }'; }
