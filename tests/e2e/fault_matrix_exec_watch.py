#!/usr/bin/python3
"""Notes every start of the updater with "/F" (the swap script reporting a failure), so that
the fault matrix can tell what the user was shown after the updater had ended.

Usage: fault_matrix_exec_watch.py OUTPUT PROGRAM_PATH

Polls the process table until stopped; for each new process whose command line holds an
argument naming PROGRAM_PATH (its end, in any letter case, "\\" read as "/") followed by "/F" or "/f", appends the arguments after that
one, separated by blanks, as one line to OUTPUT. Prints "WATCHING" once it runs.
"""
import os
import sys
import time


def main():
    out, name = sys.argv[1], sys.argv[2].lower()
    # Processes older than the watch are never the script's: only new ones are read, and read
    # again on each pass, since a forked shell becomes the updater by exec under the same PID.
    old = set(os.listdir("/proc"))
    seen = set()
    print("WATCHING", flush=True)
    while True:
        for pid in os.listdir("/proc"):
            if pid in old or pid in seen or not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    args = f.read().decode("utf-8", "replace").split("\0")
            except OSError:
                continue
            for i, a in enumerate(args[:-1]):
                if a.lower().replace("\\", "/").endswith(name) and args[i + 1] in ("/F", "/f"):
                    seen.add(pid)
                    with open(out, "a", encoding="utf-8") as f:
                        f.write(" ".join(x for x in args[i + 1:] if x) + "\n")
                    break
        time.sleep(0.002)


if __name__ == "__main__":
    main()
