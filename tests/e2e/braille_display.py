#!/usr/bin/python3
"""Plays a braille display (40 cells unless told) on BRLTTY's Virtual driver (its server end, a Unix socket).

Usage: braille_display.py SOCKET DIR [CELLS]
The latest "Visual" and "Braille" lines from BRLTTY are written to DIR/visual and DIR/braille
(each replaced whole, a line appended to DIR/visual.log for every change, and to
DIR/visual.times with the moment it came, in seconds since the epoch); every line written
into the named pipe DIR/keys is sent to BRLTTY as a command ("Route 5", "FWinRt", "LnDn").
"""
import os
import socket
import sys
import threading
import time

sock_path, out_dir = sys.argv[1], sys.argv[2]
cells = int(sys.argv[3]) if len(sys.argv) > 3 else 40

conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
for _ in range(200):
    try:
        conn.connect(sock_path)
        break
    except OSError:
        time.sleep(0.05)
else:
    sys.exit("no BRLTTY virtual driver at " + sock_path)
conn.sendall(b"cells %d\n" % cells)


def replace(name, text):
    tmp = os.path.join(out_dir, name + ".tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    os.replace(tmp, os.path.join(out_dir, name))


def unquote(s):
    s = s.strip()
    if len(s) >= 2 and s[0] == '"' and s[-1] == '"':
        s = s[1:-1]
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            if n in "Xx":
                out.append(chr(int(s[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append(n)
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def keys():
    # Raw reads: a buffered reader could hold a key back until more follow.
    fd = os.open(os.path.join(out_dir, "keys"), os.O_RDONLY)
    pending = b""
    while True:
        data = os.read(fd, 4096)
        if not data:
            time.sleep(0.05)
            continue
        pending += data
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            if line.strip():
                conn.sendall(line.strip() + b"\n")


threading.Thread(target=keys, daemon=True).start()

buf = b""
while True:
    data = conn.recv(4096)
    if not data:
        break
    buf += data
    while b"\n" in buf:
        line, buf = buf.split(b"\n", 1)
        text = line.decode("utf-8", "replace").rstrip("\r")
        word, _, rest = text.partition(" ")
        if word == "Visual":
            visual = unquote(rest)
            replace("visual", visual)
            with open(os.path.join(out_dir, "visual.log"), "a", encoding="utf-8") as f:
                f.write(visual + "\n")
            with open(os.path.join(out_dir, "visual.times"), "a", encoding="utf-8") as f:
                f.write("%.6f\t%s\n" % (time.time(), visual))
        elif word == "Braille":
            replace("braille", unquote(rest))
