#!/usr/bin/python3
"""Times the web edition in headless Chromium (not a test: it prints figures
for docs/performance.md). Load: from the start of the navigation to the
first frame after the title screen's "Any key..." is in #screen, with the
browser's cache empty and warm. Paging: from a PgDn key event to the rows
changing in #screen, and whether that came before the next animation frame.

Usage: timing.py SITE_FOLDER [ROUNDS]
"""
import functools
import http.server
import os
import statistics
import sys
import threading
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import Browser, QuietHandler  # noqa: E402

TITLE_TIME = """
const done = arguments[arguments.length - 1];
function look() {
  const screen = document.getElementById('screen');
  if (screen && screen.textContent.includes('Any key...'))
    requestAnimationFrame(() => done(performance.now()));
  else
    requestAnimationFrame(look);
}
look();
"""

# Arms a watch: the time of the next keydown, of the first change of the
# screen after it, and whether the first animation frame after the key (its
# callbacks run just before the frame is drawn) found the screen changed.
ARM = """
window.rtafTiming = {};
const t = window.rtafTiming;
document.addEventListener('keydown', e => {
  t.key = performance.now();
  const before = document.getElementById('screen').textContent;
  requestAnimationFrame(() => {
    t.frame = performance.now();
    t.changedAtFrame = document.getElementById('screen').textContent !== before;
  });
}, {capture: true, once: true});
new MutationObserver((list, observer) => {
  if (t.key !== undefined && t.change === undefined) { t.change = performance.now(); observer.disconnect(); }
}).observe(document.getElementById('screen'), {childList: true, subtree: true, characterData: true});
"""


def main():
    site = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]

    cold, warm = [], []
    for _ in range(rounds):
        browser = Browser(url)
        try:
            browser.driver.set_script_timeout(10)
            browser.load()
            cold.append(browser.driver.execute_async_script(TITLE_TIME))
            browser.load()
            warm.append(browser.driver.execute_async_script(TITLE_TIME))
        finally:
            browser.close()

    browser = Browser(url)
    latencies, before_frame = [], 0
    try:
        browser.load()
        browser.wait_for("Any key...")
        browser.keys("x")
        browser.wait_for("Please enter your name")
        browser.keys("Tim", Keys.ENTER)
        browser.wait_for("F1=HELP", timeout=15)
        for i in range(rounds * 4):
            browser.driver.execute_script(ARM)
            ActionChains(browser.driver).send_keys(Keys.PAGE_DOWN if i % 8 < 4 else Keys.PAGE_UP).perform()
            browser.wait_until("the page to change", lambda: browser.driver.execute_script(
                "return window.rtafTiming.change !== undefined && window.rtafTiming.frame !== undefined"))
            t = browser.driver.execute_script("return window.rtafTiming")
            latencies.append(t["change"] - t["key"])
            before_frame += t["changedAtFrame"]
            time.sleep(0.1)
    finally:
        browser.close()
        server.shutdown()

    size = {name: os.path.getsize(os.path.join(site, name)) for name in sorted(os.listdir(site))}
    print("site bytes: %d (%s)" % (sum(size.values()), ", ".join("%s %d" % kv for kv in size.items())))
    print("title screen, empty cache: median %.0f ms, max %.0f ms over %d loads" %
          (statistics.median(cold), max(cold), len(cold)))
    print("title screen, warm cache:  median %.0f ms, max %.0f ms over %d loads" %
          (statistics.median(warm), max(warm), len(warm)))
    print("paging key to changed rows: median %.1f ms, max %.1f ms; changed by the next frame %d of %d times" %
          (statistics.median(latencies), max(latencies), before_frame, len(latencies)))


if __name__ == "__main__":
    main()
