#!/usr/bin/python3
"""Loopback FTP server for the update tests and benchmarks.

Serves ROOT to one user on 127.0.0.1 at a free port, optionally throttled, over TLS, or as a
hostile server, and prints the port on the first line of its output once it listens.

--tls explicit: AUTH TLS required before the login and on the data connection.
--tls implicit: TLS from the first byte (FTPS), data connections protected.
  Both use the certificate CERT (created with its key CERT.key when missing: a self-signed one
  for 127.0.0.1, which the client trusts by naming CERT as its certificate authority).
--hostile stall: sends the first AFTER bytes of a file, then nothing, keeping every
  connection open.
--hostile close: sends the first AFTER bytes, then drops the data and the control connection.
--hostile endless: refuses SIZE and sends an endless stream for any file (LIMIT bytes when
  given).
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def make_certificate(path):
    from OpenSSL import crypto

    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.set_version(2)
    cert.set_serial_number(int.from_bytes(os.urandom(8), "big"))
    cert.get_subject().CN = "127.0.0.1"
    cert.set_issuer(cert.get_subject())
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
    ])
    cert.sign(key, "sha256")
    with open(path + ".key", "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    with open(path, "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))


class EndlessProducer:
    def __init__(self, limit):
        self.left = limit if limit > 0 else None

    def more(self):
        size = 65536 if self.left is None else min(65536, self.left)
        if self.left is not None:
            self.left -= size
        return b"x" * size


def hostile_dtp(base, mode, after):
    class Hostile(base):
        ac_out_buffer_size = 64  # small sends, so that AFTER bytes is where it stops

        def initiate_send(self):
            if mode == "stall" and self.tot_bytes_sent >= after:
                if not getattr(self, "_stalled", False):
                    self._stalled = True
                    self.del_channel()  # silent, but open
                return
            if mode == "close" and self.tot_bytes_sent >= after:
                control = self.cmd_channel
                self.close()
                control.close()
                return
            base.initiate_send(self)

    return Hostile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--rate", type=int, default=0, help="bytes per second, 0 for no limit")
    parser.add_argument("--tls", choices=["explicit", "implicit"])
    parser.add_argument("--cert")
    parser.add_argument("--hostile", choices=["stall", "close", "endless"])
    parser.add_argument("--after", type=int, default=64)
    parser.add_argument("--limit", type=int, default=0)
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")

    base = FTPHandler
    dtp = DTPHandler
    if args.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        if not os.path.exists(args.cert):
            make_certificate(args.cert)
        class TlsDtp(TLS_DTPHandler):
            # Readable while its handshake runs: clients that start TLS on the data connection
            # before RETR are otherwise dropped (fixed in later pyftpdlib releases).
            def readable(self):
                return self._ssl_accepting or super().readable()

        base = TLS_FTPHandler
        dtp = TlsDtp

    class Handler(base):
        if args.tls:
            certfile = args.cert
            keyfile = args.cert + ".key"
            tls_control_required = True
            tls_data_required = True

        if args.tls == "implicit":
            def handle(self):
                self.secure_connection(self.ssl_context)

            def handle_ssl_established(self):
                base.handle(self)  # the greeting, now over TLS

        if args.hostile == "endless":
            def ftp_SIZE(self, path):
                self.respond("502 SIZE not implemented.")

            def ftp_RETR(self, file):
                self.push_dtp_data(EndlessProducer(args.limit), isproducer=True, cmd="RETR")
                return file

    Handler.authorizer = authorizer
    if args.rate > 0:
        class Throttled(ThrottledDTPHandler):
            pass

        Throttled.write_limit = args.rate
        dtp = Throttled
    if args.hostile in ("stall", "close"):
        Handler.use_sendfile = False
        dtp = hostile_dtp(dtp, args.hostile, args.after)
    Handler.dtp_handler = dtp

    server = FTPServer(("127.0.0.1", 0), Handler)
    sys.stdout.write("%d\n" % server.socket.getsockname()[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
