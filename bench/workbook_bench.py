#!/usr/bin/python3
"""The workbook benchmark: makes one 65536 x 10 sheet as .xls (xlwt), .xlsx (XlsxWriter), .ods
(LibreOffice's conversion of the .xlsx) and .csv (Python's csv module). On the .xls it times
opening it and rendering every cell's text through our reader and through FreeXL (the
bench_xls_reader program) and python3-xlrd; on every format `sonimer --dump` of the whole file
against LibreOffice's CSV conversion of it (and Gnumeric's for the .xls), on the .xlsx against
openpyxl in read-only mode as well, and the peak memory of each dump against the file's size.
Before those, each reader opening its file against its limit (bench_reader_limits) and the
.csv against Python's csv module.

    bench/workbook_bench.py BUILD_DIR      (a release build with bench_xls_reader and sonimer)
"""
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def best_of(runs, action):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        action()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def xlrd_open_and_render(path):
    import xlrd
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        for row in range(sheet.nrows):
            for cell in sheet.row(row):
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    "%.6f" % cell.value
                elif cell.ctype == xlrd.XL_CELL_EMPTY:
                    " " * 10
                else:
                    str(cell.value)


def openpyxl_read_and_render(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        for row in sheet.iter_rows(values_only=True):
            for value in row:
                if isinstance(value, float):
                    "%.6f" % value
                else:
                    str(value)
    book.close()


def run_quiet(command, **options):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   **options)


def peak_rss_of(command):
    """Peak resident memory in bytes of one run of command, measured in a fresh child."""
    probe = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True, "
             "stdout=subprocess.DEVNULL); "
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", probe] + command, check=True,
                         capture_output=True, text=True).stdout
    return int(out) * 1024


def make_books(work):
    """The one sheet in every format, by name."""
    make = HERE / "workbook_make.py"
    books = {}
    for suffix in ("xls", "xlsx", "csv"):
        books[suffix] = work / f"prompts.{suffix}"
        subprocess.run(["/usr/bin/python3", str(make), str(books[suffix])], check=True)
    if shutil.which("soffice"):
        office_convert(work, books["xlsx"], "ods")
        books["ods"] = work / "prompts.ods"
    for suffix, book in books.items():
        print(f"{suffix:>5}: {book.stat().st_size / 1e6:5.1f} MB")
    return books


def office_convert(work, book, to):
    """LibreOffice's headless conversion of book into work/out, with a profile of its own."""
    run_quiet(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless",
               "--convert-to", to, "--outdir", str(work / ("out" if to == "csv" else "")),
               str(book)])


def reader_figures(build, book):
    """Our reader, FreeXL and xlrd opening the .xls and rendering every cell; our time."""
    env = dict(os.environ, SONIMER_BENCH_XLS=str(book))
    report = json.loads(subprocess.run([str(build / "bench" / "bench_xls_reader"),
                                        "--benchmark_format=json"], env=env, check=True,
                                       capture_output=True, text=True).stdout)
    times = {b["name"].split("/")[0]: b["real_time"] / 1000.0 for b in report["benchmarks"]
             if "error_occurred" not in b}
    ours = times["SonimerOpenAndRender"]
    print(f"open + render every cell, ours:   {ours * 1000:9.1f} ms")
    if "FreexlOpenAndRender" in times:
        freexl = times["FreexlOpenAndRender"]
        print(f"open + render every cell, FreeXL: {freexl * 1000:9.1f} ms"
              f"   ours is {freexl / ours:6.1f} x faster (goal 100 x)")
    else:
        print("open + render every cell, FreeXL: not built (install libfreexl-dev)")
    xlrd_time = None
    if importlib.util.find_spec("xlrd"):
        xlrd_time = best_of(2, lambda: xlrd_open_and_render(str(book)))
        print(f"open + render every cell, xlrd:   {xlrd_time * 1000:9.1f} ms"
              f"   ours is {xlrd_time / ours:6.1f} x faster (goal 50 x)")
    else:
        print(f"open + render every cell, xlrd:   not found by {sys.executable}"
              " (install python3-xlrd, run with /usr/bin/python3)")
    return times.get("FreexlOpenAndRender"), xlrd_time


def python_csv_read(path):
    import csv
    with open(path, newline="", encoding="utf-8") as text:
        return list(csv.reader(text))


