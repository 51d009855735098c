#!/usr/bin/env python3
"""Two Direwolf software TNCs joined by an audio relay, for end-to-end tests.

Each Direwolf writes its transmitted audio through ALSA's file plugin into a
FIFO and listens for audio on a UDP port. The relay reads both FIFOs and
sends each instance the other's audio in 10 ms datagrams, paced against one
fixed start so the rate stays exact, with silence when nothing is sent.

Prints "READY <agw A> <agw B> <kiss A> <kiss B> <pty A>" once both AGW ports
(and the KISS ports and pseudo-terminal asked for) accept clients, with 0 or
"-" for what was not asked for; then runs until stdin closes or SIGTERM and
stops its Direwolfs by their pids.
Usage: direwolf_pair.py WORKDIR CALL_A CALL_B [--kiss A|B|AB] [--pty] [--errors BER]
  --kiss    a KISS TCP port on A, B or both
  --pty     A offers KISS on a pseudo-terminal too (direwolf -p)
  --errors  both receive with this bit error rate (direwolf -e), on one
            slicer: Direwolf's several slicers mend the injected errors
            between them, and its single-bit fixes rescue UI frames (not I
            frames). 6e-5 loses about one I frame of 256 bytes in ten.
"""
import argparse
import collections
import os
import select
import signal
import socket
import subprocess
import sys
import threading
import time

RATE = 44100
SLICE = 441  # samples per 10 ms
SLICE_BYTES = SLICE * 2
KISS_PTY_LINK = "/tmp/kisstnc"


def free_port(low, high, kind=socket.SOCK_STREAM):
    # AGW ports must be below 49152: pick from a low range, skipping used ones.
    import random
    for _ in range(200):
        port = random.randint(low, high)
        s = socket.socket(socket.AF_INET, kind)
        try:
            s.bind(("127.0.0.1", port))
            return port
        except OSError:
            continue
        finally:
            s.close()
    raise RuntimeError("no free port")


class Station:
    def __init__(self, work, name, call, kiss=False, pty=False, errors=None):
        self.name = name
        self.call = call
        self.home = os.path.join(work, "home" + name)
        os.makedirs(self.home, exist_ok=True)
        self.fifo = os.path.join(work, name + "_tx.fifo")
        if not os.path.exists(self.fifo):
            os.mkfifo(self.fifo)
        self.udp = free_port(20000, 29999, socket.SOCK_DGRAM)
        self.agw = free_port(30000, 39999)
        self.kiss = free_port(40000, 47999) if kiss else 0
        self.pty = pty
        self.pty_path = "-"
        self.errors = errors
        self.conf = os.path.join(work, "dw" + name + ".conf")
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write('pcm.dwout%s { type file slave.pcm "null" file "%s" format "raw" }\n'
                    % (name, self.fifo))
        with open(self.conf, "w") as f:
            f.write("ADEVICE udp:%d dwout%s\nARATE %d\nACHANNELS 1\nCHANNEL 0\n"
                    "MYCALL %s\nMODEM 1200%s\nTXDELAY 10\nTXTAIL 2\nDWAIT 0\n"
                    "SLOTTIME 1\nPERSIST 255\nAGWPORT %d\nKISSPORT %d\n"
                    % (self.udp, name, RATE, call, " E" if errors else "", self.agw, self.kiss))
        self.log_path = os.path.join(work, "dw" + name + ".log")
        self.proc = None
        self.ready = threading.Event()
        self.waiting = {b"Ready to accept AGW client application"}
        if self.kiss:
            self.waiting.add(b"Ready to accept KISS TCP client application")
        if self.pty:
            self.waiting.add(b"Virtual KISS TNC is available on")

    def start(self):
        env = dict(os.environ, HOME=self.home)
        args = ["direwolf", "-c", self.conf, "-t", "0", "-q", "hd", "-T", "%T"]
        if self.pty:
            args.append("-p")
        if self.errors:
            args += ["-e", self.errors]
        self.proc = subprocess.Popen(
            args,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            env=env, cwd=self.home)
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        with open(self.log_path, "wb") as log:
            for line in self.proc.stdout:
                log.write(line)
                log.flush()
                for text in list(self.waiting):
                    if text in line:
                        self.waiting.discard(text)
                        if text.startswith(b"Virtual"):
                            self.pty_path = line.split(text)[1].split()[0].decode()
                if not self.waiting:
                    self.ready.set()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        # Direwolf leaves the link it made to its pseudo-terminal behind.
        try:
            if self.pty and os.readlink(KISS_PTY_LINK) == self.pty_path:
                os.unlink(KISS_PTY_LINK)
        except OSError:
            pass


