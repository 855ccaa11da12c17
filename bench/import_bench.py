#!/usr/bin/python3
"""The import benchmark: makes a 65536 x 10 workbook with xlwt (bench/workbook_make.py), then on
that one file times the main dialog's import from the chosen path to the first paint of its
list (bench_import_workbook) with the peak memory it adds, and LibreOffice's headless CSV
conversion of the same file as a reference.

    bench/import_bench.py BUILD_DIR      (a release build with bench_import_workbook)

The prompt lists start their capture threads, so the run gets a private sound server of its
own (tools/pulse-server.sh), never the user's.
"""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from workbook_bench import best_of, office_convert

HERE = Path(__file__).resolve().parent
PULSE_SERVER_SCRIPT = HERE.parent / "tools" / "pulse-server.sh"


@contextlib.contextmanager
def bench_folder(prefix):
    """A temporary folder with a private sound server in it: yields the folder and the
    environment that reaches the server, and stops the server and removes the folder after."""
    work = Path(tempfile.mkdtemp(prefix=prefix))
    pulse = work / "pulse"
    try:
        out = subprocess.run([str(PULSE_SERVER_SCRIPT), "start", str(pulse)], check=True,
                             capture_output=True, text=True).stdout
        env = dict(os.environ)
        for line in out.splitlines():
            if line.startswith("export "):
                name, _, value = line[len("export "):].partition("=")
                env[name] = value
        yield work, env
    finally:
        subprocess.run([str(PULSE_SERVER_SCRIPT), "stop", str(pulse)], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def open_to_list(program, env, book):
    """bench_import_workbook's result for book: real_time in microseconds and its counters."""
    env = dict(env, SONIMER_BENCH_XLS=str(book))
    report = json.loads(subprocess.run([str(program), "--benchmark_format=json"], env=env,
                                       check=True, capture_output=True, text=True).stdout)
    result = report["benchmarks"][0]
    if "error_occurred" in result:
        sys.exit(f"bench_import_workbook: {result.get('error_message')}")
    return result


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
    program = build / "bench" / "bench_import_workbook"
    with bench_folder("sonimer-import-bench-") as (work, env):
        book = work / "prompts.xls"
        subprocess.run(["/usr/bin/python3", str(HERE / "workbook_make.py"), str(book)], check=True)
        size = book.stat().st_size
        print(f"workbook: {book.name}, 65536 rows x 10 columns, {size / 1e6:.1f} MB (xlwt)")

        result = open_to_list(program, env, book)
        ours = result["real_time"] / 1000.0
        growth = result["peak_growth_bytes"]
        texts = result["cell_text_bytes"]
        print(f"open to list shown, ours:         {ours * 1000:9.1f} ms   (goal under 500 ms)")
        goal = 3 * size + texts
        print(f"peak memory added by the import:  {growth / 1e6:9.1f} MB"
              f"   goal under {goal / 1e6:.1f} MB (3 x file + {texts / 1e6:.1f} MB of texts)")

        if shutil.which("soffice"):
            csv = lambda: office_convert(work, book, "csv")
            csv()  # the first run creates the profile
            office = best_of(2, csv)
            print(f"LibreOffice CSV conversion:       {office * 1000:9.1f} ms"
                  f"   the import is {office / ours:6.1f} x faster")
        else:
            print("LibreOffice CSV conversion:       not run (install libreoffice-calc-nogui)")


if __name__ == "__main__":
    main()
