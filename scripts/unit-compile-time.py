#!/usr/bin/env python3
"""Times the compilation of translation units: best of N runs of each file's own compile command
from a build directory's compile_commands.json (the object goes to a scratch file). Prints the
best wall time and the best processor time (user + system) of the compiler; on a busy machine
the processor time is the steadier figure.

    scripts/unit-compile-time.py build/release services/s02/d_f190/d_f190.cpp services/s01/r_0366/r_0366.cpp
"""

import json
import os
import resource
import shlex
import subprocess
import sys
import tempfile
import time


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, files = sys.argv[1], sys.argv[2:]
    runs = int(os.environ.get("RUNS", "5"))
    commands = {os.path.realpath(c["file"]): c for c in json.load(open(os.path.join(build, "compile_commands.json")))}
    scratch = tempfile.mkdtemp()
    for name in files:
        entry = commands.get(os.path.realpath(name))
        if entry is None:
            print(f"{name}: not in compile_commands.json", file=sys.stderr)
            return 1
        argv = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        argv = [os.path.join(scratch, "out.o") if i > 0 and argv[i - 1] == "-o" else a for i, a in enumerate(argv)]
        best = None
        best_cpu = None
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.monotonic()
            subprocess.run(argv, cwd=entry["directory"], check=True)
            elapsed = time.monotonic() - start
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            best = elapsed if best is None else min(best, elapsed)
            best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        print(f"{name}: best of {runs}: wall {best:.2f} s, cpu {best_cpu:.2f} s"
              f" (peak RSS of any run so far {peak_kib // 1024} MiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
