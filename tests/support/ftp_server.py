#!/usr/bin/python3
"""FTP server on 127.0.0.1 for the upload tests: one user with full rights on a folder, a record of
every command received, and the faults the tests ask for. Writes its port to --port-file once it
listens."""

import argparse
import os
import socket
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--port-file", required=True)
parser.add_argument("--command-log", required=True)
parser.add_argument("--refuse-rest", action="store_true", help="answer REST with 502")
parser.add_argument("--drop-after", type=int, default=0,
                    help="close the connection once, after the first upload has received this many bytes")
parser.add_argument("--silent", action="store_true", help="accept connections and never answer")
options = parser.parse_args()


def announce(port):
    temporary = options.port_file + ".part"
    with open(temporary, "w") as out:
        out.write(str(port))
    os.rename(temporary, options.port_file)


if options.silent:
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    announce(listener.getsockname()[1])
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)  # kept open and never answered

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

command_log = open(options.command_log, "a", buffering=1)
dropped = False


class RecordingHandler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        command_log.write(cmd + (" " + arg if arg else "") + "\n")
        return super().pre_process_command(line, cmd, arg)

    def process_command(self, cmd, *args, **kwargs):
        if cmd == "REST" and options.refuse_rest:
            self.respond("502 Command not implemented.")
            return
        return super().process_command(cmd, *args, **kwargs)


class DroppingDTPHandler(DTPHandler):
    def handle_read(self):
        global dropped
        super().handle_read()
        if options.drop_after and not dropped and self.tot_bytes_received >= options.drop_after:
            dropped = True
            self.file_obj.flush()
            command_log.write("DROPPED\n")
            self.cmd_channel.close()
            self.close()

    handle_read_event = handle_read  # the base class binds its own reader under this name too


authorizer = DummyAuthorizer()
authorizer.add_user(options.user, options.password, options.root, perm="elradfmwMT")
RecordingHandler.authorizer = authorizer
RecordingHandler.dtp_handler = DroppingDTPHandler
RecordingHandler.passive_ports = None
RecordingHandler.masquerade_address = None
RecordingHandler.banner = "test server ready"
RecordingHandler.auth_failed_timeout = 0.1

import logging
logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

server = FTPServer(("127.0.0.1", 0), RecordingHandler)
announce(server.socket.getsockname()[1])
server.serve_forever(timeout=0.2)
