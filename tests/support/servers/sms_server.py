#!/usr/bin/env python3
"""An SMS gateway stand-in on loopback: answers every request with the next scripted reply and
writes each request (method, path, headers, body) as one JSON line to the log file.

--replies FILE   JSON list of {"status": 200, "body": "...", "delay": seconds, "drop": false};
                 the last one repeats.  Prints "PORT <n>"; stops when standard input closes.
"""
import argparse
import json
import sys
import threading
import os
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ap = argparse.ArgumentParser()
ap.add_argument("--replies", required=True)
ap.add_argument("--log", required=True)
args = ap.parse_args()
with open(args.replies, encoding="utf-8") as f:
    replies = json.load(f)
lock = threading.Lock()
count = [0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with lock:
            reply = replies[min(count[0], len(replies) - 1)]
            count[0] += 1
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "headers": {k.lower(): v for k, v in self.headers.items()},
                                      "body": body.decode("utf-8", "replace")}) + "\n")
        time.sleep(float(reply.get("delay", 0)))
        if reply.get("drop"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        data = reply.get("body", "").encode("utf-8")
        self.send_response(int(reply.get("status", 200)))
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Set-Cookie", "oturum=abc123; Path=/")
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = handle_any


# Never outlives a test run that forgot it.
threading.Timer(300, os._exit, [0]).start()
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
print("PORT %d" % server.server_address[1], flush=True)
sys.stdin.read()
server.shutdown()
