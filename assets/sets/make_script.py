#!/usr/bin/env python3
"""Writes the replay script with which the editor makes the shipped stage set (はじめてのセット.replay).

The set is made the way a designer makes one: six stages painted and saved with New and Save, then gathered,
titled and exported in the set panel (F6). make_set.sh runs the script through nubera-replay.
"""
import sys

PALETTE = [0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
           30, 31, 32, 33, 34, 35, 36, 37, -2]
SPEED_CENTRES = [(439, 319), (468, 319), (497, 319), (526, 319)]
PADDLE_CENTRES = [(439, 382), (467, 382), (496, 382), (523, 382), (551, 382), (580, 382), (607, 382)]

# Each stage: its file name, speed (1..4), paddle (0..6) and rectangles (code, column, row, column, row).
STAGES = [
    ("はじめの一歩", 1, 0, [(0, 3, 3, 14, 3), (1, 3, 4, 14, 4), (2, 5, 5, 12, 5)]),
    ("かべの向こう", 2, 1, [(3, 4, 2, 13, 4), (13, 1, 8, 6, 8), (13, 11, 8, 16, 8)]),
    ("矢印の道", 2, 2, [(4, 3, 2, 14, 3), (21, 2, 6, 2, 6), (20, 15, 9, 15, 9), (22, 9, 7, 9, 7),
                       (13, 7, 10, 10, 10)]),
    ("分かれ道", 3, 3, [(5, 2, 1, 15, 4), (7, 4, 8, 4, 8), (7, 13, 8, 13, 8), (8, 8, 10, 8, 10)]),
    ("がんじょう", 3, 4, [(24, 5, 3, 12, 3), (0, 2, 1, 15, 2), (30, 3, 6, 14, 6)]),
    ("ばくだん", 4, 5, [(6, 1, 1, 16, 6), (37, 8, 8, 8, 8), (31, 2, 10, 15, 10), (15, 6, 12, 11, 12)]),
]
TITLE = "はじめてのセット"
AUTHOR = "ヌベラシューター制作チーム"
SET_FILE = "はじめてのセット"


def centre(column, row):
    return 25 * column + 12, 25 * row + 12


def main():
    lines = ["# The shipped stage set, made in the editor: six stages painted and saved, then gathered in the",
             "# set panel (F6), titled and exported. Written by assets/sets/make_script.py; run by make_set.sh.",
             "seed 1"]
    answers = []
    f = 5

    def at(frame, *actions):
        lines.append(f"at {frame}")
        lines.extend(actions)

    def key(frame, name, ctrl=False):
        if ctrl:
            at(frame, "key LCTRL down", f"key {name} down")
            at(frame + 1, f"key {name} up", "key LCTRL up")
        else:
            at(frame, f"key {name} down")
            at(frame + 1, f"key {name} up")

    def click(frame, x, y):
        at(frame, f"mouse {x} {y}", "button down")
        at(frame + 1, "button up")

    for name, speed, paddle, rects in STAGES:
        key(f, "N", ctrl=True)
        answers.append(name)
        f += 3
        for code, c1, r1, c2, r2 in rects:
            i = PALETTE.index(code)
            click(f, 475 + 25 * (i % 6) + 12, 75 + 25 * (i // 6) + 12)
            f += 3
            x1, y1 = centre(c1, r1)
            x2, y2 = centre(c2, r2)
            at(f, "key LSHIFT down", f"mouse {x1} {y1}", "button down")
            at(f + 1, f"mouse {x2} {y2}")
            at(f + 2, "button up", "key LSHIFT up")
            f += 4
        click(f, *SPEED_CENTRES[speed - 1])
        f += 3
        click(f, *PADDLE_CENTRES[paddle])
        f += 3
        key(f, "S", ctrl=True)
        f += 3
    key(f, "F6")
    f += 3
    for name, _, _, _ in STAGES:
        key(f, "A")
        answers.append(name)
        f += 3
    key(f, "T")
    answers.append(TITLE)
    f += 3
    key(f, "W")
    answers.append(AUTHOR)
    f += 3
    lines.append(f"shot {f - 1} panel.png")
    lines.append(f"dump {f - 1} panel.json")
    key(f, "E")
    answers.append(SET_FILE)
    f += 3
    lines.append(f"dump {f} exported.json")
    lines.append(f"close {f}")
    for answer in answers:
        lines.append(f'text "{answer}"')
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
