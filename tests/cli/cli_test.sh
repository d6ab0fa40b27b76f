#!/usr/bin/env bash
# End-to-end checks of quillon-cli: catalog a small tree, then list, search and match through the commands,
# checking output and exit status as a script would rely on them.
#   cli_test.sh PATH_TO_QUILLON_CLI
set -u
cli=$1
work=$(mktemp -d)
loop=""
trap 'umount "$work/m1" "$work/m2" 2>/dev/null; [ -n "$loop" ] && losetup -d "$loop"; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

q() { "$cli" --catalogs "$work/Catalogs" "$@"; }

mkdir -p "$work/src/Music/Rock" "$work/src/Docs"
printf 'ID3\x03\x00\x00\x00\x00\x00\x1eTPE1\x00\x00\x00\x05\x00\x00\x00BandTIT2\x00\x00\x00\x05\x00\x00\x00Song' \
    > "$work/src/Music/Rock/01.MP3"
head -c 1025 /dev/zero > "$work/src/Docs/notes.txt"
: > "$work/src/Docs/empty.txt"
touch -d '2003-05-17 14:03:08' "$work/src/Docs/notes.txt"

check "catalog prints counts" "3 folders, 3 files" "$(q catalog "$work/src" --name 'AC/DC' 2>/dev/null)"
check "catalog file and volume data file names are escaped" "AC~47DC.qvl AC~47DC.qvx" \
    "$(ls "$work/Catalogs" | paste -sd' ')"
q catalog "$work/src" --name 'ac/dc' >/dev/null 2>"$work/err"
check "same name is refused without --replace" "3 There is a volume with the same name. Update it?" "$? $(cat "$work/err")"
q catalog "$work/src" --name 'Disk~1' >/dev/null 2>"$work/err"
check "tilde and digit refused" "3 fName cannot contain \"~\" character followed by number." "$? $(cat "$work/err")"
q catalog "$work/src" --name 'Other' >/dev/null 2>&1
check "already cataloged is refused without --again" "3" "$?"

check "volumes json" '{"name":"AC/DC","folders":3,"files":3,"kb":3,"label":"src","source":"'"$work"'/src/","description":null,"online":"'"$work"'/src"}' \
    "$(q volumes --json | sed -E 's/"cataloged":"[^"]*",//; s/"uuid":[^,]*,"fs_label":[^,]*,"fs":[^,]*,"kind":[^,]*,"capacity":[^,]*,"free":[^,]*,//')"
check "volumes json: kind of a folder below a mount point, capacity and free space in bytes" "folder yes" \
    "$(q volumes --json | sed -E 's/.*"kind":"([a-z]+)","capacity":([0-9]+),"free":([0-9]+).*/\1 \2 \3/' |
        awk '{ print $1, ($2 > 0 && $3 <= $2) ? "yes" : "no" }')"
q describe 'AC/DC' 'Blue box, "shelf" 3'
check "describe sets the description" '0 "description":"Blue box, \"shelf\" 3",' \
    "$? $(q volumes --json | grep -o '"description":.*,')"
