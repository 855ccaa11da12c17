#!/usr/bin/python3
"""The workbook benchmark: makes a 65536 x 10 workbook with xlwt, then on that one file times
opening it and rendering every cell's text through our reader and through FreeXL (the
bench_xls_reader program) and python3-xlrd, `sonimer --dump` of the whole file against
LibreOffice's and Gnumeric's CSV conversion, and the peak memory of the dump.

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


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
    sonimer = build / "sonimer"
    reader_bench = build / "bench" / "bench_xls_reader"
    work = Path(tempfile.mkdtemp(prefix="sonimer-bench-"))
    try:
        book = work / "prompts.xls"
        subprocess.run(["/usr/bin/python3", str(HERE / "workbook_make.py"), str(book)], check=True)
        size = book.stat().st_size
        print(f"workbook: {book.name}, 65536 rows x 10 columns, {size / 1e6:.1f} MB (xlwt)")

        env = dict(os.environ, SONIMER_BENCH_XLS=str(book))
        report = json.loads(subprocess.run([str(reader_bench), "--benchmark_format=json"],
                                           env=env, check=True, capture_output=True,
                                           text=True).stdout)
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
        if importlib.util.find_spec("xlrd"):
            xlrd_time = best_of(2, lambda: xlrd_open_and_render(str(book)))
            print(f"open + render every cell, xlrd:   {xlrd_time * 1000:9.1f} ms"
                  f"   ours is {xlrd_time / ours:6.1f} x faster (goal 50 x)")
        else:
            print(f"open + render every cell, xlrd:   not found by {sys.executable}"
                  " (install python3-xlrd, run with /usr/bin/python3)")

        dump = best_of(3, lambda: run_quiet([str(sonimer), "--dump", str(book)]))
        print(f"sonimer --dump:                   {dump * 1000:9.1f} ms")
        if shutil.which("soffice"):
            profile = f"file://{work}/profile"
            csv = lambda: run_quiet(["soffice", f"-env:UserInstallation={profile}", "--headless",
                                     "--convert-to", "csv", "--outdir", str(work), str(book)])
            csv()  # the first run creates the profile
            office = best_of(2, csv)
            print(f"LibreOffice CSV conversion:       {office * 1000:9.1f} ms"
                  f"   dump is {office / dump:6.1f} x faster (goal 10 x)")
        if shutil.which("ssconvert"):
            gnumeric = best_of(2, lambda: run_quiet(["ssconvert", str(book),
                                                     str(work / "gnumeric.csv")]))
            print(f"Gnumeric CSV conversion:          {gnumeric * 1000:9.1f} ms"
                  f"   dump is {gnumeric / dump:6.1f} x faster")

        texts = len(subprocess.run([str(sonimer), "--dump", str(book)], check=True,
                                   capture_output=True).stdout)
        peak = peak_rss_of([str(sonimer), "--dump", str(book)])
        base = peak_rss_of([str(sonimer), "--dump", str(HERE.parent / "tests/fixtures" /
                                                          "built-chart-sheet.xls")])
        goal = 2 * size + texts
        print(f"peak memory of the dump:          {peak / 1e6:9.1f} MB"
              f"   {(peak - base) / 1e6:.1f} MB above the program's {base / 1e6:.1f} MB on a"
              f" tiny workbook; goal under {goal / 1e6:.1f} MB"
              f" (2 x file + {texts / 1e6:.1f} MB of texts)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
