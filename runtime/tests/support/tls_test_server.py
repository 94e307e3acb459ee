#!/usr/bin/env python3
"""Loopback HTTPS servers for the TLS tests, each with a certificate made here.

Makes a test CA and a stranger CA with the openssl command in a temporary directory, then
serves "hello over tls" on three free ports of 127.0.0.1:
  valid      a certificate for 127.0.0.1 and localhost from the test CA
  wrong-host a certificate for another host name from the test CA
  untrusted  a certificate for 127.0.0.1 from the stranger CA
and prints one line, "CA_FILE VALID_PORT WRONG_HOST_PORT UNTRUSTED_PORT". It ends, removing
its directory, when its standard input closes.
"""
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(name, cwd):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
            "-keyout", name + ".key", "-out", name + ".pem",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign",
            cwd=cwd)


def make_leaf(name, ca, alt_names, cwd):
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout", name + ".key",
            "-out", name + ".csr", cwd=cwd)
    with open(os.path.join(cwd, name + ".ext"), "w") as f:
        f.write("subjectAltName=" + alt_names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
            "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem", cwd=cwd)


class Hello(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"hello over tls"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a refused handshake is what some tests want


def serve(cert, cwd):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(cwd, cert + ".pem"), os.path.join(cwd, cert + ".key"))
    server = Server(("127.0.0.1", 0), Hello)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    cwd = tempfile.mkdtemp(prefix="vorna-tls-")
    try:
        make_ca("test-ca", cwd)
        make_ca("stranger-ca", cwd)
        make_leaf("valid", "test-ca", "IP:127.0.0.1,DNS:localhost", cwd)
        make_leaf("wrong-host", "test-ca", "DNS:other-host.invalid", cwd)
        make_leaf("untrusted", "stranger-ca", "IP:127.0.0.1,DNS:localhost", cwd)
        ports = [serve(name, cwd) for name in ("valid", "wrong-host", "untrusted")]
        print(os.path.join(cwd, "test-ca.pem"), *ports, flush=True)
        sys.stdin.read()
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    main()