def limit_figures(build, books):
    """Each reader opening its file against the least work its format takes (bench_reader_limits:
    memchr over the .csv, a bare libzip + expat walk of the .xlsx and .ods) and the .csv against
    Python's csv module."""
    env = dict(os.environ)
    for suffix in ("csv", "xlsx", "ods"):
        if suffix in books:
            env[f"SONIMER_BENCH_{suffix.upper()}"] = str(books[suffix])
    report = json.loads(subprocess.run([str(build / "bench" / "bench_reader_limits"),
                                        "--benchmark_format=json"], env=env, check=True,
                                       capture_output=True, text=True).stdout)
    times = {b["name"].split("/")[0]: b["real_time"] / 1000.0 for b in report["benchmarks"]
             if "error_occurred" not in b}
    limits = [("csv", "ReadCsv", "MemchrCsv", "memchr over the file", "at most 5 x"),
              ("xlsx", "ReadXlsx", "WalkXlsx", "libzip + expat walk", "at most 1.15 x"),
              ("ods", "ReadOds", "WalkOds", "libzip + expat walk", "at most 1.15 x")]
    for suffix, ours, limit, label, goal in limits:
        if ours in times and limit in times:
            print(f".{suffix:4} open, ours: {times[ours] * 1000:9.1f} ms   {label}:"
                  f" {times[limit] * 1000:7.1f} ms   ours takes {times[ours] / times[limit]:5.2f} x"
                  f" ({goal})")
    if "ReadCsv" in times:
        python = best_of(3, lambda: python_csv_read(books["csv"]))
        print(f".csv  Python's csv module: {python * 1000:9.1f} ms   ours is"
              f" {python / times['ReadCsv']:5.1f} x faster (goal at least 2 x)")


def dump_figures(sonimer, work, book, peers):
    """sonimer --dump of book against LibreOffice's CSV conversion and the given peers, each a
    (label, seconds) pair timed in this run, and the dump's peak memory."""
    dump = best_of(3, lambda: run_quiet([str(sonimer), "--dump", str(book)]))
    print(f"sonimer --dump:                   {dump * 1000:9.1f} ms")
    if shutil.which("soffice"):
        peers.append(("LibreOffice CSV conversion", best_of(2, lambda: office_convert(
            work, book, "csv"))))
    for label, seconds in peers:
        print(f"{label + ':':33} {seconds * 1000:9.1f} ms   dump is {seconds / dump:6.1f} x"
              " faster (goal 10 x)")
    size = book.stat().st_size
    texts = len(subprocess.run([str(sonimer), "--dump", str(book)], check=True,
                               capture_output=True).stdout)
    peak = peak_rss_of([str(sonimer), "--dump", str(book)])
    base = peak_rss_of([str(sonimer), "--dump", str(HERE.parent / "tests/fixtures" /
                                                      "built-chart-sheet.xls")])
    print(f"peak memory of the dump:          {peak / 1e6:9.1f} MB"
          f"   {(peak - base) / 1e6:.1f} MB above the program's {base / 1e6:.1f} MB on a"
          f" tiny workbook; file {size / 1e6:.1f} MB, {texts / 1e6:.1f} MB of texts")


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
    sonimer = build / "sonimer"
    work = Path(tempfile.mkdtemp(prefix="sonimer-bench-"))
    try:
        print("65536 rows x 10 columns of ids, prompts in Latin and Chinese script, numbers")
        books = make_books(work)
        if shutil.which("soffice"):
            office_convert(work, books["csv"], "csv")  # the first run creates the profile
        print("== each reader against its limit")
        limit_figures(build, books)
        for suffix, book in books.items():
            print(f"== .{suffix}")
            peers = []
            if suffix == "xls":
                freexl, xlrd_time = reader_figures(build, book)
                if freexl is not None:
                    peers.append(("FreeXL open + render (reading)", freexl))
                if xlrd_time is not None:
                    peers.append(("xlrd open + render", xlrd_time))
                if shutil.which("ssconvert"):
                    peers.append(("Gnumeric CSV conversion", best_of(2, lambda: run_quiet(
                        ["ssconvert", str(book), str(work / "gnumeric.csv")]))))
            if suffix == "xlsx" and importlib.util.find_spec("openpyxl"):
                peers.append(("openpyxl read-only + render",
                              best_of(2, lambda: openpyxl_read_and_render(str(book)))))
            dump_figures(sonimer, work, book, peers)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
