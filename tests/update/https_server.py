"""A test HTTPS server on 127.0.0.1 only: serves one folder, prints its port,
and stops when its standard input closes or its lifetime has passed."""
import functools
import http.server
import ssl
import sys
import threading

cert, key, root, lifetime = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=root))
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)


def stop_when_parent_goes():
    sys.stdin.read()
    server.shutdown()


threading.Thread(target=stop_when_parent_goes, daemon=True).start()
timer = threading.Timer(lifetime, server.shutdown)
timer.daemon = True
timer.start()
server.serve_forever()
