#!/usr/bin/env bash
# quillon-cli over archives made on the spot with bsdtar: cataloged with --archives, entered by ls and search,
# marked in their JSON rows, and the damaged ones counted.
#   archives_test.sh PATH_TO_QUILLON_CLI
set -u
cli=$1
command -v bsdtar >/dev/null || { echo "bsdtar (libarchive-tools) is not installed: skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

q() { "$cli" --catalogs "$work/Catalogs" "$@"; }

mkdir -p "$work/in/2019/sub" "$work/src/Backups"
head -c 4411 /dev/zero > "$work/in/2019/IMG_4411.jpg"
printf 'abc' > "$work/in/2019/sub/b.txt"
(cd "$work/in" && bsdtar -a -cf "$work/src/Backups/photos-2019.zip" 2019 \
    && bsdtar --format 7zip -cf "$work/src/Backups/old.7z" 2019/sub \
    && bsdtar -czf "$work/src/Backups/t.tar.gz" 2019/IMG_4411.jpg \
    && bsdtar --format iso9660 -cf "$work/src/disc.iso" 2019)
head -c 200 "$work/src/Backups/photos-2019.zip" > "$work/src/Backups/cut.zip"
echo "no archive" > "$work/src/Backups/fake.7z"
echo "notes" > "$work/src/notes.txt"

check "catalog counts the archives it could not read" "1 folders, 7 files|2 archives could not be read" \
    "$(q catalog "$work/src" --name Disk1 --archives | paste -sd'|')"
check "ls marks archive rows" \
    '{"kind":"file","name":"photos-2019.zip","archive":true}' \
    "$(q ls --json 'Disk1:\Backups' | grep photos | sed -E 's/,"(kb|modified|media|info)":[^,}]*//g')"
check "ls steps into an archive" "IMG_4411.jpg|sub" \
    "$(q ls 'Disk1:\Backups\photos-2019.zip\2019' | cut -f1 | sort | paste -sd'|')"
check "ls steps into a disc image" "2019" "$(q ls 'Disk1:\disc.iso\' | cut -f1)"
check "a path into an archive that is not there" "1" "$(q ls 'Disk1:\Backups\photos-2019.zip\nope' >/dev/null 2>&1; echo $?)"
check "search finds members with the archive as a step of the path" \
    'Backups\photos-2019.zip\2019\|Backups\t.tar.gz\2019\|disc.iso\2019\' \
    "$(q search --name 'IMG_4411*' --json | sed -E 's/.*"path":"([^"]*)".*/\1/; s/\\\\/\\/g' | sort | paste -sd'|')"
check "member rows are marked" "3" "$(q search --name 'IMG_4411*' --json | grep -c '"in_archive":true')"
check "an archive is a search scope" "b.txt" \
    "$(q search --in 'Disk1:\Backups\old.7z' --name '*.txt' | cut -f1)"

check "where gives a member's archive" "$work/src/Backups/photos-2019.zip" \
    "$(q where 'Disk1:\Backups\photos-2019.zip\2019\IMG_4411.jpg')"

echo "new" > "$work/src/notes2.txt"
check "update lists the archives again" "+	notes2.txt|1 added, 0 removed, 0 changed|2 archives could not be read" \
    "$(q update Disk1 | paste -sd'|')"

# Without --archives nothing changes: no member is found.
q catalog "$work/src" --name Plain --again >/dev/null
check "without --archives members are not cataloged" "0" \
    "$(q search --in Plain --name 'IMG*' | wc -l)"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