class Relay:
    """Audio of each station's FIFO to the other's UDP port, at the audio rate."""

    def __init__(self, a, b, log_path):
        self.pairs = [(a, b), (b, a)]
        # When each station's transmissions begin and end on the air, for a
        # look at the dead time between them.
        self.log = open(log_path, "w", buffering=1)
        self.on_air = {a.name: False, b.name: False}
        self.queues = {a.name: collections.deque(), b.name: collections.deque()}
        self.readers = {}
        self.holders = []
        self.stop = threading.Event()
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        for st in (a, b):
            # Hold a write end so the read end never sees end-of-file.
            r = os.open(st.fifo, os.O_RDONLY | os.O_NONBLOCK)
            self.holders.append(os.open(st.fifo, os.O_WRONLY | os.O_NONBLOCK))
            self.readers[r] = st.name

    def run(self):
        start = time.monotonic()
        sent = 0
        pending = {name: bytearray() for name in self.queues}
        while not self.stop.is_set():
            due = start + sent * SLICE / RATE
            timeout = max(0.0, due - time.monotonic())
            ready, _, _ = select.select(list(self.readers), [], [], timeout)
            for fd in ready:
                try:
                    data = os.read(fd, 1 << 16)
                except BlockingIOError:
                    continue
                if data:
                    pending[self.readers[fd]].extend(data)
            if time.monotonic() < due:
                continue
            for src, dst in self.pairs:
                buf = pending[src.name]
                chunk = bytes(buf[:SLICE_BYTES])
                del buf[:SLICE_BYTES]
                if bool(chunk) != self.on_air[src.name]:
                    self.on_air[src.name] = bool(chunk)
                    self.log.write("%.2f %s %s\n" % (sent * SLICE / RATE, src.name, "on" if chunk else "off"))
                if len(chunk) < SLICE_BYTES:
                    chunk += bytes(SLICE_BYTES - len(chunk))
                self.sock.sendto(chunk, ("127.0.0.1", dst.udp))
            sent += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("call_a")
    parser.add_argument("call_b")
    parser.add_argument("--kiss", default="")
    parser.add_argument("--pty", action="store_true")
    parser.add_argument("--errors")
    opts = parser.parse_args()
    work = opts.work
    os.makedirs(work, exist_ok=True)
    a = Station(work, "A", opts.call_a, "A" in opts.kiss, opts.pty, opts.errors)
    b = Station(work, "B", opts.call_b, "B" in opts.kiss, False, opts.errors)
    relay = Relay(a, b, os.path.join(work, "air.log"))  # first: Direwolf blocks opening its FIFO until a reader exists
    thread = threading.Thread(target=relay.run, daemon=True)
    thread.start()
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    try:
        a.start()
        b.start()
        deadline = time.monotonic() + 30
        for st in (a, b):
            if not st.ready.wait(max(0.0, deadline - time.monotonic())):
                print("FAILED %s did not get ready (log %s)" % (st.name, st.log_path), flush=True)
                return 1
        print("READY %d %d %d %d %s" % (a.agw, b.agw, a.kiss, b.kiss, a.pty_path), flush=True)
        threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
        while not done.wait(0.5):
            if a.proc.poll() is not None or b.proc.poll() is not None:
                print("FAILED a Direwolf ended", flush=True)
                return 1
        return 0
    finally:
        relay.stop.set()
        a.stop()
        b.stop()


if __name__ == "__main__":
    sys.exit(main())
