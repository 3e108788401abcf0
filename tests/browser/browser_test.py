#!/usr/bin/python3
"""The web edition in headless Chromium: the site that scripts/web.sh built,
served from this machine, driven with real key events. Every check reads the
text of #screen, never its pixels.

Usage: browser_test.py SITE_FOLDER [unittest options]
Needs Debian's chromium, chromium-driver and python3-selenium.
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SITE = None
SITE_LIMIT = 1_500_000  # bytes: wasm, script, book and page together


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Browser:
    """One headless Chromium with a profile of its own, so the browser's
    storage starts empty and lasts across reloads of the page."""

    def __init__(self, url):
        self.url = url
        self.profile = tempfile.mkdtemp(prefix="rtaf-browser-")
        options = Options()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                         "--window-size=1000,640", "--user-data-dir=" + self.profile):
            options.add_argument(argument)
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        self.driver = webdriver.Chrome(service=Service(driver), options=options)

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def load(self, query=""):
        self.driver.get(self.url + query)

    def rows(self):
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#screen .row'), r => r.textContent)")

    def screen(self):
        return "\n".join(self.rows())

    def note(self):
        return self.driver.execute_script(
            "const n = document.getElementById('note'); return n.hidden ? '' : n.textContent")

    def wait_for(self, text, timeout=10.0):
        """The screen once it shows `text`; fails with the screen when it never does."""
        deadline = time.monotonic() + timeout
        while True:
            shown = self.screen()
            if text in shown:
                return shown
            if time.monotonic() > deadline:
                raise AssertionError("%r never appeared; the screen shows:\n%s" % (text, shown))
            time.sleep(0.05)

    def wait_until(self, what, check, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not check():
            if time.monotonic() > deadline:
                raise AssertionError("%s never happened; the screen shows:\n%s" % (what, self.screen()))
            time.sleep(0.05)

    def keys(self, *keys):
        actions = ActionChains(self.driver)
        for key in keys:
            actions.send_keys(key)
        actions.perform()

    def alt(self, letter):
        ActionChains(self.driver).key_down(Keys.ALT).send_keys(letter).key_up(Keys.ALT).perform()


class WebReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=SITE)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = "http://127.0.0.1:%d/" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.browser = Browser(self.url)
        self.addCleanup(self.browser.close)

    def open_book(self, name):
        b = self.browser
        b.load()
        b.wait_for("Any key...")
        b.keys("x")
        b.wait_for("Please enter your name")
        b.keys(name, Keys.ENTER)
        return b.wait_for("Thank you, " + name)

    def test_site_fits_its_budget(self):
        total = sum(os.path.getsize(os.path.join(SITE, f)) for f in os.listdir(SITE))
        self.assertLessEqual(total, SITE_LIMIT)

    def test_title_screen_is_a_grid_of_80_by_25(self):
        b = self.browser
        b.load()
        b.wait_for("Any key...")
        rows = b.rows()
        self.assertEqual(len(rows), 25)
        self.assertEqual({len(row) for row in rows}, {80})
        self.assertIn("T H E   A M B E R   F O L I O", b.screen())
        self.assertIn("╔═", rows[1])  # code page 437 shown as its glyphs

    def test_reading_searching_going_and_the_bookmark_across_a_reload(self):
        b = self.browser
        self.open_book("Ada")
        shown = b.wait_for("F1=HELP")
        header = shown.splitlines()[0]
        self.assertIn("THE AMBER FOLIO", header)
        self.assertIn("THE BINDER'S APPRENTICE", header)
        first_page = b.rows()[1:24]

        # Paging keys move the text and come back to it.
        b.keys(Keys.PAGE_DOWN)
        b.wait_until("a page down", lambda: b.rows()[1:24] != first_page)
        after_page_down = b.rows()[1:24]
        b.keys(Keys.PAGE_UP)
        b.wait_until("a page up", lambda: b.rows()[1:24] == first_page)
        b.keys(Keys.END)
        b.wait_until("the end of the page", lambda: b.rows()[1:24] != first_page)
        b.keys(Keys.HOME)
        b.wait_until("the start of the page", lambda: b.rows()[1:24] == first_page)
        self.assertNotEqual(after_page_down, first_page)

        # F2 opens the tools; an exact search shows its hits on the screen.
        b.keys(Keys.F2)
        b.wait_for("TOOLS MENU")
        b.keys("1")
        b.wait_for("Print to Screen, File or Printer?")
        b.keys(Keys.ENTER)
        b.wait_for("Pattern to search for:")
        b.keys("amber", Keys.ENTER)
        b.wait_for("Space Bar for next")
        b.keys(" ")
        b.wait_for("amber, 1:")
        b.keys(Keys.ESCAPE)
        b.wait_for("Any key..")
        b.keys(Keys.F2)
        b.wait_for("F1=HELP")

        # A go-to by phrase lands in the chapter that holds it.
        b.keys(Keys.F2)
        b.wait_for("TOOLS MENU")
        b.keys("6")
        b.wait_for("Please type Word or Phrase to Go To")
        b.keys("Hollin Bridge", Keys.ENTER)
        shown = b.wait_for("WHAT THE CLERK SAW")
        self.assertIn("Hollin Bridge", shown)
        self.assertNotIn("TOOLS MENU", shown)
        place = b.rows()[0]

        # Alt+M takes the key legend away and brings it back.
        b.alt("m")
        b.wait_until("the legend hidden", lambda: "F1=HELP" not in b.rows()[24])
        b.alt("m")
        b.wait_for("F1=HELP")

        # Quitting with the bookmark saved leaves the last screen and a note.
        b.keys("q")
        b.wait_for("Save* book mark and exit, Yes/No?")
        b.keys("y")
        b.wait_until("the end of the program", lambda: "reloading" in b.note())
        self.assertIn("Saving", b.screen())
        b.keys(Keys.PAGE_DOWN)  # nothing runs any more
        time.sleep(0.2)
        self.assertIn("Saving", b.screen())

        # After a reload the bookmark is offered and taken.
        self.open_book("Ada")
        b.wait_for("Start at book mark?")
        b.keys("y")
        shown = b.wait_for("F1=HELP")
        self.assertIn("WHAT THE CLERK SAW", shown.splitlines()[0])
        self.assertEqual(shown.splitlines()[0][40:60], place[40:60])

    def test_a_hit_file_is_offered_for_download(self):
        b = self.browser
        self.open_book("Cy")
        b.wait_for("F1=HELP")
        b.keys(Keys.F2)
        b.wait_for("TOOLS MENU")
        b.keys("1")
        b.wait_for("Print to Screen, File or Printer?")
        b.keys("f")
        b.wait_for("Filename to save into")
        b.keys("amber.hit", Keys.ENTER)
        b.wait_for("Pattern to search for:")
        b.keys("amber", Keys.ENTER)
        b.wait_for("Any key..")
        offered = b.driver.execute_script(
            "return Array.from(document.querySelectorAll('#file-links a'), a => a.textContent)")
        self.assertEqual(offered, ["amber.hit"])
        # What the link gives is the file as the reader wrote it.
        written = b.driver.execute_script("return FS.readFile('/home/reader/amber.hit', {encoding: 'utf8'})")
        self.assertIn("amber, 1:", written)

    def test_a_refused_key_sounds_through_web_audio_unless_ns(self):
        b = self.browser
        for query, sounds in (("?Di", True), ("?Di+NS", False)):
            with self.subTest(query=query):
                b.load(query)
                b.driver.execute_script(
                    "window.tonesStarted = 0; const start = OscillatorNode.prototype.start;"
                    "OscillatorNode.prototype.start = function (...a) { ++tonesStarted; return start.apply(this, a); }")
                b.wait_for("Any key...")
                b.keys("x")
                b.wait_for("F1=HELP")
                b.keys(Keys.F2)
                b.wait_for("TOOLS MENU")
                b.keys("9")  # no such choice
                time.sleep(1.0)
                self.assertEqual(b.driver.execute_script("return tonesStarted") > 0, sounds)

    def test_the_query_is_the_command_line_and_alt_x_ends_at_once(self):
        b = self.browser
        b.load("?Bo+NS")
        b.wait_for("Any key...")
        b.keys("x")
        b.wait_for("Welcome Bo")
        b.wait_for("F1=HELP")
        b.alt("x")
        b.wait_until("the end of the program", lambda: "reloading" in b.note())
        self.assertIn("F1=HELP", b.screen())


if __name__ == "__main__":
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        sys.exit("usage: browser_test.py SITE_FOLDER (built by scripts/web.sh)")
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
