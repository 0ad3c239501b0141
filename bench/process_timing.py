"""What bench/render-vs-gnuplot and bench/sweep-vs-gnuplot share: a whole process timed as it
runs, and its peak memory measured apart from the timed runs."""

import os
import resource
import subprocess
import sys
import time


def run(command, env=None):
    """Wall time and CPU time (user + system) in ms of one whole process, started straight from
    here, with `env` over this script's variables."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env={**os.environ, **(env or {})}).returncode
    wall = (time.perf_counter() - start) * 1e3
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if status != 0:
        sys.exit(f"{' '.join(command)} failed with status {status}")
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1e3
    return wall, cpu


def peak_memory(command, peak_file, env=None):
    """Peak resident memory in MiB of one whole process.

    The program is started by GNU time, which reports its largest resident set: a process's peak
    counts the memory of the process it was forked from, which here is time's own 1 MiB, not this
    script's. It runs apart from the timed runs, whose times GNU time's start would add to."""
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   env={**os.environ, **(env or {})})
    with open(peak_file) as kib:
        return int(kib.read().split()[-1]) / 1024
