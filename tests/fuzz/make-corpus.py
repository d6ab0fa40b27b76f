#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small valid inputs of each reader, made here from the formats'
rules (nothing is taken from elsewhere). Run from anywhere; it rewrites tests/fuzz/corpus/<target>/ for the
targets below and leaves the others alone."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def fresh(target):
    shutil.rmtree(os.path.join(CORPUS, target), ignore_errors=True)


# ---- catalog files: header, then folder (tag 2) and file (tag 4) records, little-endian

def text(s):
    b = s.encode("utf-8") if isinstance(s, str) else s
    return struct.pack("<H", len(b)) + b


def dos(year, month, day, hour=12, minute=0, second=0):
    return struct.pack("<I", ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) |
                       (minute << 5) | (second // 2))


def header(path="/media/cdrom/", label="MUSIC_01", date=dos(2003, 5, 17, 14, 3, 8)):
    return text(path) + text(label) + date


def folder(depth, name, date=dos(2001, 2, 3)):
    return bytes([2, depth]) + text(name) + date


def file(name, kb=1, date=dos(2002, 1, 1), artist=None, title=None):
    record = bytes([4]) + text(name) + struct.pack("<i", kb) + date
    if name.lower().endswith(".mp3"):
        record += text(artist or "") + text(title or "")
    return record


def catalogs():
    fresh("catalog")
    put("catalog", "header-only", header())
    put("catalog", "flat", header() + file("a.txt", 2) + file("notes.mp3.txt") + file("mp3", 0))
    put("catalog", "music", header() + file("Intro.mp3", 812, dos(2002, 2, 1, 9), "Brass Ferns", " - Intro") +
        folder(2, "Music") + folder(3, "Rock") +
        file("Morning Tide.mp3", 5246, dos(2001, 3, 12, 14, 22, 10), "Brass Ferns", " - Morning Tide") +
        folder(2, "Docs") + file("readme.TXT", 3) + file("LIVE.MP3", 9000, artist="", title=""))
    put("catalog", "depths", header("/home/user/Photos/", "Photos") + folder(2, "A") + folder(3, "B") +
        folder(4, "C") + file("deep.jpg", 100) + folder(2, "D") + file("after.jpg", 7))
    deep = header("/srv/deep/", "deep")
    for depth in range(2, 40):
        deep += folder(depth, "level%d" % depth) + file("f%d" % depth, depth)
    put("catalog", "deep", deep)
    put("catalog", "utf8-names", header() + folder(2, "Caf\u00e9") + file("\u00e9t\u00e9.mp3", 4, artist="Bj\u00f6rk",
                                                                        title=" - J\u00f3ga"))
    put("catalog", "bad-dates", header() + folder(2, "Bad", b"\0\0\0\0") + file("dropped", 1, b"\0\0\0\0") +
        file("kept"))


# ---- ID3 tags: v2.2 (3-character frame ids), v2.3, v2.4 (synchsafe frame sizes), the v1 trailer

def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def tag(version, frames, flags=0):
    return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(frames)) + frames


def frame(version, fid, content):
    if version == 2:
        return fid + struct.pack(">I", len(content))[1:] + content
    size = synchsafe(len(content)) if version == 4 else struct.pack(">I", len(content))
    return fid + size + b"\0\0" + content


def v1(title, artist):
    return (b"TAG" + title.ljust(30, b"\0") + artist.ljust(30, b"\0") + b"Album".ljust(30, b"\0") + b"2001" +
            b"comment".ljust(30, b"\0") + b"\x11")


def id3():
    fresh("id3")
    audio = b"\xFF\xFB\x90\x64" + bytes(200)
    latin = lambda s: b"\0" + s
    put("id3", "v22", tag(2, frame(2, b"TP1", latin(b"Band")) + frame(2, b"TT2", latin(b"Song"))) + audio)
    put("id3", "v23", tag(3, frame(3, b"TPE1", latin(b"Nina Simone")) + frame(3, b"TIT2", latin(b"Sinnerman")) +
                      frame(3, b"TALB", latin(b"Pastel Blues")) + frame(3, b"TRCK", latin(b"9/9")) +
                      frame(3, b"COMM", b"\0eng\0a comment")) + audio)
    put("id3", "v24-utf8", tag(4, frame(4, b"TPE1", b"\x03Bj\xc3\xb6rk") + frame(4, b"TIT2", b"\x03J\xc3\xb3ga") +
                           frame(4, b"TDRC", b"\x032001")) + audio)
    put("id3", "v23-utf16", tag(3, frame(3, b"TPE1", b"\x01\xff\xfeB\0a\0n\0d\0") +
                            frame(3, b"TIT2", b"\x02\0S\0o\0n\0g")) + audio)
    put("id3", "v23-unsync", tag(3, frame(3, b"TPE1", latin(b"Un\xff\0sync")) + frame(3, b"TIT2", latin(b"T")),
                             flags=0x80) + audio)
    put("id3", "v1-only", audio + v1(b"Old Title", b"Old Band"))
    put("id3", "v2-and-v1", tag(3, frame(3, b"TIT2", latin(b"New"))) + audio + v1(b"Old", b"Band"))
    put("id3", "no-tag", audio)


