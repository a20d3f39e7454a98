#!/usr/bin/python3
"""A mail server on loopback for the tests: plain, STARTTLS or TLS from the first byte, with
optional AUTH. Each accepted mail is stored as <dir>/mail-N.eml with its envelope in
<dir>/mail-N.json; <dir>/connections counts the connections. Prints "PORT <n>" when ready."""
import argparse, asyncio, json, os, socket, ssl, sys, time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

ap = argparse.ArgumentParser()
ap.add_argument('--dir', required=True)
ap.add_argument('--mode', choices=['plain', 'starttls', 'implicit'], default='plain')
ap.add_argument('--cert')
ap.add_argument('--key')
ap.add_argument('--user')
ap.add_argument('--password')
ap.add_argument('--refuse', action='append', default=[])
ap.add_argument('--drop-data', action='store_true')
args = ap.parse_args()

count = {'mails': 0, 'connections': 0}


def note_connection():
    count['connections'] += 1
    with open(os.path.join(args.dir, 'connections'), 'w') as f:
        f.write(str(count['connections']))


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return '550 5.1.1 <%s>: Recipient address rejected' % address
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        if args.drop_data:
            server.transport.close()
            return '421 closing'
        count['mails'] += 1
        base = os.path.join(args.dir, 'mail-%d' % count['mails'])
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + '.json', 'w') as f:
            json.dump({'from': envelope.mail_from, 'to': envelope.rcpt_tos,
                       'tls': session.ssl is not None or server.transport.get_extra_info('ssl_object') is not None,
                       'auth': bool(getattr(session, 'authenticated', False))}, f)
        return '250 Message accepted'


def authenticate(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user \
            and auth_data.password.decode() == args.password:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


class CountingSMTP(SMTP):
    def connection_made(self, transport):
        if not getattr(self, '_counted', False):  # called again after STARTTLS
            self._counted = True
            note_connection()
        super().connection_made(transport)


context = None
if args.mode != 'plain':
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)


class OurController(Controller):
    def factory(self):
        kw = dict(hostname='localhost', auth_require_tls=(args.mode == 'starttls'))
        if args.user:
            kw.update(authenticator=authenticate, auth_required=True)
        if args.mode == 'starttls':
            kw.update(tls_context=context, require_starttls=True)
        return CountingSMTP(self.handler, **kw)

    def _trigger_server(self):
        # readiness check without counting it as a client connection
        with socket.create_connection((self.hostname, self.port), 2) as s:
            if args.mode == 'implicit':
                ctx = ssl.create_default_context()
                ctx.check_hostname = False
                ctx.verify_mode = ssl.CERT_NONE
                with ctx.wrap_socket(s) as t:
                    t.recv(1024)
            else:
                s.recv(1024)


with socket.socket() as s:
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]

kw = {}
if args.mode == 'implicit':
    kw['ssl_context'] = context
controller = OurController(Handler(), hostname='127.0.0.1', port=port, **kw)
controller.start()
count['connections'] = 0
with open(os.path.join(args.dir, 'connections'), 'w') as f:
    f.write('0')
print('PORT %d' % port, flush=True)
try:
    sys.stdin.read()  # until the test closes our input or kills us
finally:
    controller.stop()
