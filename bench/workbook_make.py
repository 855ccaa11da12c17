#!/usr/bin/python3
"""Writes the benchmark workbook: 65536 rows (or the number given after the file name) by 10
columns, numbers (integer and fractional) and distinct strings mixed. The file's extension
chooses the writer: .xls xlwt, .xlsx XlsxWriter, .csv Python's csv module."""
import csv
import sys


def rows(count):
    for row in range(count):
        yield [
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


def write_xls(path, count):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Prompts")
    for row, cells in enumerate(rows(count)):
        for column, value in enumerate(cells):
            sheet.write(row, column, value)
    book.save(path)


def write_xlsx(path, count):
    import xlsxwriter
    book = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = book.add_worksheet("Prompts")
    for row, cells in enumerate(rows(count)):
        for column, value in enumerate(cells):
            sheet.write(row, column, value)
    book.close()


def write_csv(path, count):
    with open(path, "w", newline="", encoding="utf-8") as out:
        csv.writer(out).writerows(rows(count))


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 65536
    writers = {".xls": write_xls, ".xlsx": write_xlsx, ".csv": write_csv}
    writers[path[path.rfind("."):]](path, count)


if __name__ == "__main__":
    main()
