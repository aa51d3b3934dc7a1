#!/usr/bin/python3
"""Runs kelvo-frames and the reference model side by side and compares them.

For each case both produce one CRC per frame; the first frame whose CRC
differs is reported.  The height field after the last frame is compared as
well, which tells a simulation fault from a shading one.

  compare.py BINARY [--set short|long] [--jobs 2] [--only NAME...]
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
MODEL = os.path.join(HERE, "model.py")
PYTHON = "/usr/bin/python3"

# Every numpy temporary of the model is ~800 KB; without these glibc maps and
# unmaps each one, which costs more system time than the arithmetic itself.
MODEL_ENV = dict(os.environ, MALLOC_MMAP_THRESHOLD_="33554432",
                 MALLOC_TRIM_THRESHOLD_="67108864")

# Settings file contents: None means no kelvo.ini at all.
NO_FILE = None

# (name, seed, frames, kelvo.ini bytes).  Frames 1 to 999 depend on the seed
# only through the default picture index: no rain falls and both movers stay
# active until at least frame 2000.  Cases that must exercise the scheduler
# therefore run past frame 1000.  Seed notes come from find_seeds.py.
SHORT = [
    ("default-picture-0", 1700002770, 300, NO_FILE),   # draws picture 0
    ("default-picture-1", 1700001428, 200, NO_FILE),   # draws picture 1
    ("single-0", 1700002810, 300, bytes([1, 0])),
    ("single-1", 1700002810, 300, bytes([1, 1])),
    ("single-2", 1700002770, 300, bytes([1, 2])),
    ("cycle", 1700002127, 800, bytes([2])),           # all three fades and the wrap
    ("index-outside", 7, 200, bytes([1, 7])),
    ("index-missing", 7, 100, bytes([1])),             # index byte 255
    ("empty-file", 1700001428, 200, b""),
    ("ignored-first-byte", 1700002770, 100, bytes([3, 1])),
    # Mode 4 from frame 1000 to 1399, then mode 0; mover2 idle from 2015
    # but mover1 only from 2190, so the dry spell waits until 2191 (mode 1).
    ("rain-mode-4-then-dry", 659, 2250, bytes([1, 1])),
    # Modes 2 and 5; mover1 idle from 2316 but mover2 only from 2364, so
    # the dry spell waits until 2365 (mode 3).
    ("dry-spell-waits-for-mover2", 85, 2400, NO_FILE),
]

LONG = [
    # Modes 3, 4, 5; mover2 idle at 2409, mover1 at 2871; dry spell ends at
    # 2872 (counter 472) into mode 1.
    ("long-default", 1700002810, 3000, NO_FILE),
    # Mode 4, 2, 5; dry spell ends at 2877 into mode 1; cycling background.
    ("long-cycle", 1700002127, 3000, bytes([2])),
    # Every mode drawn; early end at counter 300; mover2 idle from 2244 and
    # active again at 4774, resuming its kept orbit.
    ("long-all-modes", 1700001237, 5000, bytes([1, 0])),
    # Mover2 in state 2; two early ends of dry spells (mode 5 twice).
    ("long-mover2-state-2", 1700001439, 4100, bytes([1, 7])),
    # Mover2 in states 0 and 3; dry spells end early twice.
    ("long-mover2-state-3", 1700001126, 5000, bytes([1, 2])),
    # Dry spell of mode 0 waits for mover1 to go idle (counter 317).
    ("long-late-early-end", 1700000690, 2800, b""),
    ("long-small-seed", 2, 2400, bytes([1, 1])),
    # Every mode drawn; mover1 idle from 2154 and dropping again from 4952.
    ("long-mover1-returns", 1700003203, 5000, bytes([2])),
]


def make_pictures(directory):
    """Three random pictures; the fourth bytes are random too, since nothing
    may read them."""
    rng = np.random.default_rng(20240611)
    paths = []
    for i in range(3):
        path = os.path.join(directory, f"picture{i}.raw")
        rng.integers(0, 256, 512 * 384 * 4, dtype=np.uint8).tofile(path)
        paths.append(path)
    return paths


def run_case(binary, workdir, pictures, case):
    name, seed, frames, ini = case
    settings_dir = os.path.join(workdir, name)
    os.makedirs(settings_dir, exist_ok=True)
    if ini is not None:
        with open(os.path.join(settings_dir, "kelvo.ini"), "wb") as f:
            f.write(ini)
    common = ["--seed", str(seed), "--frames", str(frames), "--crc",
              "--settings-dir", settings_dir]
    for i, p in enumerate(pictures):
        common += ["--picture-file", str(i), p]
    k_heights = os.path.join(settings_dir, "kelvo.heights")
    m_heights = os.path.join(settings_dir, "model.heights")
    kelvo = subprocess.Popen([binary] + common + ["--raw-heights", k_heights],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    model = subprocess.Popen([PYTHON, MODEL] + common + ["--raw-heights", m_heights],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=MODEL_ENV)
    k_out, k_err = kelvo.communicate()
    m_out, m_err = model.communicate()
    if kelvo.returncode != 0:
        return False, f"kelvo-frames exited {kelvo.returncode}: {k_err.strip()}"
    if model.returncode != 0:
        return False, f"model exited {model.returncode}: {m_err.strip()}"
    k_lines = k_out.splitlines()
    m_lines = m_out.splitlines()
    if len(m_lines) != frames:
        return False, f"model printed {len(m_lines)} lines, expected {frames}"
    for n, (k, m) in enumerate(zip(k_lines, m_lines), start=1):
        if k != m:
            return False, f"first differing frame {n}: kelvo '{k}' model '{m}'"
    if len(k_lines) != len(m_lines):
        return False, f"kelvo printed {len(k_lines)} lines, model {len(m_lines)}"
    with open(k_heights, "rb") as a, open(m_heights, "rb") as b:
        if a.read() != b.read():
            return False, "frames agree but the final height fields differ"
    return True, f"{frames} frames agree"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--set", choices=("short", "long", "all"), default="short")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()

    cases = {"short": SHORT, "long": LONG, "all": SHORT + LONG}[args.set]
    if args.only:
        cases = [c for c in cases if c[0] in args.only]
    binary = os.path.abspath(args.binary)
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="kelvo-compare-") as workdir:
        pictures = make_pictures(workdir)
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [(c, pool.submit(run_case, binary, workdir, pictures, c))
                       for c in cases]
            for case, fut in futures:
                ok, detail = fut.result()
                print(f"{'PASS' if ok else 'FAIL'} {case[0]} (seed {case[1]}): {detail}",
                      flush=True)
                if ok:
                    passed += 1
                else:
                    failed += 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
