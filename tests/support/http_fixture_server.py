#!/usr/bin/python3
"""HTTP and HTTPS fixture server for the URL download tests, on 127.0.0.1 only.

usage: http_fixture_server.py HTTP_PORT HTTPS_PORT CERT_FILE KEY_FILE [DATA_FOLDER]

Routes (the same on both ports):
  /data/<path>              a file below DATA_FOLDER (default: tests/data), with its length
  /fixed/<n>                n bytes with a Content-Length
  /chunked/<chunks>/<size>  chunked transfer: <chunks> chunks of <size> bytes, a short pause between
  /redirect/<path>          302 to /<path> on the same server
  /to-http/<path>           302 to /<path> on the plain HTTP port (a downgrade from HTTPS)
  /status/<code>            that status with a short text body
  /slow/<n>                 n blocks of 1024 bytes, one every 50 ms, with a Content-Length
"""
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time

HOST = "127.0.0.1"
MAX_BYTES = 64 * 1024 * 1024
MAX_SLOW_BLOCKS = 400  # at most 20 seconds


def body_bytes(n):
    pattern = b"0123456789abcdefghijklmnopqrstuvwxyz\n"
    return (pattern * (n // len(pattern) + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RondeloFixture/1"

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.server.scheme, fmt % args))

    def send_body(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        parts = self.path.split("?")[0].lstrip("/").split("/")
        route, args = parts[0], parts[1:]
        try:
            if route == "data":
                self.serve_file("/".join(args))
            elif route == "fixed":
                self.send_body(200, body_bytes(min(int(args[0]), MAX_BYTES)))
            elif route == "chunked":
                self.send_chunked(min(int(args[0]), 1000), min(int(args[1]), 1024 * 1024))
            elif route == "redirect":
                self.redirect("/" + "/".join(args))
            elif route == "to-http":
                self.redirect("http://%s:%d/%s" % (HOST, self.server.http_port, "/".join(args)))
            elif route == "status":
                code = int(args[0])
                self.send_body(code, ("status %d\n" % code).encode(), "text/plain")
            elif route == "slow":
                self.send_slow(min(int(args[0]), MAX_SLOW_BLOCKS))
            else:
                self.send_body(404, b"no such route\n", "text/plain")
        except (ValueError, IndexError):
            self.send_body(400, b"bad arguments\n", "text/plain")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def serve_file(self, relative):
        root = os.path.realpath(self.server.data_folder)
        path = os.path.realpath(os.path.join(root, relative))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            self.send_body(404, b"not found\n", "text/plain")
            return
        with open(path, "rb") as f:
            self.send_body(200, f.read())

    def send_chunked(self, chunks, size):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        block = body_bytes(size)
        for _ in range(chunks):
            self.wfile.write(b"%x\r\n%s\r\n" % (len(block), block))
            self.wfile.flush()
            time.sleep(0.01)
        self.wfile.write(b"0\r\n\r\n")

    def send_slow(self, blocks):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(blocks * 1024))
        self.end_headers()
        block = body_bytes(1024)
        for _ in range(blocks):
            self.wfile.write(block)
            self.wfile.flush()
            time.sleep(0.05)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    http_port, https_port = int(sys.argv[1]), int(sys.argv[2])
    cert_file, key_file = sys.argv[3], sys.argv[4]
    here = os.path.dirname(os.path.abspath(__file__))
    data_folder = sys.argv[5] if len(sys.argv) > 5 else os.path.join(here, "..", "data")

    servers = []
    for scheme, port in (("http", http_port), ("https", https_port)):
        server = Server((HOST, port), Handler)
        server.scheme = scheme
        server.http_port = http_port
        server.data_folder = data_folder
        if scheme == "https":
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert_file, key_file)
            server.socket = context.wrap_socket(server.socket, server_side=True)
        servers.append(server)
    threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in servers]
    for t in threads:
        t.start()
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
