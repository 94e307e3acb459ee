import socket
import xml.etree.ElementTree as ET

from sitetest import SiteCase
from test_login import Client


class GameServerTest(SiteCase):
    def logged_in(self):
        c = Client(self.site, "demo")
        c.select_list()
        answer = c.login()
        self.assertEqual(answer["value"], "true")
        return c, answer

    def talk(self, port, *lines):
        """Sends each line and returns every answer line until the server hangs up or
        goes quiet."""
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            s.sendall("".join(line + "\n" for line in lines).encode())
            s.settimeout(0.5)
            data = b""
            try:
                while chunk := s.recv(4096):
                    data += chunk
            except socket.timeout:
                pass
        return data.decode().splitlines()

    def test_login_answer_and_configuration_name_the_servers_own_port(self):
        _, answer = self.logged_in()
        self.assertEqual(answer["Address"], "127.0.0.1")
        port = int(answer["Port"])
        self.assertNotIn(port, (self.site.port, 9300))
        status, _, body = self.site.get("/client/config.xml", {"rnd": "1"})
        sock = next(ET.fromstring(body).iter("SocktPath"))
        self.assertEqual(sock.get("SocketPort"), str(port))

    def test_hello_with_the_issued_key_then_pings(self):
        c, answer = self.logged_in()
        port = int(answer["Port"])
        cases = [
            ([f"HELLO {c.user_id} {c.key}", "PING 7", "NOPE"], ["WELCOME Demokrat Vorna-1", "PONG 7", "ERROR unknown"]),
            ([f"HELLO {c.user_id} {'0' * 32}", "PING 1"], ["DENIED"]),
            (["HELLO 424242 x", "PING 1"], ["DENIED"]),
            (["PING 1"], ["ERROR unknown"]),
            (["x" * 5000, "PING 1"], []),
        ]
        for lines, expected in cases:
            self.assertEqual(self.talk(port, *lines), expected, lines[0][:40])
        hellos = [r for r in self.site.admin("requests") if r["path"] == "/game/hello"]
        self.assertEqual([(h["args"]["userId"], h["status"]) for h in hellos],
                         [(str(c.user_id), 200), (str(c.user_id), 403), ("424242", 403)])
