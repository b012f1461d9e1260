#!/usr/bin/python3
"""Starts vsftpd on 127.0.0.1 with a free port; prints "USER <name>", "PASSWORD <pw>" and then
"PORT <n>" once it accepts connections. Needs root: vsftpd logs in real system accounts.

Usage: vsftpd_server.py ROOT [--extra 'key=value']...

The test account is created once (home "/", shell /bin/sh for PAM's shell check) with a random
password kept in a root-only file, so that parallel test runs share one account safely.
Stop it with SIGTERM; vsftpd dies with it.
"""
import argparse
import ctypes
import fcntl
import os
import secrets
import signal
import socket
import subprocess
import sys
import tempfile
import time

ACCOUNT = "vuzftp"
STATE = "/var/lib/vuzure-tests"


def account_password():
    os.makedirs(STATE, mode=0o700, exist_ok=True)
    with open(os.path.join(STATE, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        pw_file = os.path.join(STATE, "vsftpd-password")
        if subprocess.run(["id", ACCOUNT], capture_output=True).returncode != 0:
            # vsftpd changes into the home folder before local_root: "/" always exists.
            subprocess.run(["useradd", "-M", "-d", "/", "-s", "/bin/sh", ACCOUNT], check=True)
            if os.path.exists(pw_file):
                os.remove(pw_file)
        elif os.path.expanduser("~" + ACCOUNT) != "/":
            subprocess.run(["usermod", "-d", "/", ACCOUNT], check=True)
        if not os.path.exists(pw_file):
            pw = secrets.token_hex(12)
            subprocess.run(["chpasswd"], input="%s:%s\n" % (ACCOUNT, pw), text=True, check=True)
            fd = os.open(pw_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "w") as f:
                f.write(pw)
        with open(pw_file) as f:
            return f.read().strip()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def die_with_parent():
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--extra", action="append", default=[])
    args = ap.parse_args()
    if os.geteuid() != 0:
        print("ERROR vsftpd needs root", flush=True)
        return 2
    pw = account_password()
    work = tempfile.mkdtemp(prefix="vuz-vsftpd-")
    empty = os.path.join(work, "empty")
    os.mkdir(empty, 0o555)
    os.chmod(args.root, 0o755)
    for _ in range(20):
        port = free_port()
        conf = os.path.join(work, "vsftpd.conf")
        with open(conf, "w") as f:
            f.write("\n".join([
                "listen=YES", "listen_ipv6=NO", "background=NO",
                "listen_address=127.0.0.1", "listen_port=%d" % port,
                "connect_from_port_20=NO", "seccomp_sandbox=NO",
                "secure_chroot_dir=" + empty, "local_enable=YES", "anonymous_enable=NO",
                "write_enable=NO", "local_root=" + os.path.abspath(args.root),
                "pasv_enable=YES", "port_enable=YES", "pam_service_name=vsftpd",
                "xferlog_enable=NO", "use_localtime=NO",
            ] + args.extra) + "\n")
        proc = subprocess.Popen(["/usr/sbin/vsftpd", conf], preexec_fn=die_with_parent)
        deadline = time.time() + 5
        while time.time() < deadline and proc.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
                break
            except OSError:
                time.sleep(0.05)
        if proc.poll() is None:
            break
    else:
        print("ERROR vsftpd did not start", flush=True)
        return 2

    def stop(*_):
        proc.terminate()
        try:
            proc.wait(3)
        except subprocess.TimeoutExpired:
            proc.kill()
        subprocess.run(["rm", "-rf", work])
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    print("USER %s" % ACCOUNT, flush=True)
    print("PASSWORD %s" % pw, flush=True)
    print("PORT %d" % port, flush=True)
    proc.wait()
    return 1


if __name__ == "__main__":
    sys.exit(main())
