"""One program in a pseudo-terminal of a fixed size, driven by keys, with what
it costs measured from outside: the bytes it writes, the wall time from a key
to its last byte, the processor time it used (from /proc) and its peak
resident memory.

The end of an operation is found by a quiet period: the program is done when
it has written nothing for `quiet` seconds after its last byte. The wall time
is taken to that last byte, not to the end of the quiet period.
"""

import errno
import fcntl
import os
import select
import signal
import struct
import termios
import time

from vt_screen import VtScreen

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class Sample:
    __slots__ = ("bytes", "wall", "cpu")

    def __init__(self, nbytes, wall, cpu):
        self.bytes = nbytes
        self.wall = wall  # seconds, key to last byte (or to the awaited screen)
        self.cpu = cpu  # seconds of processor time


class ProgramEnded(Exception):
    pass


class PtySession:
    def __init__(self, argv, cwd, env, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self.screen = VtScreen(rows, cols)
        self.total_bytes = 0
        self.last_byte_at = None
        self.transcript = bytearray()
        self.keep_transcript = False
        self.exit_status = None
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.started = time.monotonic()
        pid = os.fork()
        if pid == 0:  # the child: the slave becomes its controlling terminal
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if slave > 2:
                    os.close(slave)
                os.chdir(cwd)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid = pid
        self.fd = master
        os.set_blocking(master, False)

    # --- reading ------------------------------------------------------------

    def _read_available(self, timeout):
        """Waits up to `timeout` for output and takes what is there. Returns
        the number of bytes read (0 on time out)."""
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return 0
        got = 0
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            except OSError as e:
                if e.errno == errno.EIO:  # the program closed the terminal
                    raise ProgramEnded()
                raise
            if not chunk:
                raise ProgramEnded()
            # The byte's arrival, before the time the emulator takes for it.
            self.last_byte_at = time.monotonic()
            got += len(chunk)
            self.screen.feed(chunk)
            if self.keep_transcript:
                self.transcript += chunk
        self.total_bytes += got
        return got

    def pump(self, quiet, limit=30.0, until=None):
        """Reads until `quiet` seconds pass without output (and, with `until`,
        the screen satisfies it). Returns (bytes, time of the last byte, time
        `until` first held)."""
        start = time.monotonic()
        last = None
        met = None
        nbytes = 0
        if until is not None and until(self.screen):
            met = start
        while True:
            now = time.monotonic()
            if now - start > limit:
                raise TimeoutError("no quiet screen within %.0f s" % limit)
            reference = last if last is not None else start
            wait = quiet - (now - reference)
            if wait <= 0 and (until is None or met is not None):
                return nbytes, last, met
            got = self._read_available(max(wait, 0.01))
            if got:
                last = self.last_byte_at
                nbytes += got
                if met is None and until is not None and until(self.screen):
                    met = last

    def wait_for(self, text, limit=20.0, quiet=0.15):
        self.pump(quiet, limit, until=lambda s: s.contains(text))

    # --- keys ---------------------------------------------------------------

    def send(self, data):
        if isinstance(data, str):
            data = data.encode()
        os.write(self.fd, data)

    def measure(self, key, quiet=0.15, until=None, limit=60.0):
        """Sends `key` and measures the program's answer to it."""
        cpu0 = self.cpu_seconds()
        t0 = time.monotonic()
        self.send(key)
        nbytes, last, met = self.pump(quiet, limit, until)
        cpu = self.cpu_seconds() - cpu0
        end = met if until is not None else last
        wall = (end - t0) if end is not None else 0.0
        return Sample(nbytes, wall, cpu)

    # --- the process, from /proc -------------------------------------------

    def cpu_seconds(self):
        """User and system time of every thread. schedstat counts in
        nanoseconds; stat (in clock ticks) is the fallback."""
        total = 0
        try:
            for tid in os.listdir("/proc/%d/task" % self.pid):
                with open("/proc/%d/task/%s/schedstat" % (self.pid, tid)) as f:
                    total += int(f.read().split()[0])
            if total > 0:
                return total / 1e9
        except (OSError, ValueError, IndexError):
            pass
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        except (OSError, ValueError, IndexError):
            return 0.0

    def status_kb(self, field):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def close(self, keys=None, grace=2.0):
        """Ends the program: with `keys` first, then SIGTERM, then SIGKILL."""
        if keys is not None:
            try:
                self.send(keys)
            except OSError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            if self._reap():
                break
            try:
                self._read_available(0.02)
            except (ProgramEnded, OSError):
                pass
        else:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.kill(self.pid, sig)
                except ProcessLookupError:
                    break
                t = time.monotonic() + 1.0
                while time.monotonic() < t and not self._reap():
                    time.sleep(0.01)
                if self.exit_status is not None:
                    break
        try:
            os.close(self.fd)
        except OSError:
            pass

    def _reap(self):
        if self.exit_status is not None:
            return True
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid == 0:
            return False
        self.exit_status = status
        return True
