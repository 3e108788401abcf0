#!/usr/bin/env python3
"""RTAF against less, most and vim -R, side by side, in a pseudo-terminal of
80 x 25 with TERM=xterm-256color.

Every reader gets the same book: RTAF its own files, the others a plain-text
copy of the book file (the bytes 32-126 of each line, lines ended by LF).
For each operation the harness sends the key and measures what the program
writes (bytes), the time from the key to its last byte (or, for searches in
RTAF, to the result on the screen), and the processor time it used; for the
run as a whole the first screen after start, ten quiet seconds in the reading
view and the peak resident memory (VmHWM). Operations repeat and the table
gives medians, with the ratio RTAF / best peer.

Usage: pty_bench.py --rtaf build/RTAF [--rtaf other=path/to/RTAF] --book build/book
                    [--repeats 5] [--ops 25] [--searches 2] [--idle 10] [--peers less,most,vim]
"""

import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pty_session import ProgramEnded, PtySession  # noqa: E402

QUIET = 0.15  # seconds without output that end an operation
PHRASE = "calfskin prepared"  # once in the book, near its end: a whole-book scan
START_PAGES = 30  # PgDn from the start of the text before the timed steps

F2 = "\x1bOQ"
PGDN = "\x1b[6~"
PGUP = "\x1b[5~"
ENTER = "\r"


def arrow(session, letter):
    """An arrow key as the terminal would send it in the current mode."""
    return ("\x1bO" if session.screen.app_cursor_keys else "\x1b[") + letter


