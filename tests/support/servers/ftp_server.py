#!/usr/bin/python3
"""An FTP server on loopback for the tests, over the folder --root, plain or with explicit TLS.
--evil adds an entry named "../evil.txt" to every folder listing. Prints "PORT <n>" when ready."""
import argparse, socket, sys, threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

ap = argparse.ArgumentParser()
ap.add_argument('--root', required=True)
ap.add_argument('--user', default='tasarim')
ap.add_argument('--password', default='gizli')
ap.add_argument('--cert')
ap.add_argument('--key')
ap.add_argument('--evil', action='store_true')
args = ap.parse_args()


class EvilFS(AbstractedFS):
    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
        yield b'type=file;size=4; ../evil.txt\r\n'
        yield b'type=dir; /etc\r\n'


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm='elradfmwMT')
if args.cert:
    from pyftpdlib.handlers import TLS_DTPHandler

    class DataChannel(TLS_DTPHandler):
        # A client that starts its data-connection handshake before the transfer command
        # (curl does) must not see the channel closed while the handshake is under way.
        def readable(self):
            if getattr(self, '_ssl_accepting', False) and not self._initialized:
                return True
            return super().readable()

    handler = TLS_FTPHandler
    handler.dtp_handler = DataChannel
    handler.certfile = args.cert
    handler.keyfile = args.key
    handler.tls_control_required = True
    handler.tls_data_required = True
else:
    handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
handler.banner = 'test ftp ready'
if args.evil:
    handler.abstracted_fs = EvilFS

import logging, os
if os.environ.get('TOVARIN_FTP_LOG'):
    logging.basicConfig(filename=os.environ['TOVARIN_FTP_LOG'], level=logging.DEBUG)
else:
    logging.basicConfig(level=logging.CRITICAL)
server = FTPServer(('127.0.0.1', 0), handler)
port = server.socket.getsockname()[1]
print('PORT %d' % port, flush=True)
t = threading.Thread(target=server.serve_forever, kwargs={'timeout': 0.2}, daemon=True)
t.start()
try:
    sys.stdin.read()
finally:
    server.close_all()
