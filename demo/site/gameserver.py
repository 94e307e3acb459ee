"""The demo site's game server: a line-based loopback TCP service.

    client: HELLO <userId> <key>     server: WELCOME <nick> <server name>   (or DENIED, then hang-up)
    client: PING <token>             server: PONG <token>
    anything else                    server: ERROR unknown

The key is the one the site's login issued to that account (the MD5 of the login's
temporary password); a hello with any other key, or a ping before a welcome, is refused.
Lines longer than MAX_LINE end the connection.
"""

import socket
import socketserver
import threading
import time

MAX_LINE = 1024


class _Handler(socketserver.StreamRequestHandler):
    timeout = 120

    def handle(self):
        site = self.server.site
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        welcomed = False
        while True:
            try:
                raw = self.rfile.readline(MAX_LINE + 1)
            except OSError:
                return
            if not raw:
                return
            if len(raw) > MAX_LINE or not raw.endswith(b"\n"):
                self._record("overlong", None)
                return
            words = raw.decode("utf-8", "replace").strip().split()
            verb = words[0].upper() if words else ""
            if verb == "HELLO" and len(words) == 3:
                name, acc = site.account_by_id(words[1])
                if acc is None or not site.session_ok(name, words[2]):
                    self._record("hello", words[1], ok=False)
                    self._send("DENIED")
                    return
                welcomed = True
                self._record("hello", words[1], ok=True)
                self._send(f"WELCOME {acc.get('nick') or name} {site.settings['server'].get('name', '')}")
            elif verb == "PING" and len(words) == 2 and welcomed:
                self._record("ping", None)
                self._send("PONG " + words[1])
            else:
                self._send("ERROR unknown")

    def _send(self, line):
        try:
            self.wfile.write((line + "\n").encode("utf-8"))
        except OSError:
            pass

    def _record(self, what, user_id, ok=None):
        entry = {"time": time.time(), "method": "GAME", "path": "/game/" + what, "query": "",
                 "args": {}, "form": {}, "headers": {}, "body": None, "status": None,
                 "attempt": None, "fault": None, "bytes": 0}
        if user_id is not None:
            entry["args"] = {"userId": user_id}
        if ok is not None:
            entry["status"] = 200 if ok else 403
        self.server.site.record(entry)


class GameServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, site, port=0):
        super().__init__(("127.0.0.1", port), _Handler)
        self.site = site
        self.port = self.server_address[1]

    def start(self):
        threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
        return self


def attach(site):
    """Starts the game server when the settings ask for it and points the login answer
    and the configuration's SocktPath at it. Returns the server, or None."""
    if not site.settings.get("game_server", True):
        return None
    server = GameServer(site).start()
    site.update_settings({"server": dict(site.settings["server"], address="127.0.0.1", port=server.port)})
    return server