# ---- settings files

def settings():
    fresh("settings")
    put("settings", "new-file", "[General]\nFirstStart=0\nCatalogFolder=./Catalogs/\nAutoOpen=1\nAskForLast=1\n"
        "[View]\nLV_ViewStyle=3\nSLV_ViewStyle=3\nStdBar=1\nPathBar=1\nAutoAdjust=1\n")
    put("settings", "crlf-comments", "; Quillon\r\n[general]\r\nfirststart=0\r\nCatalogFolder = \"  /media/Disks/  \""
        "\r\n\r\n[Other]\r\nX=1\r\n[VIEW]\r\nLV_ViewStyle=0x2\r\nSLV_ViewStyle=$1\r\nStdBar=-1\r\n")
    put("settings", "lone-cr", "[General]\rFirstStart=0\rCatalogFolder=./Catalogs/\r")
    put("settings", "odd", "[General\nFirstStart=abc\n=novalue\nCatalogFolder='quoted'\n[View]\nLV_ViewStyle=7")


# ---- masks: a selector byte (code page), the mask, then names, each ended by a zero byte

def masks():
    fresh("masks")
    cases = [
        ("*.mp3", ["a.MP3", "a.mp3.bak", "mp3"]),
        ("[a-c]*", ["Banana", "apple", "cherry"]),
        ("[!a-c]*", ["apple", "zebra", ""]),
        ("a*?", ["a", "ab"]),
        ("?a", ["a", "ba"]),
        ("[c-a]x", ["cx", "CX", "ax"]),
        ("*live*.mp3", ["Track live.mp3", "live.mp3.txt"]),
        ("x[!y]", ["x", "xz"]),
        ("*a*a*a*b", ["aaab", "abababab", "aaaa"]),
        ("[]", ["x"]),
        ("*[abc", ["a"]),
    ]
    for n, (mask, names) in enumerate(cases):
        for page in range(3):
            data = bytes([page]) + mask.encode() + b"\0" + b"\0".join(s.encode() for s in names)
            put("masks", "case%02d-page%d" % (n, page), data)
    put("masks", "utf8-accents", b"\0" + "\u00c4*".encode() + b"\0" + "\u00e4pfel".encode() + b"\0" +
        "\u00c4pfel".encode())
    put("masks", "1252-accents", b"\1\xc4*\0\xe4pfel\0\xc4pfel")


# ---- archives: small trees in the formats Python writes itself, and in those bsdtar writes when installed

def archives():
    import bz2
    import gzip
    import io
    import lzma
    import subprocess
    import tarfile
    import tempfile
    import zipfile
    fresh("archive")
    members = [("2019/IMG_4411.jpg", b"j" * 300), ("2019/sub/b.txt", b"abc"), ("top.txt", b"0123456789")]
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("empty/", (2019, 7, 1, 12, 0, 0)), b"")
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, (2019, 7, 1, 12, 0, 0)), data)
    zipped = buffer.getvalue()
    put("archive", "tree.zip", zipped)
    put("archive", "cut.zip", zipped[: len(zipped) // 2])
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w") as t:
        for member, data in members:
            info = tarfile.TarInfo(member)
            info.size = len(data)
            info.mtime = 1_500_000_000
            t.addfile(info, io.BytesIO(data))
    tar = buffer.getvalue()
    put("archive", "tree.tar", tar)
    put("archive", "tree.tar.gz", gzip.compress(tar, mtime=0))
    put("archive", "tree.tar.bz2", bz2.compress(tar))
    put("archive", "tree.tar.xz", lzma.compress(tar))
    with tempfile.TemporaryDirectory() as work:
        for member, data in members:
            os.makedirs(os.path.join(work, "in", os.path.dirname(member)), exist_ok=True)
            with open(os.path.join(work, "in", member), "wb") as f:
                f.write(data)
        for folder, _, files in os.walk(os.path.join(work, "in")):
            for name in files + [""]:
                os.utime(os.path.join(folder, name), (1_500_000_000, 1_500_000_000))
        for fmt, name in (("7zip", "tree.7z"), ("cpio", "tree.cpio"), ("xar", "tree.xar"),
                          ("iso9660", "tree.iso")):
            out = os.path.join(work, name)
            try:
                subprocess.run(["bsdtar", "--format", fmt, "-cf", out, "-C", os.path.join(work, "in"), "."],
                               check=True, capture_output=True)
            except (OSError, subprocess.CalledProcessError):
                continue
            with open(out, "rb") as f:
                data = f.read()
            # An ISO image is mostly zeros: gzip keeps the seed small, and the reader takes it through the filter.
            put("archive", name + ".gz" if fmt == "iso9660" else name, gzip.compress(data, mtime=0) if fmt == "iso9660" else data)


if __name__ == "__main__":
    catalogs()
    id3()
    settings()
    masks()
    archives()
