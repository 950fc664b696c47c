#!/usr/bin/env python3
"""Runs a command on a terminal of its own, as a shell in a terminal window would: what it writes
there goes to stdout, and a SIGINT to this script is typed into the terminal as Ctrl+C (the key,
not a signal to the command). Ends with the command's status.

Usage: in_terminal.py COMMAND [ARGUMENT...]"""
import os
import pty
import select
import signal
import sys

pid, terminal = pty.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])

signal.signal(signal.SIGINT, lambda *_: os.write(terminal, b"\x03"))
status = None
while status is None:
    ready, _, _ = select.select([terminal], [], [], 0.1)
    if ready:
        try:
            data = os.read(terminal, 4096)
        except OSError:  # the terminal's last reader closed it
            data = b""
        if not data:
            _, status = os.waitpid(pid, 0)
            break
        sys.stdout.buffer.write(data)
        sys.stdout.buffer.flush()
    # The command may end while a process it started still holds the terminal open.
    ended, code = os.waitpid(pid, os.WNOHANG)
    if ended:
        status = code
code = os.waitstatus_to_exitcode(status)
sys.exit(code if code >= 0 else 128 - code)
