#!/usr/bin/env python3
"""Serves the browser build's folder on 127.0.0.1 only.

Prints the page's address as its first line (with --port 0, on a free port the system
picks, which is what tests use), answers until it gets SIGINT or SIGTERM, then closes its
socket and exits 0.
"""
import argparse
import functools
import http.server
import signal
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    """Static files, with the wasm type browsers need to compile while downloading, and no
    caching, so a rebuilt game is what the next reload gets."""

    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if self.quiet:
            return
        super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=8000, help="0 picks a free port")
    parser.add_argument("--directory", required=True)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    options = parser.parse_args()
    if not 0 <= options.port <= 65535:
        parser.error(f"--port {options.port} is not a port number (0 to 65535)")

    Handler.quiet = options.quiet
    handler = functools.partial(Handler, directory=options.directory)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    except OSError as error:
        print(f"serve: cannot listen on 127.0.0.1 port {options.port}: {error.strerror}",
              file=sys.stderr)
        return 1
    server.daemon_threads = True

    def stop(signum, frame):
        # shutdown() waits for serve_forever to return, so it must not run on its thread.
        threading.Thread(target=server.shutdown).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