check "describe prints it" 'Blue box, "shelf" 3' "$(q describe 'AC/DC')"
q describe Nope 2>"$work/err"
check "describe of an unknown volume" "1 Volume not found: Nope" "$? $(cat "$work/err")"
q describe 'AC/DC' ''
check "an empty description clears it" "0 " "$? $(q describe 'AC/DC')"
check "ls puts folders first, then names by collation" "folder Docs|folder Music" \
    "$(q ls 'ac/dc:' --json | sed 's/.*"kind":"\([a-z]*\)","name":"\([^"]*\)".*/\1 \2/' | paste -sd'|')"
check "ls json of a file, path in any letter case" \
    '{"kind":"file","name":"notes.txt","kb":2,"modified":"2003-05-17T14:03:08","media":null,"info":null}' \
    "$(q ls 'AC/DC:\DOCS\' --json | grep notes.txt)"
check "ls rows in name order" "empty.txt notes.txt" "$(q ls 'AC/DC:\Docs' | cut -f1 | paste -sd' ')"
check "ls of a file-less path" "1" "$(q ls 'AC/DC:\Nope' >/dev/null 2>&1; echo $?)"
check "path not found message" "Path not found!" "$(q ls 'AC/DC:\Nope' 2>&1 >/dev/null)"

check "online lists the volume at its folder" "AC/DC	$work/src" "$(q online)"
check "online json" '{"name":"AC/DC","path":"'"$work"'/src"}' "$(q online --json)"
check "where of a file, names in any letter case" "$work/src/Docs/notes.txt" "$(q where 'ac/dc:\docs\NOTES.TXT')"
check "where of a folder" "$work/src/Music/Rock" "$(q where 'AC/DC:\Music\Rock\')"
check "where of a path the catalog does not hold" "1 Path not found!" \
    "$(q where 'AC/DC:\Docs\nope.txt' 2>"$work/err" >/dev/null; echo "$? $(cat "$work/err")")"
mv "$work/src" "$work/moved"
check "where when the volume is offline" "1 Volume is not online: AC/DC" \
    "$(q where 'AC/DC:\Docs\notes.txt' 2>"$work/err" >/dev/null; echo "$? $(cat "$work/err")")"
check "online lists nothing then" "" "$(q online)"
check "volumes json: online is null then" '"online":null}' "$(q volumes --json | grep -o '"online":.*')"
mv "$work/moved" "$work/src"

check "mp3 media in search json" \
    '{"kind":"file","name":"01.MP3","volume":"AC/DC","path":"Music\\Rock\\","kb":1,"media":"Band - Song","info":{"artist":"Band","title":"Song"}}' \
    "$(q search --name '*.mp3' --json | sed 's/"modified":"[^"]*",//')"
check "artist criterion" "01.MP3" "$(q search --artist band | cut -f1)"
check "contained text matches folders and files" "Docs Rock" "$(q search --name 'o' --sort name | cut -f1 | grep -v txt | tr '\n' ' ' | sed 's/ $//')"
check "size at least" "notes.txt" "$(q search --at-least 2 | cut -f1)"
check "between dates" "notes.txt" "$(q search --between 2003-05-17 2003-05-18 | cut -f1)"
q search --name '*[a-' >/dev/null 2>"$work/err"
check "invalid mask" "1 '*[a-' is an invalid mask at (5)" "$? $(cat "$work/err")"
check "match" "fits no" "$(q match '[!b]*.MP?' a.mp3 b.mp3 | tr '\n' ' ' | sed 's/ $//')"
q search --name '*.mp3' --report "$work/report.txt" >/dev/null
check "report lines end in CR LF" "Criteria: *.mp3"$'\r' "$(head -n 1 "$work/report.txt")"

cp "$work/Catalogs/AC~47DC.qvl" "$work/Catalogs/Other.qvl"
q rename Other 'ac/dc' 2>"$work/err"
check "rename onto another volume is refused without --replace" \
    "3 There is a volume with the same name. Update it? AC~47DC.qvl AC~47DC.qvx Other.qvl" \
    "$? $(cat "$work/err") $(ls "$work/Catalogs" | paste -sd' ')"
q rename Other 'ac/dc' --replace
check "rename --replace replaces the other volume, its data file too" "0 ac~47dc.qvl" "$? $(ls "$work/Catalogs")"
q describe 'ac/dc' 'Shelf 3'
check "describe makes a data file for a catalog file without one" "ac~47dc.qvl ac~47dc.qvx" \
    "$(ls "$work/Catalogs" | paste -sd' ')"
q rename 'ac/dc' 'Disk~1' 2>"$work/err"
check "rename refuses tilde and digit" "3 fName cannot contain \"~\" character followed by number." \
    "$? $(cat "$work/err")"
q rename 'ac/dc' 'Rock:Pop'
check "rename gives both files the encoded name" "0 Rock~58Pop.qvl Rock~58Pop.qvx Shelf 3" \
    "$? $(ls "$work/Catalogs" | paste -sd' ') $(q describe 'Rock:Pop')"
q rename Nope Other 2>"$work/err"
check "rename of an unknown volume" "1 Volume not found: Nope" "$? $(cat "$work/err")"
if [ "$(id -u)" -ne 0 ]; then  # root deletes from a read-only folder
    chmod a-w "$work/Catalogs"
    q delete 'Rock:Pop' 2>"$work/err"
    check "delete of a file that cannot go is refused without --force" \
        "3 Catalog file is missing. Do you want to delete the node anyway?" "$? $(cat "$work/err" | paste -sd' ')"
    q delete 'Rock:Pop' --force 2>/dev/null
    check "delete --force goes on" "0" "$?"
    chmod u+w "$work/Catalogs"
fi
q delete 'Rock:Pop'
check "delete removes the catalog file and its data file" "0 " "$? $(ls "$work/Catalogs")"
q delete 'Rock:Pop' 2>"$work/err"
check "delete of an unknown volume" "1 Volume not found: Rock:Pop" "$? $(cat "$work/err")"

check "media command" $'Band\t - Song' "$("$cli" media "$work/src/Music/Rock/01.MP3")"
q bogus >/dev/null 2>&1
check "unknown command is a usage error" "2" "$?"

mkdir -p "$work/upd/Old" "$work/upd/Keep"
echo old > "$work/upd/Old/old.txt"
echo same > "$work/upd/Keep/same.txt"
echo size > "$work/upd/Keep/size.txt"
q catalog "$work/upd" --name Upd >/dev/null
sum=$(cat "$work/Catalogs/Upd.qvl" "$work/Catalogs/Upd.qvx" | md5sum)
check "update of an unchanged volume" "0 added, 0 removed, 0 changed" "$(q update Upd)"
check "an unchanged volume is not written" "$sum" "$(cat "$work/Catalogs/Upd.qvl" "$work/Catalogs/Upd.qvx" | md5sum)"
rm -r "$work/upd/Old"
echo longer >> "$work/upd/Keep/size.txt"
mkdir "$work/upd/New"
echo new > "$work/upd/New/new.txt"
check "update lists the changes in path order" \
    "$(printf '~\tKeep\\size.txt\n+\tNew\\\n+\tNew\\new.txt\n-\tOld\\\n-\tOld\\old.txt\n2 added, 2 removed, 1 changed')" \
    "$(q update Upd)"
check "the updated catalog holds the new tree" "new.txt" "$(q ls 'Upd:\New' | cut -f1)"
echo again >> "$work/upd/New/new.txt"
check "update json" '{"change":"changed","kind":"file","path":"New\\new.txt"}' "$(q update Upd --json)"
mv "$work/upd" "$work/upd2"
q update Upd 2>"$work/err"
check "update of an offline volume" "1 Volume is not online: Upd" "$? $(cat "$work/err")"
q update Nope 2>"$work/err"
check "update of an unknown volume" "1 Volume not found: Nope" "$? $(cat "$work/err")"

# A disk made in a file and mounted through a loop device, as it comes and goes at other mount points.
if [ "$(id -u)" -eq 0 ] && truncate -s 16M "$work/disk.img" && mkfs.ext4 -q -F -L QCLI "$work/disk.img" >/dev/null 2>&1 &&
    loop=$(losetup -f --show "$work/disk.img" 2>/dev/null) && mkdir -p "$work/m1" "$work/m2" &&
    mount "$loop" "$work/m1" 2>/dev/null; then
    mkdir -p "$work/m1/Music"
    echo a > "$work/m1/Music/a.txt"
    q catalog "$work/m1/Music" --name Loop >/dev/null
    check "a loop disk is online where it was cataloged" "$work/m1/Music" "$(q online | grep ^Loop | cut -f2)"
    umount "$work/m1"
    check "offline once unmounted" "" "$(q online | grep ^Loop)"
    mount "$loop" "$work/m2"
    check "online again at another mount point" "$work/m2/Music/a.txt" "$(q where 'Loop:\a.txt')"
    echo b > "$work/m2/Music/b.txt"
    check "updated at the other mount point" "$(printf '+\tb.txt\n1 added, 0 removed, 0 changed')" "$(q update Loop)"
else
    echo "skipped: the loop disk checks need root, a loop device and an ext4 mount"
fi

# Duplicates: the same content under other names across volumes with checksums; a flipped byte is no copy.
dup="$work/dup"
mkdir -p "$dup/one/sub" "$dup/two"
head -c 300000 /dev/urandom > "$dup/one/a.bin"
cp "$dup/one/a.bin" "$dup/one/sub/b.bin"
cp "$dup/one/a.bin" "$dup/two/c.bin"
cp "$dup/one/a.bin" "$dup/two/flipped.bin"
printf '\x00' | dd of="$dup/two/flipped.bin" bs=1 seek=1000 conv=notrunc status=none
d() { "$cli" --catalogs "$dup/Catalogs" "$@"; }
d catalog "$dup/one" --name One --checksums >/dev/null && d catalog "$dup/two" --name Two --checksums >/dev/null
check "duplicates by checksum" $'300000 bytes, 3 copies, 600000 bytes wasted|\tOne:\\a.bin|\tOne:\\sub\\b.bin|\tTwo:\\c.bin' \
    "$(d duplicates | paste -sd'|')"
check "duplicates json" '{"size":300000,"copies":3,"waste":600000,"files":[{"volume":"One","path":"One:\\a.bin"},{"volume":"One","path":"One:\\sub\\b.bin"},{"volume":"Two","path":"Two:\\c.bin"}],"probable":false}' \
    "$(d duplicates --json)"
check "a minimum size above every file" "" "$(d duplicates --min-size 300)"
d duplicates --by size >/dev/null 2>&1
check "an unknown key is a usage error" "2" "$?"

# Verify: a byte flipped with the date put back is damage; a file gone and one added are told too.
out=$(d verify One); status=$?
check "a volume as cataloged verifies" "0 0 missing, 0 new, 0 changed, 0 damaged" "$status $out"
stamp=$(stat -c %y "$dup/one/a.bin")
printf '\x01' | dd of="$dup/one/a.bin" bs=1 seek=5 conv=notrunc status=none
touch -d "$stamp" "$dup/one/a.bin"
rm "$dup/one/sub/b.bin"
out=$(d verify One); status=$?
check "verify finds the damage" "4 missing|sub\\b.bin|damaged|a.bin|1 missing, 0 new, 0 changed, 1 damaged" \
    "$status $(printf '%s' "$out" | tr '\t' '|' | paste -sd'|')"

echo "cli: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
