#!/usr/bin/env python3
"""Prints the machine code each identifier unit adds to a binary, and checks it against the budget.

A unit's figure is the sum of the sizes of the code symbols (nm types t, T, w, W; each address and
name counted once) whose demangled name contains the unit's namespace followed by "::" (d_f190::,
r_0366::), also inside template arguments. Measure the shipped library of an optimised (Release)
build, which is unstripped there:

    scripts/unit-code-size.py build/release/libdiag_shared_lib_TARQ.so
    scripts/unit-code-size.py --check build/release/libdiag_shared_lib_TARQ.so

With --check the exit status is 1 when a data identifier unit (d_xxxx) exceeds 16 KiB, a
routine unit (r_xxxx) exceeds 24 KiB or (with --max-stripped) the stripped binary its size, and 2 when the binary has no unit symbols at all.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

BUDGET = {"d": 16 * 1024, "r": 24 * 1024}
CODE_TYPES = {"t", "T", "w", "W"}
UNIT_NAMESPACE = re.compile(r"(?<![A-Za-z0-9_])([dr]_[0-9a-f]{4})::")


def unit_sizes(binary, nm="nm"):
    out = subprocess.run([nm, "-C", "-S", binary], check=True, capture_output=True, text=True).stdout
    seen = set()
    sizes = {}
    for line in out.splitlines():
        parts = line.split(" ", 3)
        if len(parts) != 4 or parts[2] not in CODE_TYPES:
            continue
        address, size, _, name = parts
        if (address, name) in seen:
            continue
        seen.add((address, name))
        for unit in set(UNIT_NAMESPACE.findall(name)):
            sizes[unit] = sizes.get(unit, 0) + int(size, 16)
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary", help="shared library or object file, built with optimisation")
    parser.add_argument("--check", action="store_true", help="fail when a unit exceeds its budget")
    parser.add_argument("--nm", default="nm", help="the nm of the binary's target (default: nm)")
    parser.add_argument("--strip", default="strip", help="the strip of the binary's target (default: strip)")
    parser.add_argument("--max-stripped", type=int, metavar="BYTES",
                        help="also fail when the stripped binary is larger than BYTES")
    args = parser.parse_args()

    if not os.path.exists(args.binary):
        return fail(f"{args.binary}: no such file")
    if not os.path.isfile(args.binary):
        return fail(f"{args.binary}: not a regular file")
    try:
        return report(args)
    except FileNotFoundError as e:
        return fail(f"cannot run {e.filename}: not found")
    except subprocess.CalledProcessError as e:
        detail = (e.stderr or "").strip().splitlines()
        return fail(f"{e.cmd[0]} failed on {args.binary}" + (f": {detail[-1]}" if detail else ""))


def fail(message):
    print(f"unit-code-size: {message}", file=sys.stderr)
    return 2


def report(args):
    sizes = unit_sizes(args.binary, args.nm)
    if not sizes:
        print(f"no unit symbols in {args.binary}", file=sys.stderr)
        return 2
    over = 0
    for unit in sorted(sizes):
        budget = BUDGET[unit[0]]
        mark = "" if sizes[unit] <= budget else "  OVER BUDGET"
        over += bool(mark)
        print(f"{unit}  {sizes[unit]:7d} bytes  ({sizes[unit] / 1024:5.1f} KiB of {budget // 1024} KiB){mark}")
    if args.max_stripped is not None:
        with tempfile.TemporaryDirectory() as scratch:
            stripped = os.path.join(scratch, "stripped")
            subprocess.run([args.strip, "-o", stripped, args.binary], check=True, capture_output=True, text=True)
            size = os.path.getsize(stripped)
        mark = "" if size <= args.max_stripped else "  OVER BUDGET"
        over += bool(mark)
        print(f"stripped {size} bytes (budget {args.max_stripped}){mark}")
    return 1 if args.check and over else 0


if __name__ == "__main__":
    sys.exit(main())
