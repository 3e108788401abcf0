// The page around the reader: builds the 80 x 25 grid, hands key events to
// the reader, keeps the bookmark file in the browser's storage, plays tones,
// offers the files the reader writes, and shows how the program ended. The
// reader itself (rtaf.js, rtaf.wasm) calls RtafPage.
"use strict";

var RtafPage = (function () {
  const kRows = 25, kCols = 80;
  const screen = document.getElementById("screen");
  const rows = [];
  for (let r = 0; r < kRows; r++) {
    const row = document.createElement("div");
    row.className = "row";
    // In a span: a flex row would not lay out bare blanks.
    const blank = document.createElement("span");
    blank.textContent = " ".repeat(kCols);
    row.appendChild(blank);
    screen.appendChild(row);
    rows.push(row);
  }

  // The largest font size at which the grid fits the window.
  function fit() {
    const reference = 16;
    screen.style.fontSize = reference + "px";
    screen.style.lineHeight = "";
    const box = screen.getBoundingClientRect();
    const width = box.width, height = box.height;
    const room = document.getElementById("files").hidden ? 0.97 : 0.9;
    const scale = Math.min(window.innerWidth * 0.98 / width, window.innerHeight * room / height);
    const size = Math.max(6, Math.floor(reference * scale));
    screen.style.fontSize = size + "px";
    screen.style.lineHeight = Math.round(size * 1.17) + "px";
  }
  window.addEventListener("resize", fit);
  window.addEventListener("load", fit);
  fit();

  let ended = false;
  let audio = null;

  // One write to the browser's storage at a time; a save that comes while
  // one is under way is written after it.
  let storing = false, storeAgain = false;
  function store() {
    if (storing) { storeAgain = true; return; }
    storing = true;
    FS.syncfs(false, function (error) {
      if (error) console.warn("RTAF: the bookmark could not be kept in the browser", error);
      storing = false;
      if (storeAgain) { storeAgain = false; store(); }
    });
  }

  const links = new Map();
  function offer(name, path) {
    let link = links.get(path);
    if (!link) {
      link = document.createElement("a");
      link.href = "#";
      link.textContent = name;
      link.addEventListener("click", function (event) {
        event.preventDefault();
        // The file as it is now, however often the reader wrote it.
        const blob = new Blob([FS.readFile(path)], { type: "application/octet-stream" });
        const url = URL.createObjectURL(blob);
        const save = document.createElement("a");
        save.href = url;
        save.download = name;
        save.click();
        setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
      });
      links.set(path, link);
      document.getElementById("file-links").appendChild(link);
      document.getElementById("files").hidden = false;
      fit();
    }
  }

  function tone(hertz, seconds) {
    if (!audio || hertz <= 0 || seconds <= 0) return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = "square";
    oscillator.frequency.value = hertz;
    gain.gain.value = 0.05;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    oscillator.stop(audio.currentTime + seconds);
  }

  function showRow(row, html) { rows[row].innerHTML = html; }

  function ended_(status, message) {
    ended = true;
    document.body.classList.add("ended");
    const note = document.getElementById("note");
    note.textContent = (message ? message + " " : "") +
      "The reader has ended; reloading the page starts it again.";
    note.hidden = false;
    fit();
  }

  document.addEventListener("keydown", function (event) {
    if (ended || event.isComposing) return;
    // Sound may only start after the reader has touched the page.
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (typeof Module._rtafKey !== "function") return;
    const taken = Module.ccall("rtafKey", "number",
      ["string", "string", "number", "number", "number"],
      [event.key, event.code, event.altKey ? 1 : 0, event.ctrlKey ? 1 : 0, event.shiftKey ? 1 : 0]);
    if (!taken) return;
    event.preventDefault();
    if (Module.rtafWake) Module.rtafWake();
  });

  return { showRow: showRow, store: store, offer: offer, tone: tone, ended: ended_ };
})();

var Module = {
  // The page's query is the reader's command line: "?Ada+NS" names the
  // reader and silences the tones.
  arguments: (function () {
    const query = location.search.slice(1).replace(/\+/g, " ");
    let words;
    try { words = decodeURIComponent(query); } catch (e) { words = query; }
    return words.split(" ").filter(Boolean);
  })(),
  // The bookmark file lives in the browser's storage, mounted at /state and
  // read in before the reader starts.
  preRun: [function () {
    FS.mkdir("/state");
    FS.mount(IDBFS, {}, "/state");
    Module.addRunDependency("state");
    FS.syncfs(true, function (error) {
      if (error) console.warn("RTAF: the browser's storage could not be read", error);
      Module.removeRunDependency("state");
    });
  }],
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
};
