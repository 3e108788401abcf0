"""A small terminal emulator for the benchmark: enough of an xterm to follow
what full-screen programs draw, so the harness can wait for a screen it
expects and check that every program really did the operation measured.

It keeps characters only (no colours) and tracks the modes that change what
the keyboard must send (application cursor keys). Sequences it does not know
are skipped whole, never shown as text.
"""

import codecs


class VtScreen:
    def __init__(self, rows=25, cols=80):
        self.rows = rows
        self.cols = cols
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._state = "ground"
        self._seq = ""
        self.app_cursor_keys = False
        self.alternate = False
        self._saved_main = None
        self.reset()

    # --- state -------------------------------------------------------------

    def reset(self):
        self.cells = [[" "] * self.cols for _ in range(self.rows)]
        self.row = 0
        self.col = 0
        self.pending_wrap = False
        self.top = 0
        self.bottom = self.rows - 1
        self.saved_cursor = (0, 0)
        self.last_char = " "

    def text(self):
        return "\n".join("".join(r).rstrip() for r in self.cells)

    def line(self, r):
        return "".join(self.cells[r]).rstrip()

    def contains(self, needle):
        return any(needle in "".join(r) for r in self.cells)

    # --- input -------------------------------------------------------------

    def feed(self, data: bytes):
        for ch in self._decoder.decode(data):
            self._put(ch)

    def _put(self, ch):
        st = self._state
        if st == "ground":
            o = ord(ch)
            if o == 0x1B:
                self._state = "esc"
                self._seq = ""
            elif o < 0x20 or o == 0x7F:
                self._control(o)
            else:
                self._print(ch)
        elif st == "esc":
            if ch == "[":
                self._state = "csi"
                self._seq = ""
            elif ch == "]":
                self._state = "osc"
            elif ch in "P^_X":
                self._state = "string"
            elif ch in "()*+-./#% ":
                self._state = "esc_arg"  # one more byte names the set or test
            else:
                self._state = "ground"
                self._escape(ch)
        elif st == "esc_arg":
            self._state = "ground"
        elif st == "csi":
            if "\x40" <= ch <= "\x7e":
                self._state = "ground"
                self._csi(self._seq, ch)
            elif ord(ch) == 0x1B:
                self._state = "esc"
            else:
                self._seq += ch
        elif st == "osc":
            if ch == "\x07":
                self._state = "ground"
            elif ch == "\x1b":
                self._state = "string_esc"
        elif st == "string":
            if ch == "\x1b":
                self._state = "string_esc"
        elif st == "string_esc":
            self._state = "ground" if ch == "\\" else "string"

    def _control(self, o):
        if o == 0x08:
            if self.col > 0:
                self.col -= 1
            self.pending_wrap = False
        elif o == 0x09:
            self.col = min(self.cols - 1, (self.col // 8 + 1) * 8)
        elif o in (0x0A, 0x0B, 0x0C):
            self._linefeed()
        elif o == 0x0D:
            self.col = 0
            self.pending_wrap = False

    def _print(self, ch):
        if self.pending_wrap:
            self.col = 0
            self._linefeed()
            self.pending_wrap = False
        self.last_char = ch
        self.cells[self.row][self.col] = ch
        if self.col == self.cols - 1:
            self.pending_wrap = True
        else:
            self.col += 1

    def _linefeed(self):
        self.pending_wrap = False
        if self.row == self.bottom:
            self._scroll_up(1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _reverse_linefeed(self):
        self.pending_wrap = False
        if self.row == self.top:
            self._scroll_down(1)
        elif self.row > 0:
            self.row -= 1

    def _blank(self):
        return [" "] * self.cols

    def _scroll_up(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.cells[top]
            self.cells.insert(self.bottom, self._blank())

    def _scroll_down(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.cells[self.bottom]
            self.cells.insert(top, self._blank())

    def _escape(self, ch):
        if ch == "7":
            self.saved_cursor = (self.row, self.col)
        elif ch == "8":
            self.row, self.col = self.saved_cursor
            self.pending_wrap = False
        elif ch == "D":
            self._linefeed()
        elif ch == "E":
            self.col = 0
            self._linefeed()
        elif ch == "M":
            self._reverse_linefeed()
        elif ch == "c":
            self.reset()

    def _csi(self, seq, final):
        private = ""
        if seq and seq[0] in "?>=<":
            private, seq = seq[0], seq[1:]
        seq = seq.rstrip(" !\"#$%&'()*+,-./")
        params = []
        for p in seq.split(";") if seq else []:
            p = p.split(":")[0]
            params.append(int(p) if p.isdigit() else 0)

        def arg(i, default=1):
            v = params[i] if i < len(params) else 0
            return v if v else default

        if private == "?":
            if final in "hl":
                on = final == "h"
                for p in params:
                    if p == 1:
                        self.app_cursor_keys = on
                    elif p in (47, 1047, 1049):
                        self._switch_screen(on)
            return
        if private:
            return
        r, c = self.row, self.col
        if final in "Hf":
            self.row = min(self.rows - 1, arg(0) - 1)
            self.col = min(self.cols - 1, arg(1) - 1)
        elif final == "A":
            self.row = max(self.top if r >= self.top else 0, r - arg(0))
        elif final in "Be":
            self.row = min(self.bottom if r <= self.bottom else self.rows - 1, r + arg(0))
        elif final in "Ca":
            self.col = min(self.cols - 1, c + arg(0))
        elif final == "D":
            self.col = max(0, c - arg(0))
        elif final == "E":
            self.row = min(self.rows - 1, r + arg(0))
            self.col = 0
        elif final == "F":
            self.row = max(0, r - arg(0))
            self.col = 0
        elif final in "G`":
            self.col = min(self.cols - 1, arg(0) - 1)
        elif final == "d":
            self.row = min(self.rows - 1, arg(0) - 1)
        elif final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self.cells[r][c:] = [" "] * (self.cols - c)
                for i in range(r + 1, self.rows):
                    self.cells[i] = self._blank()
            elif mode == 1:
                self.cells[r][: c + 1] = [" "] * (c + 1)
                for i in range(0, r):
                    self.cells[i] = self._blank()
            elif mode in (2, 3):
                for i in range(self.rows):
                    self.cells[i] = self._blank()
        elif final == "K":
            mode = arg(0, 0)
            if mode == 0:
                self.cells[r][c:] = [" "] * (self.cols - c)
            elif mode == 1:
                self.cells[r][: c + 1] = [" "] * (c + 1)
            else:
                self.cells[r] = self._blank()
        elif final == "X":
            n = min(arg(0), self.cols - c)
            self.cells[r][c : c + n] = [" "] * n
        elif final == "P":
            n = min(arg(0), self.cols - c)
            del self.cells[r][c : c + n]
            self.cells[r].extend([" "] * n)
        elif final == "@":
            n = min(arg(0), self.cols - c)
            for _ in range(n):
                self.cells[r].insert(c, " ")
            del self.cells[r][self.cols :]
        elif final == "L":
            if self.top <= r <= self.bottom:
                self._scroll_down(min(arg(0), self.bottom - r + 1), top=r)
        elif final == "M":
            if self.top <= r <= self.bottom:
                self._scroll_up(min(arg(0), self.bottom - r + 1), top=r)
        elif final == "S":
            self._scroll_up(arg(0))
        elif final == "T":
            self._scroll_down(arg(0))
        elif final == "r":
            top = arg(0) - 1
            bottom = arg(1, self.rows) - 1
            if 0 <= top < bottom < self.rows:
                self.top, self.bottom = top, bottom
            else:
                self.top, self.bottom = 0, self.rows - 1
            self.row, self.col = 0, 0
        elif final == "b":  # repeat the last glyph
            for _ in range(arg(0)):
                self._print(self.last_char)
            return
        elif final == "s":
            self.saved_cursor = (self.row, self.col)
        elif final == "u":
            self.row, self.col = self.saved_cursor
        else:
            return  # colours (m), queries, modes: nothing to draw
        self.pending_wrap = False

    def _switch_screen(self, on):
        if on == self.alternate:
            return
        if on:
            self._saved_main = [row[:] for row in self.cells]
            self.cells = [self._blank() for _ in range(self.rows)]
        elif self._saved_main is not None:
            self.cells = self._saved_main
        self.alternate = on
