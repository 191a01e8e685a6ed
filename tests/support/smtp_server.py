"""A mail server for the tests: listens on 127.0.0.1 at a free port, writes
that port as one line to standard output, and records what reaches it in a
folder: "connections" (a line per connection), "logons" (a line per logon
attempt: mechanism and user name, never the password) and for each accepted
message N.eml (the message as received) and N.rcpt (the envelope recipients,
one a line).

    smtp_server.py <folder> <user> <password> [<cert> <key> [implicit]]

With a certificate and key the server offers STARTTLS and takes logons only
after it, or with "implicit" speaks TLS from the connect; without them it
offers none and takes logons in clear. A recipient whose address starts
with "refused" is refused (550)."""
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    folder, user, password = sys.argv[1:4]
    tls = None
    implicit = len(sys.argv) >= 7 and sys.argv[6] == "implicit"
    if len(sys.argv) >= 6:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(sys.argv[4], sys.argv[5])

    def record(name, line):
        with open(os.path.join(folder, name), "a", encoding="utf-8") as f:
            f.write(line + "\n")

    class Handler:
        count = 0

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.startswith("refused"):
                return "550 5.1.1 No such mailbox"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            base = os.path.join(folder, str(Handler.count))
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            with open(base + ".rcpt", "w", encoding="utf-8") as f:
                f.write("".join(r + "\n" for r in envelope.rcpt_tos))
            return "250 OK"

    def authenticate(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode()
        record("logons", mechanism + " " + login)
        ok = login == user and auth_data.password.decode() == password
        return AuthResult(success=ok, handled=False)

    def connection():
        record("connections", "connect")
        starttls = tls if not implicit else None
        return SMTP(Handler(), hostname="test.local", tls_context=starttls,
                    require_starttls=starttls is not None, auth_required=True,
                    auth_require_tls=starttls is not None, authenticator=authenticate)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(connection, "127.0.0.1", 0,
                                                        ssl=tls if implicit else None))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


main()
