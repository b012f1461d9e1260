#!/usr/bin/python3
"""Starts and stops the servers that the Windows build's tests use under Wine, where a test
program cannot start Linux processes itself, and the scenarios both builds share. Run as CTest setup and cleanup tests.

  fixture_servers.py start STATE   creates STATE.d/ with the served files, starts the servers
                                   on free ports and writes "KEY VALUE" lines into STATE
  fixture_servers.py stop STATE    stops every server listed in STATE by its PID

Keys written: SITE (the served folder), HTTP_PORT, PYFTPD_PORT/_USER/_PASSWORD,
VSFTPD_PORT/_USER/_PASSWORD (only when run as root), FAULT_<NAME>_PORT for the fault FTP
servers (FAULT_USER/FAULT_PASSWORD) with FAULT_<NAME>_LOG, the file each writes the commands
it receives to, and PID_<name> for each process. The Linux build's tests that run the same
scenarios as the Windows build use these servers too.
"""
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
PY = "/usr/bin/python3"

FAULTS = {
    "MULTILINE": ["--fault", "multiline"],
    "REFUSALS": ["--fault", "list550", "--fault", "size550", "--fault", "retr550"],
    "RETR550": ["--fault", "retr550"],
    "DROPDATA": ["--fault", "drop-data"],
    "SLOWDATA": ["--fault", "slow-data", "--delay-ms", "300"],
}


def package_bytes(n):
    # The same pattern the tests compute: a 32-bit linear congruential sequence's top bytes.
    out = bytearray(n)
    x = 12345
    for i in range(n):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out[i] = x >> 24
    return bytes(out)


def launch(name, argv, work):
    """Starts argv with stdout in a file (so CTest's pipes are not held) and waits for PORT."""
    out_path = os.path.join(work, name + ".out")
    with open(out_path, "w") as out, open(os.devnull, "r") as devnull:
        proc = subprocess.Popen(argv, stdin=devnull, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
    values = {}
    deadline = time.time() + 120  # a guard only: a loaded machine starts Python slowly
    while time.time() < deadline:
        with open(out_path) as f:
            for line in f:
                key, _, value = line.strip().partition(" ")
                if value:
                    values[key] = value
        if "PORT" in values or "ERROR" in values or proc.poll() is not None:
            break
        time.sleep(0.05)
    if "PORT" not in values:
        proc.kill()
        raise SystemExit("%s did not start: %s" % (name, open(out_path).read()))
    return proc.pid, values


def start(state):
    # A start that runs again before its stop (`ctest --repeat` repeats the setup in place)
    # would otherwise leave the servers it started before running, with no one to stop them.
    stop(state)
    work = state + ".d"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # vsftpd serves as an unprivileged account, which must reach the files: the build folder
    # may lie below a folder only root can enter (a clone in a private temporary folder).
    site = tempfile.mkdtemp(prefix="vuzure-peers-", dir="/tmp")
    os.chmod(site, 0o755)
    with open(os.path.join(site, "VOG.tmp"), "wb") as f:
        f.write(package_bytes(1_000_000))
    with open(os.path.join(site, "readme.txt"), "wb") as f:
        f.write(b"leia-me\r\n")
    with open(os.path.join(site, "v.ini"), "wb") as f:
        f.write(b"1006\r\nBASE/2020\r\nnota\r\n")
    with open(os.path.join(site, "latin.txt"), "wb") as f:
        f.write("ação\r\n".encode("latin-1"))
    lines = ["SITE " + site]
    with open(os.path.join(work, "site"), "w") as f:
        f.write(site)
    pids = []

    def record(name, argv, prefix):
        pid, values = launch(name, argv, work)
        pids.append("PID_%s %d" % (name, pid))
        lines.append("%s_PORT %s" % (prefix, values["PORT"]))
        return values

    try:
        record("http", [PY, os.path.join(TESTS, "fixtures", "http_server.py"), site], "HTTP")
        user, pw = "vuz", secrets.token_hex(8)
        record("pyftpd", [PY, os.path.join(HERE, "pyftpd_server.py"), site, user, pw], "PYFTPD")
        lines += ["PYFTPD_USER " + user, "PYFTPD_PASSWORD " + pw]
        fault_pw = secrets.token_hex(8)
        lines += ["FAULT_USER vuz", "FAULT_PASSWORD " + fault_pw]
        for name, options in FAULTS.items():
            log = os.path.join(work, "fault_%s.log" % name.lower())
            record("fault_" + name.lower(),
                   [PY, os.path.join(TESTS, "fixtures", "ftp_fault_server.py"), site,
                    "--user", "vuz", "--password", fault_pw, "--log", log] + options,
                   "FAULT_" + name)
            lines.append("FAULT_%s_LOG %s" % (name, log))
        if os.geteuid() == 0 and os.path.exists("/usr/sbin/vsftpd"):
            v = record("vsftpd", [PY, os.path.join(HERE, "vsftpd_server.py"), site], "VSFTPD")
            lines += ["VSFTPD_USER " + v["USER"], "VSFTPD_PASSWORD " + v["PASSWORD"]]
    finally:
        with open(state, "w") as f:
            f.write("\n".join(lines + pids) + "\n")
    print("\n".join(l for l in lines if "PASSWORD" not in l))


def stop(state):
    if not os.path.exists(state):
        return
    with open(state) as f:
        pids = [int(l.split()[1]) for l in f if l.startswith("PID_")]
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.time() + 5
    for pid in pids:
        while time.time() < deadline:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                break
            try:
                if os.waitpid(pid, os.WNOHANG)[0] == pid:
                    break
            except ChildProcessError:
                pass
            time.sleep(0.05)
        else:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    os.remove(state)
    try:
        with open(os.path.join(state + ".d", "site")) as f:
            shutil.rmtree(f.read().strip(), ignore_errors=True)
    except OSError:
        pass
    shutil.rmtree(state + ".d", ignore_errors=True)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        raise SystemExit(__doc__)
    (start if sys.argv[1] == "start" else stop)(sys.argv[2])


if __name__ == "__main__":
    main()