def plain_text(book_file):
    with open(book_file, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return b"".join(bytes(b for b in line if 32 <= b <= 126) + b"\n" for line in lines)


# --- the readers -------------------------------------------------------------


class Reader:
    """How to drive one program. Subclasses say which keys do what."""

    name = ""
    marker = ""  # text on the first full screen

    def __init__(self, workdir, env):
        self.workdir = workdir
        self.env = env

    def argv(self):
        raise NotImplementedError

    def start(self):
        t0 = time.monotonic()
        s = PtySession(self.argv(), self.workdir, self.env)
        nbytes, last, met = s.pump(QUIET, 30.0, until=lambda sc: sc.contains(self.marker))
        cpu = s.cpu_seconds()
        return s, {"bytes": nbytes, "wall": (last or met) - t0, "cpu": cpu}

    def to_reading_view(self, s):
        pass

    def goto_top_line(self, s, line):
        """Shows book line `line` (1-based in the plain text) at the top."""
        raise NotImplementedError

    def key(self, s, op):
        raise NotImplementedError

    def prepare(self, s, op):
        """Untimed keys that set up a run of `op` (vim's cursor)."""

    def searches(self, s, reps):
        """Returns {row name: [Sample]}."""
        raise NotImplementedError

    def quit(self, s):
        raise NotImplementedError


class Rtaf(Reader):
    marker = "Any key..."

    def __init__(self, workdir, env, binary, name="RTAF"):
        super().__init__(workdir, env)
        self.binary = binary
        self.name = name
        self.notes = []

    def argv(self):
        # NS: messages instead of beeps, so a search's result shows at once.
        return [self.binary, "NS", "Reader"]

    def to_reading_view(self, s):
        s.send("x")
        s.wait_for("F1=HELP")
        s.pump(QUIET)

    def top_text(self, s):
        return [s.screen.line(r) for r in range(1, 24)]

    def key(self, s, op):
        return {
            "line_fwd": " ",
            "line_back": arrow(s, "A"),
            "page_fwd": PGDN,
            "page_back": PGUP,
        }[op]

    def _menu(self, s, choice, prompt):
        s.send(F2)
        try:
            s.wait_for("TOOLS MENU", limit=3.0)
        except TimeoutError:
            return False
        s.send(choice)
        s.wait_for(prompt, limit=5.0)
        return True

    def _search_once(self, s, choice):
        if not self._menu(s, choice, "Screen, File or Printer"):
            return None
        s.send("f")
        s.wait_for("Filename to save into")
        s.send("hits.txt" + ENTER)
        s.wait_for("Pattern to search for")
        s.send(PHRASE)
        s.pump(QUIET)
        sample = s.measure(ENTER, QUIET, until=lambda sc: sc.contains("Search completed"))
        s.send(" ")  # ends the message's pause
        # A search with hits asks for a key once more; one without goes back
        # to the text at once.
        s.pump(QUIET, 20.0, until=lambda sc: sc.contains("Any key..") or sc.contains("F1=HELP"))
        if s.screen.contains("Any key.."):
            s.send(" ")
            s.wait_for("F1=HELP")
        s.pump(QUIET)
        with open(os.path.join(self.workdir, "hits.txt"), "rb") as f:
            hits = f.read()
        if PHRASE.upper().encode() not in hits.upper():
            raise RuntimeError("RTAF search wrote no hit to its file: %r" % hits[:200])
        return sample

    def _goto_once(self, s):
        if not self._menu(s, "6", "Word or Phrase to Go To"):
            return None
        s.send(PHRASE)
        s.pump(QUIET)
        sample = s.measure(ENTER, QUIET)
        if not s.screen.contains(PHRASE):
            raise RuntimeError("RTAF go-to did not show the phrase:\n" + s.screen.text())
        return sample

    def searches(self, s, reps):
        out = {"search_exact": [], "search_any": [], "goto_phrase": []}
        for _ in range(reps):
            for row, action in (
                ("search_exact", lambda: self._search_once(s, "1")),
                ("search_any", lambda: self._search_once(s, "2")),
                ("goto_phrase", lambda: self._goto_once(s)),
            ):
                sample = action()
                if sample is None:
                    if "no F2" not in self.notes:
                        self.notes.append("no F2")
                    return {}
                out[row].append(sample)
        return out

    def quit(self, s):
        s.close("\x1bx")


class Peer(Reader):
    """A pager reading the plain-text copy: arrows and page keys move it, and a
    search is typed from the top of the file."""

    marker = "THE AMBER FOLIO"
    # Each sent and given time to settle: back to the top, then the search
    # typed up to Enter.
    search_steps = ()

    def argv(self):
        return [self.name, "amber.txt"]

    def key(self, s, op):
        return {
            "line_fwd": arrow(s, "B"),
            "line_back": arrow(s, "A"),
            "page_fwd": PGDN,
            "page_back": PGUP,
        }[op]

    def searches(self, s, reps):
        samples = []
        for _ in range(reps):
            for keys in self.search_steps:
                s.send(keys)
                s.pump(QUIET)
            samples.append(s.measure(ENTER, QUIET))
            if not s.screen.contains(PHRASE):
                raise RuntimeError("%s did not find the phrase" % self.name)
        return {"search": samples}


class Less(Peer):
    name = "less"
    search_steps = ("g", "/" + PHRASE)

    def goto_top_line(self, s, line):
        s.send("%dg" % line)
        s.pump(QUIET)

    def quit(self, s):
        s.close("q")


class Most(Peer):
    name = "most"
    search_steps = ("T", "/", PHRASE)

    def goto_top_line(self, s, line):
        s.send("%dG" % line)
        s.pump(QUIET)

    def quit(self, s):
        s.close("Q")


class Vim(Peer):
    name = "vim"
    search_steps = ("gg", "/" + PHRASE)

    def argv(self):
        # -n: no swap file, -i NONE: no viminfo; otherwise vim as installed.
        return ["vim", "-R", "-n", "-i", "NONE", "amber.txt"]

    def goto_top_line(self, s, line):
        s.send("%dGzt" % line)
        s.pump(QUIET)

    def prepare(self, s, op):
        # Down and Up scroll only from the window's last and first line.
        if op == "line_fwd":
            s.send("L")
            s.pump(QUIET)
        elif op == "line_back":
            s.send("H")
            s.pump(QUIET)

    def quit(self, s):
        s.close("\x1b:qa!\r")


# --- one run of one reader -----------------------------------------------------


PAGING = ("line_fwd", "line_back", "page_fwd", "page_back")


def find_top_line(text_lines, shown):
    """The 1-based line of the plain text whose lines from there match the
    rows shown (blank rows are ignored by matching the first non-blank run)."""
    window = [r.rstrip() for r in shown]
    for i in range(len(text_lines) - len(window)):
        if all(text_lines[i + k].rstrip() == window[k] for k in range(len(window))):
            return i + 1
    return None


def run_session(reader, rtaf_top, args, results):
    s, _ = reader.start()
    rec = results.setdefault(reader.name, {})
    try:
        reader.to_reading_view(s)
        if isinstance(reader, Rtaf):
            for _ in range(START_PAGES):
                s.send(PGDN)
                s.pump(0.03)
            s.pump(QUIET)
        else:
            reader.goto_top_line(s, rtaf_top)
        for op in PAGING:
            reader.prepare(s, op)
            for i in range(args.ops + 2):
                sample = s.measure(reader.key(s, op), QUIET)
                if i >= 2:  # the first two warm up
                    rec.setdefault(op, []).append(sample)
        if args.searches:
            for row, samples in reader.searches(s, args.searches).items():
                rec.setdefault(row, []).extend(samples)
        if args.idle > 0:
            if isinstance(reader, Rtaf):
                s.send(" ")
            s.pump(QUIET)
            cpu0 = s.cpu_seconds()
            bytes0 = s.total_bytes
            t_end = time.monotonic() + args.idle
            while time.monotonic() < t_end:
                s._read_available(t_end - time.monotonic())
            rec.setdefault("idle", []).append(
                {"bytes": s.total_bytes - bytes0, "cpu": s.cpu_seconds() - cpu0, "wall": args.idle}
            )
        rec.setdefault("memory", []).append(s.status_kb("VmHWM"))
    except ProgramEnded:
        raise RuntimeError("%s ended during the run:\n%s" % (reader.name, s.screen.text()))
    finally:
        reader.quit(s)
    return s


def rtaf_top_line(rtaf, text_lines):
    """Where RTAF's window stands after the positioning PgDns, in plain-text
    lines, so the other readers can be put on the same text."""
    s, _ = rtaf.start()
    try:
        rtaf.to_reading_view(s)
        for _ in range(START_PAGES):
            s.send(PGDN)
            s.pump(0.03)
        s.pump(QUIET)
        shown = [s.screen.line(r) for r in range(1, 24)]
    finally:
        rtaf.quit(s)
    line = find_top_line(text_lines, shown)
    if line is None:
        raise RuntimeError("could not find RTAF's window in the plain text:\n" + "\n".join(shown))
    return line


# --- the table -------------------------------------------------------------------


ROWS = [
    ("line_fwd", "one line forward (Space; peers Down)"),
    ("line_back", "one line back (Up)"),
    ("page_fwd", "one window forward (PgDn)"),
    ("page_back", "one window back (PgUp)"),
    ("start", "first screen after start"),
    ("idle", "idle in the reading view"),
    ("memory", "peak memory VmHWM"),
    ("search_exact", "search whole book: F2 1, file output"),
    ("search_any", "search whole book: F2 2, file output"),
    ("goto_phrase", "go to phrase: F2 6"),
]
PEER_ROW = {"search_exact": "search", "search_any": "search", "goto_phrase": "search"}


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def field(samples, name):
    return [(x[name] if isinstance(x, dict) else getattr(x, name)) for x in samples]


def summarise(results, readers, rtaf_names):
    table = {}
    for row, _ in ROWS:
        for r in readers:
            samples = results.get(r, {}).get(row if r in rtaf_names else PEER_ROW.get(row, row))
            if not samples:
                continue
            if row == "memory":
                entry = {"kb": med(samples), "n": len(samples)}
            else:
                entry = {
                    "bytes": med(field(samples, "bytes")),
                    "wall_ms": med(field(samples, "wall")) * 1e3,
                    "cpu_ms": med(field(samples, "cpu")) * 1e3,
                    "n": len(samples),
                }
            table.setdefault(row, {})[r] = entry
    return table


def fmt(v, unit=""):
    if v is None:
        return "-"
    if isinstance(v, float) and v < 10:
        return "%.2f%s" % (v, unit)
    return "%.0f%s" % (v, unit)


def ratio(rtaf, best):
    if rtaf is None or best is None:
        return "-"
    if best == 0:
        return "=" if rtaf == 0 else "inf"
    return "%.2f" % (rtaf / best)


def print_table(table, readers, rtaf_names, notes, out):
    peers = [r for r in readers if r not in rtaf_names]
    metrics = [("bytes", "bytes"), ("wall_ms", "ms"), ("cpu_ms", "cpu ms")]
    ratio_heads = " | ".join("%s / best peer" % n for n in rtaf_names)
    out.write("| Operation | metric | " + " | ".join(readers) + " | " + ratio_heads + " |\n")
    out.write("|" + "---|" * (len(readers) + 2 + len(rtaf_names)) + "\n")
    for row, title in ROWS:
        entries = table.get(row, {})
        if not entries:
            continue
        for key, label in [("kb", "kB")] if row == "memory" else metrics:
            cells = [fmt(entries[r][key]) if r in entries else "-" for r in readers]
            best = [entries[p][key] for p in peers if p in entries and entries[p][key] is not None]
            best_value = min(best) if best else None
            ratios = [ratio(entries.get(n, {}).get(key), best_value) for n in rtaf_names]
            out.write("| %s | %s | %s | %s |\n" % (title, label, " | ".join(cells), " | ".join(ratios)))
            title = ""
    for n in notes:
        out.write("\n" + n + "\n")


def machine_facts():
    facts = {"nproc": os.cpu_count(), "kernel": platform.release()}
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("Model name:"):
                facts["cpu"] = line.split(":", 1)[1].strip()
    except OSError:
        pass
    try:
        facts["loadavg"] = open("/proc/loadavg").read().split()[:3]
    except OSError:
        pass
    return facts


def peer_versions():
    v = {}
    for prog, arg in (("less", "--version"), ("most", "--version"), ("vim", "--version")):
        try:
            done = subprocess.run([prog, arg], capture_output=True, text=True, timeout=5)
            out = (done.stdout or done.stderr).strip()
            v[prog] = out.splitlines()[0] if out else "?"
        except (OSError, subprocess.SubprocessError):
            v[prog] = None
    return v


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rtaf", required=True, action="append", metavar="[NAME=]PATH",
                    help="an RTAF binary to measure (repeatable; the first is called RTAF by default)")
    ap.add_argument("--book", required=True, help="folder with taftxt.dat and the other book files")
    ap.add_argument("--repeats", type=int, default=5, help="sessions per reader")
    ap.add_argument("--ops", type=int, default=25, help="timed steps of each paging kind per session")
    ap.add_argument("--searches", type=int, default=2, help="searches of each kind per session")
    ap.add_argument("--idle", type=float, default=10.0, help="seconds of idle measured per session")
    ap.add_argument("--starts", type=int, default=15, help="starts of each reader to the first screen")
    ap.add_argument("--peers", default="less,most,vim", help="comma-separated, or empty for none")
    ap.add_argument("--json", help="write the medians and raw samples here")
    ap.add_argument("--quick", action="store_true", help="a short run: 2 runs, 10 steps, 1 search, 3 s idle")
    args = ap.parse_args()
    if args.quick:
        args.repeats, args.ops, args.searches, args.idle, args.starts = 2, 10, 1, 3.0, 5

    variants = []
    for i, choice in enumerate(args.rtaf):
        name, _, path = choice.rpartition("=")
        variants.append((name or ("RTAF" if i == 0 else "RTAF-%d" % (i + 1)), path))
    rtaf_names = [n for n, _ in variants]
    peers = [p for p in args.peers.split(",") if p]
    missing = [p for p in peers if shutil.which(p) is None]
    if missing:
        print("missing peers (install the Debian packages %s): measuring without them"
              % ", ".join(missing), file=sys.stderr)
        peers = [p for p in peers if p not in missing]
    readers = rtaf_names + peers

    workdir = tempfile.mkdtemp(prefix="rtaf-bench-")
    for name in os.listdir(args.book):
        shutil.copy(os.path.join(args.book, name), workdir)
    text = plain_text(os.path.join(args.book, "taftxt.dat"))
    with open(os.path.join(workdir, "amber.txt"), "wb") as f:
        f.write(text)
    text_lines = text.decode("ascii").split("\n")

    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "HOME": workdir,  # no personal settings for any reader
        "LESSHISTFILE": "-",
    }
    rtafs = {n: Rtaf(workdir, env, os.path.abspath(p), n) for n, p in variants}
    makers = {
        "less": lambda: Less(workdir, env),
        "most": lambda: Most(workdir, env),
        "vim": lambda: Vim(workdir, env),
    }
    for n in rtaf_names:
        makers[n] = (lambda r: lambda: r)(rtafs[n])
    top = rtaf_top_line(rtafs[rtaf_names[0]], text_lines)
    results = {}
    # The first screen: many quick starts, the readers taking turns.
    for i in range(args.starts):
        for name in readers:
            reader = makers[name]()
            sys.stderr.write("\r%s, start %d of %d   " % (name, i + 1, args.starts))
            sys.stderr.flush()
            s, start = reader.start()
            results.setdefault(name, {}).setdefault("start", []).append(start)
            reader.quit(s)
    for rep in range(args.repeats):
        for name in readers:  # interleaved, so a busy moment hits all alike
            try:
                os.remove(os.path.join(workdir, "TAFINI.DAT"))
            except OSError:
                pass
            sys.stderr.write("\r%s, run %d of %d   " % (name, rep + 1, args.repeats))
            sys.stderr.flush()
            run_session(makers[name](), top, args, results)
    sys.stderr.write("\n")

    table = summarise(results, readers, rtaf_names)
    notes = [
        "Medians over %d runs per reader (%d steps of each paging kind, %d searches of each kind "
        "per run) and %d starts; wall time from the key to the last byte (RTAF's searches: to "
        "'Search completed' on the screen); %.1f s idle per run. Window top at plain-text line %d "
        "for all readers." % (args.repeats, args.ops, args.searches, args.starts, args.idle, top),
    ]
    for n in rtaf_names:
        if "no F2" in rtafs[n].notes:
            notes.append("SKIPPED: the search rows for %s: F2 (the tools menu) is not available in that build." % n)
    facts = machine_facts()
    notes.append("Machine: %s, %s CPUs, Linux %s, load %s." % (facts.get("cpu"), facts.get("nproc"),
                 facts.get("kernel"), " ".join(facts.get("loadavg", []))))
    notes.append("Peers: " + "; ".join("%s" % v for v in peer_versions().values() if v))
    print_table(table, readers, rtaf_names, notes, sys.stdout)
    if args.json:
        raw = {r: {row: [(x if isinstance(x, (dict, int, type(None))) else
                          {"bytes": x.bytes, "wall": x.wall, "cpu": x.cpu}) for x in v]
                   for row, v in rows.items()} for r, rows in results.items()}
        with open(args.json, "w") as f:
            json.dump({"table": table, "raw": raw, "machine": facts, "notes": notes}, f, indent=1)
    shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
