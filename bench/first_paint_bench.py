#!/usr/bin/python3
"""Open to first painted list, in every format: the same 65536 x 10 sheet (bench/workbook_make.py's
rows) written as .xls (tools/xls-builder.py), .xlsx, .ods and .csv, each opened by the main
dialog until its list has painted (bench_import_workbook), against the reader alone in the same
run (`sonimer --dump BOOK > /dev/null`, best of three).

Then the real program under a private X server (tools/x-server.sh): `sonimer BOOK` from its
exec until it says its first list has been painted (SONIMER_NOTE_FIRST_PAINT), best of three,
for each of those books and for a 3-row .xls and .csv, against `sonimer --dump BOOK` alone.

Then the start-up of a small workbook: `sonimer --dump` of a 3-row .xls against the FreeXL
program bench_freexl_dump printing the same cells (best of 20 runs each), and the shared
objects each loads, as the dynamic loader reports them, with the window module's for scale.

    bench/first_paint_bench.py BUILD_DIR      (a release build with bench_import_workbook)
"""
import contextlib
import csv
import os
import importlib.util
import subprocess
import sys
import time
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

from import_bench import bench_folder, open_to_list
from workbook_make import rows

HERE = Path(__file__).resolve().parent
COUNT = 65536


def xls_builder():
    spec = importlib.util.spec_from_file_location("xls_builder",
                                                  HERE.parent / "tools" / "xls-builder.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def write_xls(path):
    x = xls_builder()
    records = [x.dimensions(COUNT, 10)]
    for r, cells in enumerate(rows(COUNT)):
        for c, value in enumerate(cells):
            records.append(x.label(r, c, value) if isinstance(value, str)
                           else x.number(r, c, float(value)))
    path.write_bytes(x.workbook_file(x.workbook([("Prompts", 0, records)])))


def write_xlsx(path):
    out = ["<worksheet><sheetData>"]
    for r, cells in enumerate(rows(COUNT)):
        out.append(f'<row r="{r + 1}">')
        for value in cells:
            if isinstance(value, str):
                out.append(f'<c t="inlineStr"><is><t>{escape(value)}</t></is></c>')
            else:
                out.append(f"<c><v>{value}</v></c>")
        out.append("</row>")
    out.append("</sheetData></worksheet>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets><sheet name="Prompts" '
                      'sheetId="1" r:id="rId1"/></sheets></workbook>')
        book.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" '
                      'Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        book.writestr("xl/worksheets/sheet1.xml", "".join(out))


def write_ods(path):
    out = ['<office:document-content xmlns:office="o" xmlns:table="t" xmlns:text="x">'
           '<office:body><office:spreadsheet><table:table table:name="Prompts">']
    for cells in rows(COUNT):
        out.append("<table:table-row>")
        for value in cells:
            if isinstance(value, str):
                out.append('<table:table-cell office:value-type="string"><text:p>'
                           f"{escape(value)}</text:p></table:table-cell>")
            else:
                out.append(f'<table:table-cell office:value-type="float" office:value="{value}"/>')
        out.append("</table:table-row>")
    out.append("</table:table></office:spreadsheet></office:body></office:document-content>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet",
                      compress_type=zipfile.ZIP_STORED)
        book.writestr("content.xml", "".join(out))


def write_csv(path):
    with open(path, "w", newline="", encoding="utf-8") as out:
        csv.writer(out).writerows(rows(COUNT))


def dump_seconds(sonimer, book):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run([str(sonimer), "--dump", str(book)], check=True,
                       stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def best_run_seconds(command, runs=20):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def loaded_objects(command):
    """The shared objects the dynamic loader loads for command, by file name."""
    env = dict(os.environ, LD_DEBUG="files")
    traced = subprocess.run(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True).stderr
    return {word[5:] for line in traced.splitlines() for word in line.split()
            if word.startswith("file=")}


def write_three(work):
    """A 3-row .xls and .csv of prompts and take names."""
    x = xls_builder()
    book = work / "three.xls"
    records = [x.dimensions(3, 2)]
    for r in range(3):
        records += [x.label(r, 0, f"Prompt {r}"), x.label(r, 1, f"utt_{r}")]
    book.write_bytes(x.workbook_file(x.workbook([("Prompts", 0, records)])))
    (work / "three.csv").write_text("".join(f"Prompt {r},utt_{r}\n" for r in range(3)))
    return book, work / "three.csv"


@contextlib.contextmanager
def x_server(folder, env):
    """The environment of a private X server on folder, stopped after."""
    script = HERE.parent / "tools" / "x-server.sh"
    out = subprocess.run([str(script), "start", str(folder)], check=True, capture_output=True,
                         text=True).stdout
    try:
        env = dict(env)
        env.pop("QT_QPA_PLATFORM", None)
        for line in out.splitlines():
            if line.startswith("export "):
                name, _, value = line[len("export "):].partition("=")
                env[name] = value
        yield env
    finally:
        subprocess.run([str(script), "stop", str(folder)], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def window_seconds(sonimer, env, book):
    """Best of three: exec of `sonimer BOOK` until its first list has been painted."""
    env = dict(env, SONIMER_NOTE_FIRST_PAINT="1", QT_QPA_PLATFORM="xcb")
    best = None
    for _ in range(3):
        start = time.perf_counter()
        program = subprocess.Popen([str(sonimer), str(book)], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        try:
            for line in program.stderr:
                if line.startswith("sonimer: first list painted"):
                    break
            else:
                sys.exit(f"{book.name}: the window ended before it painted a list")
            elapsed = time.perf_counter() - start
        finally:
            program.terminate()
            program.wait()
        best = elapsed if best is None else min(best, elapsed)
    return best


def print_window(build, work, env, books):
    sonimer = build / "sonimer"
    print("\nunder Xvfb: exec to first painted list of the window, against --dump alone")
    with x_server(work / "x", env) as xenv:
        for book, goal in books:
            shown = window_seconds(sonimer, xenv, book)
            dumped = best_run_seconds([str(sonimer), "--dump", str(book)], runs=3)
            print(f"{book.name:14} {shown * 1000:8.1f} ms {dumped * 1000:8.1f} ms "
                  f"{shown / dumped:5.2f} x (goal at most {goal} x)")


def print_startup(build, work, book):
    dump = [str(build / "sonimer"), "--dump", str(book)]
    ours = best_run_seconds(dump)
    objects = loaded_objects(dump)
    print(f"\n3-row .xls --dump: {ours * 1000:6.1f} ms, {len(objects)} shared objects")
    freexl = build / "bench" / "bench_freexl_dump"
    if freexl.exists():
        theirs = best_run_seconds([str(freexl), str(book)])
        print(f"FreeXL program:    {theirs * 1000:6.1f} ms, "
              f"{len(loaded_objects([str(freexl), str(book)]))} shared objects; "
              f"--dump takes {ours / theirs:4.1f} x its time (goal at most 3 x)")
    else:
        print("FreeXL program: not built (install libfreexl-dev)")
    window = subprocess.run(["ldd", str(build / "sonimer-window.so")], capture_output=True,
                            text=True, check=True).stdout
    print(f"the window module needs {len(window.splitlines())} shared objects")


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
    program = build / "bench" / "bench_import_workbook"
    sonimer = build / "sonimer"
    with bench_folder("sonimer-first-paint-") as (work, env):
        print(f"{COUNT} rows x 10 columns       size     open to painted list   --dump alone")
        for suffix, write in ((".xls", write_xls), (".xlsx", write_xlsx), (".ods", write_ods),
                              (".csv", write_csv)):
            book = work / ("prompts" + suffix)
            write(book)
            shown = open_to_list(program, env, book)["real_time"] / 1000.0
            dumped = dump_seconds(sonimer, book)
            print(f"{suffix:6} {book.stat().st_size / 1e6:20.1f} MB {shown * 1000:14.0f} ms"
                  f" {dumped * 1000:14.0f} ms")
        three = write_three(work)
        print_window(build, work, env,
                     [(work / ("prompts" + suffix), 1.2) for suffix in (".xls", ".xlsx", ".ods", ".csv")]
                     + [(book, 3) for book in three])
        print_startup(build, work, three[0])


if __name__ == "__main__":
    main()
