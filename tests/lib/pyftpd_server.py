#!/usr/bin/python3
"""Starts pyftpdlib on 127.0.0.1 with a free port and prints "PORT <n>" when it listens.

Usage: pyftpd_server.py ROOT USER PASSWORD [--perm elr] [--port N] [--masquerade ADDRESS]
--masquerade names the address its PASV replies announce (a client behind a NAT that
reaches this machine at another address, e.g. an emulated machine at 10.0.2.2).
Run it with /usr/bin/python3, the interpreter that sees Debian's python3-pyftpdlib.
Stop it with SIGTERM.
"""
import argparse
import logging
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("user")
    ap.add_argument("password")
    ap.add_argument("--perm", default="elr")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--masquerade")
    args = ap.parse_args()
    logging.basicConfig(level=logging.ERROR)
    auth = DummyAuthorizer()
    auth.add_user(args.user, args.password, args.root, perm=args.perm)
    handler = FTPHandler
    handler.authorizer = auth
    handler.banner = "pyftpdlib ready."
    if args.masquerade:
        handler.masquerade_address = args.masquerade
    server = FTPServer(("127.0.0.1", args.port), handler)
    signal.signal(signal.SIGTERM, lambda *_: server.close_all() or sys.exit(0))
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
