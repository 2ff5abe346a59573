#!/usr/bin/env python3
"""HTTPS stand-in of the Corporate Number Publication Site for Quorrel's tests and demo.

Serves the top page with a form token, the search result list, the change-history pages and a few
test-only pages under /__test/ from a small fictional corpus, and records every way in which a
request differs from what Quorrel's HTTP client must send. Listens on 127.0.0.1 only, prints one
line "READY <port>" on stdout once it accepts connections, and runs until SIGTERM or SIGINT.
See README.md beside this file.
"""

import argparse
import html
import json
import os
import re
import secrets
import signal
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

USER_AGENT = "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:57.0) Gecko/20100101 Firefox/57.0"
POST_HEADERS = [
    ("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"),
    ("Accept-Language", "ja,en-US;q=0.7,en;q=0.3"),
    ("Accept-Encoding", "none"),
    ("Content-Type", "application/x-www-form-urlencoded"),
    ("Upgrade-Insecure-Requests", "1"),
    ("Connection", "keep-alive"),
]
TOKEN_NAME = "jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request.token"
FIXED_FIELDS = (
    "&houzinNmShTypeRbtn=2&_kanaCkbx=on&_noconvCkbx=on&_enCkbx=on&houzinAddrShTypeRbtn=1"
    "&houzinNoShSonotaZyoukenSts=0&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
    "&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_historyCkbx=on&_hideCkbx=on"
    "&closeCkbx=1&_closeCkbx=on&_chgYmdShTargetCkbx=on&chgYmdEyFromLst=000&chgYmdMFromLst=00"
    "&chgYmdDFromLst=00&chgYmdEyToLst=000&chgYmdMToLst=00&chgYmdDToLst=00&orderRbtn=1&houzinKdRbtn=0"
    "&_historyCkbx=on&orderRbtnEn=1&searchFlg=1&preSyousaiScreenId=KJSCR0101010"
)
FORM_BODY = re.compile(
    "^&" + re.escape(TOKEN_NAME) + "=(?P<token>[^&]*)" + re.escape(FIXED_FIELDS)
    + "&houzinNmTxtf=(?P<name>[^&]*)(?:&prefectureLst=(?P<pref>[0-9]{2,}))?(?:&cityLst=(?P<city>[^&]+))?"
    + "&houzinNoShTyoumeSts=0$"
)
SESSION_COOKIE = "JSESSIONID"  # set by the server with the top page
SCRIPT_COOKIE = "qrlSession"  # set by the detail page's script, seen only by a browser
SERVER_COOKIES = (SESSION_COOKIE,)
BROWSER_COOKIE = "@browser"  # --expect-cookie value: any text a detail page's script has set
FORM_SAFE = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$'()*-.@_")
CONTROL_PATHS = ("/__test/violations", "/__test/violations.txt", "/__test/requests", "/__test/last-request", "/__test/reset",
                 "/__test/expect-cookie", "/__test/issued-cookies",
                 "/__test/issued-cookies.txt", "/__test/plan")
PLAN_STEPS = ("ok", "drop", "cut")  # how the next requests of a path are answered (/__test/plan)
CUT_BYTES = 64  # what a "cut" answer lacks: on every page, the matter the client looks for comes before
PATTERN = b"abcdefghijklmnopqrstuvwxyz"  # byte i of /__test/bytes is PATTERN[i % 26]


def form_encode(text):
    out = []
    for byte in text.encode("utf-8"):
        if byte in FORM_SAFE:
            out.append(chr(byte))
        elif byte == 0x20:
            out.append("+")
        else:
            out.append("%%%02X" % byte)
    return "".join(out)


def my_cookie_of(cookie_header):
    """The raw MyCookie value: it may itself hold "; " pairs, so it ends only where a cookie of
    this server starts, or at the end of the header."""
    if cookie_header is None:
        return None
    match = re.search(r"(?:^|; )MyCookie=", cookie_header)
    if not match:
        return None
    rest = cookie_header[match.end():]
    ends = [rest.find("; " + name + "=") for name in SERVER_COOKIES]
    ends = [e for e in ends if e >= 0]
    return rest[:min(ends)] if ends else rest


