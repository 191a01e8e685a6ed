"""An FTP server for the tests: listens on 127.0.0.1, writes its port as one
line to standard output once it takes connections, and serves one user
whose home is the folder given.

    ftp_server.py <home> <user> <password> [options]

    --port N         listen on this port (a restart on the port it had);
                     without, on a free one
    --cert F --key K offer TLS (AUTH TLS) with this certificate; control and
                     data are protected when the client asks, plain
                     otherwise
    --read-only      the user may list and fetch but not store, rename or
                     delete
    --throttle N     data connections move at most N bytes a second each
                     way (a transfer long enough to be cut off mid-way)
    --log F          appends a line per command received to F: "tls" or
                     "clear" (the control connection then), the command and
                     its argument, the password's replaced by "****"; and
                     "received <name>" / "incomplete <name>" when a stored
                     file ended whole / cut off

The server runs until it is killed."""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("home")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--read-only", action="store_true")
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--log")
    args = parser.parse_args()
    if args.throttle and args.cert:
        parser.error("--throttle is for a server without TLS")

    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)

    def record(line):
        if not args.log:
            return
        with open(args.log, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, os.path.abspath(args.home),
                        perm="elr" if args.read_only else "elradfmwMT")

    if args.cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        base = TLS_FTPHandler

        class TlsData(TLS_DTPHandler):
            # A client may start its data connection's handshake before it
            # sends the command the connection is for; the handler as it
            # is would take that early read for a hang-up.
            def readable(self):
                return self._ssl_accepting or super().readable()
    else:
        base = FTPHandler

    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            secure = getattr(self, "_ssl_established", False)
            shown = "****" if cmd == "PASS" else arg
            record(("tls " if secure else "clear ") + cmd + (" " + shown if shown else ""))
            return super().pre_process_command(line, cmd, arg)

        def on_file_received(self, file):
            record("received " + os.path.basename(file))

        def on_incomplete_file_received(self, file):
            record("incomplete " + os.path.basename(file))

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    # A refused login is answered at once, not after the three seconds a
    # public server waits to slow down guessing: the tests refuse logins on
    # purpose and would only wait.
    Handler.auth_failed_timeout = 0
    if args.cert:
        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.tls_control_required = False
        Handler.tls_data_required = False
        Handler.dtp_handler = TlsData
    if args.throttle:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.throttle
            write_limit = args.throttle
        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", args.port), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


main()
