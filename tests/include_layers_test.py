#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it may not use.

The layers of src/, bottom first, and the layers each one is built on (the
folder of a file is its layer; src/main.cpp sits on top). A file may include
headers of its own folder and of the layers below its own, never of a layer
beside or above it. Unit tests (src/**/*_test.cpp) may also use the virtual
machine and the shared test support in tests/, but only support whose own
includes keep to the same rule, so a ui test builds no book and a book test
no screen. Folders missing from the table fail too, as does any cycle among
the folders, so a new folder has to be given its place.

Usage: include_layers_test.py [project folder]
       include_layers_test.py --self-test   (the check catches what it should)
"""
import os
import re
import sys

BUILT_ON = {
    "core": [],
    "platform": ["core"],
    "platform/terminal": ["platform"],
    "platform/virtual": ["platform"],
    "platform/web": ["platform"],
    "events": ["platform"],
    "ui": ["events"],
    "book": ["platform"],
    "session": ["ui", "book"],
    "reading": ["session"],
    "nav": ["reading"],
    "search": ["reading"],
    "viewer": ["reading"],
    "bookmarks": ["reading"],
    "app": ["nav", "search", "viewer", "bookmarks"],
    "": ["app", "platform/terminal", "platform/web"],  # src/main.cpp, src/web_main.cpp
}
# Layers a test may use besides those below its own.
TEST_EXTRAS = ["platform/virtual"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def below(layer, seen=None):
    """Every layer under `layer`."""
    seen = set() if seen is None else seen
    for lower in BUILT_ON[layer]:
        if lower not in seen:
            seen.add(lower)
            below(lower, seen)
    return seen


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def check(top):
    src = os.path.join(top, "src")
    tests = os.path.join(top, "tests")
    faults = []

    def layer_of(header):
        folder = os.path.dirname(header)
        return folder if os.path.exists(os.path.join(src, header)) else None

    # The layers the shared test support reaches, through its own includes
    # and those of the support it includes in turn.
    support_reach = {}

    def reach_of_support(name, stack=()):
        if name in support_reach:
            return support_reach[name]
        reached = set()
        stem = os.path.splitext(name)[0]
        for path in (os.path.join(tests, name), os.path.join(tests, stem + ".cpp")):
            if not os.path.exists(path):
                continue
            for inc in includes(path):
                layer = layer_of(inc)
                if layer is not None:
                    reached.add(layer)
                elif os.path.exists(os.path.join(tests, inc)) and inc not in stack and inc != name:
                    reached |= reach_of_support(inc, stack + (name,))
        support_reach[name] = reached
        return reached

    folder_edges = {}
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            own = os.path.dirname(rel)
            if own not in BUILT_ON:
                faults.append(f"src/{rel}: the folder '{own}' has no place among the layers")
                continue
            is_test = name.endswith("_test.cpp")
            allowed = below(own) | {own}
            if is_test:
                allowed |= set(TEST_EXTRAS)
            for inc in includes(path):
                layer = layer_of(inc)
                if layer is None:
                    if is_test and os.path.exists(os.path.join(tests, inc)):
                        for reached in sorted(reach_of_support(inc) - allowed):
                            faults.append(f"src/{rel}: test support {inc} reaches '{reached}', "
                                          f"not below '{own}'")
                    elif not os.path.exists(os.path.join(root, inc)):
                        faults.append(f"src/{rel}: includes {inc}, which is not in src/")
                    continue
                if layer not in allowed:
                    faults.append(f"src/{rel}: includes {inc} of '{layer}', not below '{own}'")
                if layer != own:
                    folder_edges.setdefault(own, set()).add(layer)

    # A cycle among the folders, whatever the table says.
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for nxt in sorted(folder_edges.get(folder, ())):
            if state.get(nxt) == "open":
                cycle = path[path.index(nxt):] + [nxt]
                faults.append("folder cycle: " + " -> ".join(c or "src" for c in cycle))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[folder] = "done"

    for folder in sorted(folder_edges):
        if folder not in state:
            visit(folder, [folder])

    return faults


def self_test():
    """A small tree with one fault of each kind, and one that keeps the rules."""
    import tempfile

    files = {
        "src/ui/output.h": '#include "events/event_traps.h"\n',  # down: fine
        "src/ui/alerts.cpp": '#include "book/book.h"\n',  # sideways
        "src/book/book.h": '#include "session/session.h"\n',  # up, and a cycle
        "src/session/session.h": '#include "book/book.h"\n',
        "src/events/event_traps.h": "",
        "src/ui/output_test.cpp": '#include "reader_fixture.h"\n',  # support from above
        "tests/reader_fixture.h": '#include "session/session.h"\n',
        "src/extra/thing.h": "",  # a folder without a place
    }
    expected = [
        "src/ui/alerts.cpp: includes book/book.h",
        "src/book/book.h: includes session/session.h",
        "src/ui/output_test.cpp: test support reader_fixture.h reaches 'session'",
        "src/extra/thing.h: the folder 'extra' has no place",
        "folder cycle:",
    ]
    with tempfile.TemporaryDirectory() as top:
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(top, name)), exist_ok=True)
            with open(os.path.join(top, name), "w", encoding="utf-8") as f:
                f.write(text)
        faults = check(top)
    missed = [e for e in expected if not any(f.startswith(e) for f in faults)]
    wrong = [f for f in faults if "output.h" in f]
    for m in missed:
        print("not caught:", m)
    for w in wrong:
        print("wrongly reported:", w)
    if missed or wrong:
        return 1
    print("the check catches each kind of fault")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = check(top)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layers")
        return 1
    print("every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