def cookies_of(cookie_header):
    cookies = {}
    for part in (cookie_header or "").split("; "):
        name, _, value = part.partition("=")
        cookies.setdefault(name.strip(), value)
    return cookies


class State:
    def __init__(self, corpus, expect_cookie, log_file):
        self.lock = threading.Lock()
        self.log_lock = threading.Lock()
        self.corpus = corpus
        self.expect_cookie = expect_cookie
        self.log_file = log_file
        self.requests = []
        self.violations = []
        self.sessions = set()
        self.tokens = {}  # issued and not yet used: token -> session
        self.issued_cookies = []
        self.plans = {}  # path -> steps for its next requests, first step first
        self.stopping = threading.Event()

    def log(self, kind, item):
        if self.log_file:
            with self.log_lock, open(self.log_file, "a", encoding="utf-8") as f:
                f.write(json.dumps({kind: item}, ensure_ascii=False) + "\n")

    def violation(self, request_label, text):
        with self.lock:
            self.violation_locked(request_label, text)

    def violation_locked(self, request_label, text):
        item = f"{request_label}: {text}"
        self.violations.append(item)
        self.log("violation", item)


class Handler(BaseHTTPRequestHandler):
    server_version = "StandIn/1"
    sys_version = ""
    step = "ok"  # how this request is answered (see /__test/plan)

    @property
    def state(self):
        return self.server.state

    def log_message(self, format, *args):  # quiet; the request log is kept in State
        pass

    # --- request plumbing -------------------------------------------------------------------

    def do_GET(self):
        self.body = b""
        self.handle_request()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.body = self.rfile.read(length) if length > 0 else b""
        self.handle_request()

    def handle_request(self):
        url = urllib.parse.urlsplit(self.path)
        self.route = url.path
        self.query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        if self.route in CONTROL_PATHS:
            return self.control()
        self.label = f"{self.command} {self.path}"
        self.record()
        self.check_common()
        with self.state.lock:
            steps = self.state.plans.get(self.route)
            self.step = steps.pop(0) if steps else "ok"
        if self.step == "drop":  # the connection ends without any answer
            self.close_connection = True
            return
        routes = {
            ("GET", "/"): self.top_page,
            ("POST", "/kensaku-kekka.html"): self.result_list,
            ("GET", "/henkorireki-johoto.html"): self.detail_page,
            ("GET", "/__test/status"): self.test_status,
            ("GET", "/__test/empty"): self.test_empty,
            ("GET", "/__test/bytes"): self.test_bytes,
            ("GET", "/__test/redirect"): self.test_redirect,
            ("GET", "/__test/trickle"): self.test_trickle,
            ("GET", "/__test/stall"): self.test_stall,
            ("GET", "/__test/set-cookie"): self.test_set_cookie,
        }
        handler = routes.get((self.command, self.route))
        if handler is None:
            return self.send_page(404, "<html><body><h1>404 Not Found</h1></body></html>\n")
        handler()

    def is_browser(self):
        return "Sec-Fetch-Dest" in self.headers or "QtWebEngine" in (self.headers.get("User-Agent") or "")

    def record(self):
        headers = [[name, value] for name, value in self.headers.items()]
        entry = {
            "method": self.command, "path": self.path, "version": self.request_version,
            "headers": headers, "body": self.body.decode("latin-1"),
            "myCookie": my_cookie_of(self.headers.get("Cookie")), "browser": self.is_browser(),
        }
        with self.state.lock:
            self.state.requests.append(entry)
        self.state.log("request", entry)

    def raw_of(self, entry):
        head = f"{entry['method']} {entry['path']} {entry['version']}\r\n"
        head += "".join(f"{name}: {value}\r\n" for name, value in entry["headers"])
        return head + "\r\n" + entry["body"]

    # --- checks -----------------------------------------------------------------------------

    def check_common(self):
        if self.is_browser():
            return
        if self.path.startswith("http"):
            self.state.violation(self.label, "request sent through a proxy (absolute request target)")
        agents = self.headers.get_all("User-Agent") or []
        if agents != [USER_AGENT]:
            self.state.violation(self.label, f"User-Agent is {agents!r}")
        expected = self.state.expect_cookie
        if expected is not None:
            got = my_cookie_of(self.headers.get("Cookie"))
            with self.state.lock:
                allowed = self.state.issued_cookies if expected == BROWSER_COOKIE else [expected]
                if got not in allowed:
                    self.state.violation_locked(self.label, f"MyCookie is {got!r}, expected {expected!r}")

    def check_post(self):
        v = lambda text: self.state.violation(self.label, text)
        if self.request_version != "HTTP/1.0":
            v(f"version is {self.request_version}, expected HTTP/1.0")
        for name, value in POST_HEADERS:
            got = self.headers.get_all(name) or []
            if got != [value]:
                v(f"header {name} is {got!r}, expected [{value!r}]")
        if self.headers.get_all("Expect"):
            v("unexpected Expect header")
        referer = "https://" + (self.headers.get("Host") or "") + "/"
        if self.headers.get("Referer") != referer:
            v(f"Referer is {self.headers.get('Referer')!r}, expected {referer!r}")
        session = cookies_of(self.headers.get("Cookie")).get(SESSION_COOKIE)
        with self.state.lock:
            known_session = session in self.state.sessions
        if not known_session:
            v(f"session cookie {SESSION_COOKIE} of the top page is missing or unknown ({session!r})")
        text = self.body.decode("latin-1")
        match = FORM_BODY.match(text)
        if not match:
            v(f"form body does not have the expected fields in order: {text!r}")
            return None
        token = match.group("token")
        with self.state.lock:
            owner = self.state.tokens.pop(token, None)
        if owner is None:
            v(f"token {token!r} was not issued or was used before")
        elif owner != session:
            v(f"token {token!r} was issued to another session")
        raw_name = match.group("name")
        try:
            name = urllib.parse.unquote_to_bytes(raw_name.replace("+", " ")).decode("utf-8")
        except UnicodeDecodeError:
            v(f"houzinNmTxtf is not UTF-8: {raw_name!r}")
            return None
        if form_encode(name) != raw_name:
            v(f"houzinNmTxtf is not form-encoded as expected: {raw_name!r}")
        return name, match.group("pref"), match.group("city")

    # --- site pages -------------------------------------------------------------------------

    def send_page(self, status, text, headers=()):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=UTF-8")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.step == "cut":  # the body without its last bytes, then the connection ends
            self.wfile.write(data[:max(len(data) - CUT_BYTES, 0)])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(data)

    def top_page(self):
        session = cookies_of(self.headers.get("Cookie")).get(SESSION_COOKIE)
        headers = []
        with self.state.lock:
            if session not in self.state.sessions:
                session = secrets.token_hex(16)
                self.state.sessions.add(session)
                headers.append(("Set-Cookie", f"{SESSION_COOKIE}={session}; Path=/; Secure; HttpOnly"))
            # "+", "=" and "%" would change if the client form-encoded the token: it must not.
            token = secrets.token_hex(8) + "+=%" + secrets.token_hex(8)
            self.state.tokens[token] = session
        page = "\n".join([
            "<!DOCTYPE html>",
            '<html lang="ja">',
            "<head>",
            '<meta charset="UTF-8">',
            "<title>法人番号公表サイト（テスト用）</title>",
            '<link rel="stylesheet" href="/css/houjin_bangou.css">',
            "</head>",
            "<body>",
            '<form id="siteSearch" action="/search.html" method="get"><input type="text" name="q" /></form>',
            '<form id="appForm" action="/kensaku-kekka.html" method="post"><input type="hidden" '
            f'name="{TOKEN_NAME}" value="{token}" />',
            '<input type="text" name="houzinNmTxtf" value="" />',
            "</form>",
            "</body>",
            "</html>",
            "",
        ])
        self.send_page(200, page, headers)

    def result_list(self):
        parsed = self.check_post() if not self.is_browser() else None
        rows = []
        if parsed:
            name, pref, city = parsed
            # Names compare without their spaces (of either width), as the site's own search does:
            # a list name without spaces finds a registered name with them.
            wanted = without_spaces(name).casefold()
            for corp in self.state.corpus:
                if wanted not in without_spaces(corp["name"]).casefold():
                    continue
                if pref is not None and int(pref) != int(corp["prefectureCode"]):
                    continue
                if city is not None and city != corp["cityCode"]:
                    continue
                rows.append(corp)
        lines = ["<!DOCTYPE html>", '<html lang="ja">', "<head>", '<meta charset="UTF-8">',
                 "<title>検索結果</title>", "</head>", "<body>", f"<p>{len(rows)}件</p>",
                 '<table class="fixed normal">', "<thead>", "<tr>", '<th scope="col">法人番号</th>',
                 '<th scope="col">商号又は名称／所在地</th>', "</tr>", "</thead>", "<tbody>"]
        for corp in rows:
            lines += result_row(corp)
        lines += ["</tbody>", "</table>", "<div class=\"pager\">", "</div>", '<div class="footer">',
                  "<p>法人番号公表サイト（テスト用）</p>", "</div>", "<ul>", "<li>利用規約</li>", "</ul>",
                  "<ul>", "<li>サイトマップ</li>", "</ul>", "</body>", "</html>", ""]
        self.send_page(200, "\n".join(lines))

    def detail_page(self):
        number = (self.query.get("selHouzinNo") or [""])[0]
        corp = next((c for c in self.state.corpus if c["number"] == number), None)
        script_value = secrets.token_hex(8)
        with self.state.lock:
            self.state.issued_cookies.append(f"{SCRIPT_COOKIE}={script_value}")
        script = f'<script>document.cookie = "{SCRIPT_COOKIE}={script_value}; path=/";</script>'
        if corp is None:
            page = "\n".join(["<!DOCTYPE html>", '<html lang="ja">', "<head>", '<meta charset="UTF-8">',
                              "<title>該当なし</title>", script, "</head>", "<body>",
                              "<p>該当する法人番号はありません。</p>", "</body>", "</html>", ""])
            return self.send_page(404, page)
        address_head = corp["prefecture"] + corp["city"]
        address_rest = corp["address"][len(address_head):]
        page = "\n".join([
            "<!DOCTYPE html>", '<html lang="ja">', "<head>", '<meta charset="UTF-8">',
            "<title>変更履歴情報等</title>", script, "</head>", "<body>",
            '<dl class="corpInfo">',
            "<dt>法人番号</dt>",
            f"<dd>{corp['number']}</dd>",
            "<dt>商号又は名称</dt>",
            "<dd>",
            html.escape(corp["name"]),
            "</dd>",
            "<dt>本店又は主たる事務所の所在地</dt>",
            "<dd>",
            f"<span>{html.escape(address_head)}</span>",
            "",
            f"<span>{html.escape(address_rest)}</span>",
            "</dd>",
            "</dl>",
            "</body>", "</html>", ""])
        self.send_page(200, page)

    # --- test pages -------------------------------------------------------------------------

    def number_arg(self, name, default):
        values = self.query.get(name)
        return int(values[0]) if values and values[0] else default

    def test_status(self):
        code = self.number_arg("code", 500)
        self.send_page(code, f"<html><body><h1>Status {code}</h1><p>stand-in error page</p></body></html>\n")

    def test_empty(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=UTF-8")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def test_bytes(self):
        size = self.number_arg("size", 0)
        piece = self.number_arg("piece", 0)
        body = bytearray(PATTERN[i % len(PATTERN)] for i in range(size))
        for offset in (self.query.get("zeros") or [""])[0].split(","):
            if offset and int(offset) < size:
                body[int(offset)] = 0
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if piece <= 0:
            self.wfile.write(body)
            return
        for start in range(0, size, piece):  # small pieces, so the client gets them one by one
            self.wfile.write(body[start:start + piece])
            self.wfile.flush()
            time.sleep(0.001)

    def test_redirect(self):
        hops = self.number_arg("hops", -1)
        if hops == 0:
            return self.send_page(200, "<html><body>arrived</body></html>\n")
        target = (self.query.get("to") or ["/"])[0] if hops < 0 else f"/__test/redirect?hops={hops - 1}"
        if not target.startswith("/"):
            target = "/"
        self.send_page(self.number_arg("status", 302), "<html><body>moved</body></html>\n",
                       [("Location", target)])

    def test_trickle(self):
        size = self.number_arg("size", 100)
        every = self.number_arg("every", 500) / 1000.0
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=UTF-8")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        self.wfile.flush()
        for _ in range(size):  # one byte at a time, never slow enough to count as a stall
            if self.state.stopping.wait(every):
                break
            self.wfile.write(b"t")
            self.wfile.flush()

    def test_stall(self):
        after = self.number_arg("after", -1)
        if after >= 0:
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=UTF-8")
            self.send_header("Content-Length", str(after + 1000))
            self.end_headers()
            self.wfile.write(b"x" * after)
            self.wfile.flush()
        self.state.stopping.wait(120)
        self.close_connection = True

    def test_set_cookie(self):
        name = (self.query.get("name") or ["probe"])[0]
        value = (self.query.get("value") or ["1"])[0]
        self.send_page(200, "<html><body>cookie set</body></html>\n",
                       [("Set-Cookie", f"{name}={value}; Path=/; Secure")])

    # --- control endpoints (neither logged nor checked) -------------------------------------

    def control(self):
        state = self.state
        arg = lambda name: (self.query.get(name) or [""])[0]
        with state.lock:
            if self.route == "/__test/violations":
                text = json.dumps(state.violations, ensure_ascii=False)
            elif self.route == "/__test/violations.txt":
                text = "".join(v.replace("\n", "\\n") + "\n" for v in state.violations)
            elif self.route == "/__test/requests":
                text = json.dumps(state.requests, ensure_ascii=False)
            elif self.route == "/__test/issued-cookies":
                text = json.dumps(state.issued_cookies, ensure_ascii=False)
            elif self.route == "/__test/issued-cookies.txt":
                text = "".join(c + "\n" for c in state.issued_cookies)
            elif self.route == "/__test/last-request":
                prefix = arg("path")
                found = [r for r in state.requests if r["path"].startswith(prefix)]
                text = self.raw_of(found[-1]) if found else ""
            elif self.route == "/__test/reset":
                state.requests.clear()
                state.violations.clear()
                state.plans.clear()
                text = "ok"
            elif self.route == "/__test/plan":
                steps = [step for step in arg("steps").split(",") if step]
                if any(step not in PLAN_STEPS for step in steps):
                    text = "unknown step"
                else:
                    state.plans[arg("path")] = steps
                    text = "ok"
            else:  # expect-cookie
                state.expect_cookie = arg("text") or None
                text = "ok"
        data = text.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=UTF-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def without_spaces(text):
    return text.replace(" ", "").replace("\u3000", "")


def result_row(corp):
    """One result row, one element per line. From the row header (line 0): number at 1, name at 7
    and address at 12; with a reading, the reading line is line 7, the name 9, the address 14."""
    lines = ["<tr>", '<th scope="row">', corp["number"], "</th>", "<td>", '<div class="corpInfo">', "<ul>",
             "<li>"]
    if corp.get("reading"):
        lines += ['<div class="furigana">', html.escape(corp["reading"]) + "</div>"]
    lines += [html.escape(corp["name"]), "</li>", "<li>", '<p class="address">', "<span>",
              html.escape(corp["address"]), "</span>", "</p>", "</li>", "</ul>", "</div>", "</td>", "</tr>"]
    return lines


class StandInServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, context, state):
        super().__init__(("127.0.0.1", port), Handler)
        self.context = context
        self.state = state

    def finish_request(self, request, client_address):
        # The TLS handshake runs here, on the connection's own thread, so that a client that never
        # completes it cannot hold up the others.
        request.settimeout(30)
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        except (ssl.SSLError, OSError):
            pass
        finally:
            tls.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert", required=True, help="server certificate (PEM)")
    parser.add_argument("--key", required=True, help="server key (PEM)")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--expect-cookie", default=None,
                        help="the MyCookie text every request must carry (@browser: one a detail page set)")
    parser.add_argument("--log", default=None, help="append requests and violations to this file (JSON lines)")
    parser.add_argument("--corpus", default=str(Path(__file__).with_name("corpus.json")))
    args = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    corpus = json.loads(Path(args.corpus).read_text(encoding="utf-8"))
    state = State(corpus, args.expect_cookie, args.log)
    server = StandInServer(args.port, context, state)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    thread.start()
    print(f"READY {server.server_address[1]}", flush=True)
    parent = os.getppid()
    while not stop.wait(0.5):
        if os.getppid() != parent:  # the test that started us is gone
            break
    state.stopping.set()
    server.shutdown()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
