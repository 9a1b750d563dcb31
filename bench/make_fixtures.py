#!/usr/bin/env python3
"""Generates the benchmark's inputs in the folder given: mixed.gz (one gzip member of 200 MiB of
mixed content), small.zip (20,000 small files), large.zip (one 200 MiB file), tree/ (100,000
files in 100 folders) and tree.list (each tree file's path, size and modification time)."""

import os
import random
import subprocess
import sys
import zipfile

MIB = 1024 * 1024
rng = random.Random(20261213)
WORDS = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
         for _ in range(4000)]


def text(size):
    """Text that compresses about as well as a game's scripts and tables."""
    out = []
    length = 0
    while length < size:
        line = " ".join(rng.choices(WORDS, k=12)) + "\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode()[:size]


def structured(size):
    """Binary records with small counters, as in models and tables."""
    record = bytearray()
    for i in range(size // 16):
        record += (i % 4096).to_bytes(4, "little") + bytes(4) + rng.randbytes(2) + bytes(6)
    return bytes(record)[:size].ljust(size, b"\0")


def mixed(size):
    """A third each of random (already compressed), text and structured bytes, in 1 MiB pieces."""
    pieces = [os.urandom, text, structured]
    chunks = []
    for i in range(size // MIB):
        chunks.append(pieces[i % 3](MIB))
    return b"".join(chunks)


def main(folder):
    payload = mixed(200 * MIB)
    raw = os.path.join(folder, "mixed.bin")
    with open(raw, "wb") as f:
        f.write(payload)
    with open(os.path.join(folder, "mixed.gz"), "wb") as f:
        subprocess.run(["gzip", "-6", "-n", "-c", raw], stdout=f, check=True)

    with zipfile.ZipFile(os.path.join(folder, "large.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.write(raw, "data/large.pak")
    os.remove(raw)
    del payload

    with zipfile.ZipFile(os.path.join(folder, "small.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(20000):
            z.writestr(f"data/{i % 20:02d}/file{i:05d}.txt", text(rng.randint(200, 4000)))

    tree = os.path.join(folder, "tree")
    lines = []
    for d in range(100):
        sub = os.path.join(tree, f"dir{d:03d}")
        os.makedirs(sub)
        for i in range(1000):
            name = f"f{i:04d}.dat"
            path = os.path.join(sub, name)
            with open(path, "wb") as f:
                f.write(b"x" * (i % 97))
            st = os.stat(path)
            lines.append(f"dir{d:03d}/{name} {st.st_size} {int(st.st_mtime)}\n")
    with open(os.path.join(folder, "tree.list"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main(sys.argv[1])
