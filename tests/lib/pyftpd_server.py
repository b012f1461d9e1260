#!/usr/bin/python3
"""Starts pyftpdlib on 127.0.0.1 with a free port and prints "PORT <n>" when it listens.

Usage: pyftpd_server.py ROOT USER PASSWORD [--perm elr] [--port N] [--cut-after BYTES]
                       [--masquerade ADDRESS]

--cut-after BYTES: the first download stops after exactly BYTES bytes: the data connection
closes and the server answers "426"; later downloads are whole.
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
from pyftpdlib.handlers import ActiveDTP, DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


class CutDTPHandler(DTPHandler):
    """Sends at most `cut_after` bytes of the first download, then closes as on a broken link."""

    cut_after = None

    def use_sendfile(self):
        return False  # every byte goes through send(), where it is counted

    def send(self, data):
        limit = CutDTPHandler.cut_after
        if limit is None or self.receive or self.tot_bytes_sent + len(data) < limit:
            return super().send(data)
        sent = super().send(data[: limit - self.tot_bytes_sent])
        if self.tot_bytes_sent >= limit:
            CutDTPHandler.cut_after = None
            self._resp = ("426 Connection closed; transfer aborted.", logging.debug)
            self.close()
        return sent


class HandOverActiveDTP(ActiveDTP):
    """Forgets the descriptor number of the data socket once it is handed to the transfer.

    pyftpdlib 1.5.7 keeps that number and unregisters it again from the shared event loop
    when the session ends. By then the number may belong to another session's control
    connection, which then never reads another command: with several clients at once (the
    tests run in parallel, the stations scenarios start together), one of them waits for a
    reply to a command the server never read.
    """

    def handle_connect(self):
        try:
            super().handle_connect()
        finally:
            self._fileno = None  # handle_connect has already unregistered it


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("user")
    ap.add_argument("password")
    ap.add_argument("--perm", default="elr")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--cut-after", type=int, default=None)
    ap.add_argument("--masquerade")
    args = ap.parse_args()
    logging.basicConfig(level=logging.ERROR)
    auth = DummyAuthorizer()
    auth.add_user(args.user, args.password, args.root, perm=args.perm)
    handler = FTPHandler
    handler.authorizer = auth
    handler.banner = "pyftpdlib ready."
    handler.active_dtp = HandOverActiveDTP
    if args.cut_after is not None:
        CutDTPHandler.cut_after = args.cut_after
        handler.dtp_handler = CutDTPHandler
    if args.masquerade:
        handler.masquerade_address = args.masquerade
    server = FTPServer(("127.0.0.1", args.port), handler)
    signal.signal(signal.SIGTERM, lambda *_: server.close_all() or sys.exit(0))
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
