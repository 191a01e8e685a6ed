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
                     way, evenly, as over a slow line: the server's own
                     socket buffers are kept small, so bytes not yet taken
                     wait at the client's end (a transfer long enough to be
                     cut off mid-way, or to outlast the client's time-out)
    --stall-after N  a data connection moves N bytes and then no more,
                     left open (a server that hangs mid-transfer)
    --log F          appends a line per command received to F: "tls" or
                     "clear" (the control connection then), the command and
                     its argument, the password's replaced by "****"; and
                     "received <name>" / "incomplete <name>" when a stored
                     file ended whole / cut off

The server runs until it is killed."""
import argparse
import logging
import os
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP
from pyftpdlib.servers import FTPServer


def slow_data(rate, stall_after):
    """A data connection handler that moves at most rate bytes a second (0:
    no limit) in small steps, and no byte past stall_after (None: no
    limit)."""
    class Slow(DTPHandler):
        def __init__(self, sock, cmd_channel):
            super().__init__(sock, cmd_channel)
            if rate:
                # Twenty steps a second: a pause never comes near a second.
                step = max(256, rate // 20)
                self.ac_in_buffer_size = step
                self.ac_out_buffer_size = step
            self._moved = 0
            self._started = time.monotonic()
            self._wake = None

        def use_sendfile(self):
            return False

        def recv(self, buffer_size):
            chunk = super().recv(self._allowed(buffer_size))
            self._count(len(chunk))
            return chunk

        def send(self, data):
            sent = super().send(data[:self._allowed(len(data))])
            self._count(sent)
            return sent

        def _allowed(self, wanted):
            if stall_after is None:
                return wanted
            return max(1, min(wanted, stall_after - self._moved))

        def _count(self, moved):
            self._moved += moved
            if stall_after is not None and self._moved >= stall_after:
                # Neither read nor written again, and not closed either.
                self.del_channel()
                return
            if not rate:
                return
            due = self._started + self._moved / rate
            pause = due - time.monotonic()
            if pause > 0:
                def wake():
                    self._wake = None
                    self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)
                self.del_channel()
                self._wake = self.ioloop.call_later(pause, wake, _errback=self.handle_error)

        def close(self):
            if self._wake is not None and not self._wake.cancelled:
                self._wake.cancel()
            super().close()

    return Slow


class SmallBuffers(PassiveDTP):
    """Data connections accepted with small socket buffers, which their
    sockets take over from the listening one."""
    def listen(self, num):
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)
        return super().listen(num)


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
    parser.add_argument("--stall-after", type=int)
    parser.add_argument("--log")
    args = parser.parse_args()
    if (args.throttle or args.stall_after is not None) and args.cert:
        parser.error("--throttle and --stall-after are for a server without TLS")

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
    if args.throttle or args.stall_after is not None:
        Handler.dtp_handler = slow_data(args.throttle, args.stall_after)
        Handler.passive_dtp = SmallBuffers

    server = FTPServer(("127.0.0.1", args.port), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


main()
