#!/usr/bin/python3
"""A screen reader's view of a program's memo, through AT-SPI (pyatspi).

    read_memo.py read PID             the caret offset, then the text as a JSON string
    read_memo.py line PID OFFSET      the line at OFFSET: "START END JSON"
    read_memo.py insert PID OFFSET TEXT
                                      puts TEXT in at OFFSET through EditableText
    read_memo.py listen PID SECONDS   prints "ready", then one line per event of
                                      the memo: "insert OFFSET JSON", "delete OFFSET
                                      JSON", "caret OFFSET", "selection"
    read_memo.py button PID NAME      the button of that name: "ROLE|DESCRIPTION|checked"
                                      (or "unchecked"), and its actions
    read_memo.py press PID NAME       does that button's press action

The memo is the program's multi-line, editable text. Exits 1 when the program
or its memo is not (yet) to be found on the accessibility bus.
"""
import json
import sys

import pyatspi
from gi.repository import GLib


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            pass   # a program that has just gone
    return None


def is_memo(accessible):
    states = accessible.getState()
    if not (states.contains(pyatspi.STATE_MULTI_LINE) and states.contains(pyatspi.STATE_EDITABLE)):
        return False
    try:
        accessible.queryText()
    except NotImplementedError:
        return False
    return True


def find_memo(accessible, depth=0):
    if accessible is None or depth > 30:
        return None
    if is_memo(accessible):
        return accessible
    for index in range(accessible.childCount):
        found = find_memo(accessible.getChildAtIndex(index), depth + 1)
        if found is not None:
            return found
    return None


def memo_of(pid):
    app = application(pid)
    memo = find_memo(app) if app is not None else None
    if memo is None:
        sys.exit(1)
    return memo


def read(pid):
    text = memo_of(pid).queryText()
    print(text.caretOffset)
    print(json.dumps(text.getText(0, -1), ensure_ascii=False))


def line(pid, offset):
    found, start, end = memo_of(pid).queryText().getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
    print(start, end, json.dumps(found, ensure_ascii=False))


def insert(pid, offset, new_text):
    editable = memo_of(pid).queryEditableText()
    editable.insertText(offset, new_text, len(new_text))


def listen(pid, seconds):
    memo = memo_of(pid)

    def told(event):
        if event.source != memo:
            return
        if event.type.startswith("object:text-changed:"):
            kind = event.type.rsplit(":", 1)[1]
            print(kind, event.detail1, json.dumps(event.any_data, ensure_ascii=False), flush=True)
        elif event.type == "object:text-caret-moved":
            print("caret", event.detail1, flush=True)
        elif event.type == "object:text-selection-changed":
            print("selection", flush=True)

    pyatspi.Registry.registerEventListener(
        told, "object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved",
        "object:text-selection-changed")
    GLib.timeout_add_seconds(seconds, pyatspi.Registry.stop)
    print("ready", flush=True)
    pyatspi.Registry.start()


def find_button(accessible, name, depth=0):
    if accessible is None or depth > 30:
        return None
    if accessible.name == name and accessible.getRoleName() in ("push button", "toggle button"):
        return accessible
    for index in range(accessible.childCount):
        found = find_button(accessible.getChildAtIndex(index), name, depth + 1)
        if found is not None:
            return found
    return None


def button_of(pid, name):
    app = application(pid)
    button = find_button(app, name) if app is not None else None
    if button is None:
        sys.exit(1)
    return button


def describe_button(pid, name):
    button = button_of(pid, name)
    checked = button.getState().contains(pyatspi.STATE_CHECKED)
    print("|".join([button.getRoleName(), button.description, "checked" if checked else "unchecked"]))
    action = button.queryAction()
    print(" ".join(action.getName(i) for i in range(action.nActions)))


def press(pid, name):
    action = button_of(pid, name).queryAction()
    for index in range(action.nActions):
        if action.getName(index).lower() == "press":
            action.doAction(index)
            return
    sys.exit("no press action")


def main(argv):
    mode, pid = argv[1], int(argv[2])
    if mode == "read":
        read(pid)
    elif mode == "line":
        line(pid, int(argv[3]))
    elif mode == "insert":
        insert(pid, int(argv[3]), argv[4])
    elif mode == "listen":
        listen(pid, int(argv[3]))
    elif mode == "button":
        describe_button(pid, argv[3])
    elif mode == "press":
        press(pid, argv[3])
    else:
        sys.exit("unknown mode: " + mode)


if __name__ == "__main__":
    main(sys.argv)
