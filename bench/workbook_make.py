#!/usr/bin/python3
"""Writes the benchmark workbook with xlwt: 65536 rows (or the number given after the file name)
by 10 columns, numbers (integer and fractional) and distinct strings mixed."""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Prompts")
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 65536
for row in range(rows):
    cells = [
        "Prompt number %d: please read this sentence aloud, clearly." % row,
        "take-%05d" % row,
        row,
        row * 0.25 + 0.125,
        "\u63d0\u793a %d \u8bf7\u6717\u8bfb" % row,
        row * 7 - 100000,
        "speaker note %d" % (row * 3),
        row / 3.0,
        "caf\u00e9 %d" % row,
        "%x" % (row * 2654435761 % 2**32),
    ]
    for column, value in enumerate(cells):
        sheet.write(row, column, value)
book.save(sys.argv[1])
