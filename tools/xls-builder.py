#!/usr/bin/python3
"""Builds small .xls workbooks record by record, for the records and container layouts that
the spreadsheet programs used for the fixtures never write, and for damaged files.

    xls-builder.py OUTDIR           writes every built fixture into OUTDIR
    xls-builder.py --difat FILE     writes one workbook large enough to need DIFAT sectors
"""
import struct
import sys
from pathlib import Path

END_OF_CHAIN = 0xFFFFFFFE
FREE = 0xFFFFFFFF
FAT_SECTOR = 0xFFFFFFFD
DIFAT_SECTOR = 0xFFFFFFFC
MINI_CUTOFF = 4096


# --- BIFF8 records -------------------------------------------------------------------------

def record(kind, body=b""):
    return struct.pack("<HH", kind, len(body)) + body


def bof(kind):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))


def eof():
    return record(0x000A)


def xl_string(text, count_format="<H", force_wide=False):
    """Character count, flag byte and characters, 8-bit when every character fits."""
    wide = force_wide or any(ord(c) > 0xFF for c in text)
    data = text.encode("utf-16-le", "surrogatepass") if wide else text.encode("latin-1")
    return struct.pack(count_format, len(data) // 2 if wide else len(data)) + bytes([1 if wide else 0]) + data


def bound_sheet(position, name, kind=0):
    return record(0x0085, struct.pack("<IBB", position, 0, kind) + xl_string(name, "<B"))


def dimensions(rows, columns):
    return record(0x0200, struct.pack("<IIHHH", 0, rows, 0, columns, 0))


def rk(row, column, value):
    return record(0x027E, struct.pack("<HHHI", row, column, 15, value))


def rk_integer(value, hundredths=False):
    return ((value & 0x3FFFFFFF) << 2) | 2 | (1 if hundredths else 0)


def rk_double(value, hundredths=False):
    high = struct.unpack("<II", struct.pack("<d", value))[1]
    return (high & 0xFFFFFFFC) | (1 if hundredths else 0)


def number(row, column, value):
    return record(0x0203, struct.pack("<HHHd", row, column, 15, value))


def label(row, column, text, force_wide=False):
    return record(0x0204, struct.pack("<HHH", row, column, 15) + xl_string(text, "<H", force_wide))


def rstring(row, column, text):
    runs = struct.pack("<H", 2) + struct.pack("<HH", 0, 0) + struct.pack("<HH", 1, 1)
    return record(0x00D6, struct.pack("<HHH", row, column, 15) + xl_string(text) + runs)


def label_sst(row, column, index):
    return record(0x00FD, struct.pack("<HHHI", row, column, 15, index))


def bool_err(row, column, value, is_error):
    return record(0x0205, struct.pack("<HHHBB", row, column, 15, value, 1 if is_error else 0))


def formula(row, column, result):
    """A formula cell with a cached result: a float, or ("string"|"bool"|"error"|"empty", v)."""
    if isinstance(result, float):
        value = struct.pack("<d", result)
    else:
        tag = {"string": 0, "bool": 1, "error": 2, "empty": 3}[result[0]]
        value = struct.pack("<BBBBHH", tag, 0, result[1] if len(result) > 1 else 0, 0, 0, 0xFFFF)
    tokens = b"\x1e\x01\x00"  # the constant 1
    return record(0x0006, struct.pack("<HHH", row, column, 15) + value +
                  struct.pack("<HIH", 0, 0, len(tokens)) + tokens)


def string_result(text):
    return record(0x0207, xl_string(text))


def sst(strings, split_at=None):
    """A shared string table; split_at (string index, character) continues it in a CONTINUE
    record in the middle of that string's characters, with the repeated flag byte."""
    head = struct.pack("<II", len(strings), len(strings))
    body = b""
    for i, text in enumerate(strings):
        if split_at and split_at[0] == i:
            first, rest = text[: split_at[1]], text[split_at[1]:]
            part = xl_string(first)
            part = struct.pack("<H", len(text)) + part[2:]
            rest_wide = any(ord(c) > 0xFF for c in rest)
            rest_data = rest.encode("utf-16-le") if rest_wide else rest.encode("latin-1")
            sst_record = record(0x00FC, head + body + part)
            body = None
            cont = bytes([1 if rest_wide else 0]) + rest_data
            tail = b"".join(xl_string(t) for t in strings[i + 1:])
            return sst_record + record(0x003C, cont + tail)
        body += xl_string(text)
    return record(0x00FC, head + body)


def workbook(sheets, strings=(), globals_extra=b"", sst_records=None, positions=None):
    """A Workbook stream: the globals then one substream per (name, kind, records) sheet,
    kind 0 for a worksheet and 2 for a chart sheet."""
    shared = sst_records if sst_records is not None else (sst(list(strings)) if strings else b"")
    bodies = []
    for name, kind, records in sheets:
        bof_kind = 0x0020 if kind == 2 else 0x0010
        bodies.append(bof(bof_kind) + b"".join(records) + eof())

    def globals_stream(offsets):
        entries = b"".join(bound_sheet(o, s[0], s[1]) for o, s in zip(offsets, sheets))
        return bof(0x0005) + globals_extra + entries + shared + eof()

    size = len(globals_stream([0] * len(sheets)))
    offsets = []
    for body in bodies:
        offsets.append(size)
        size += len(body)
    if positions is not None:
        offsets = positions(offsets)
    return globals_stream(offsets) + b"".join(bodies)


# --- Compound File -------------------------------------------------------------------------

def compound_file(streams, sector_shift=9, extra_fat_sectors=0):
    """A compound file holding the (name, bytes) streams as children of the root. Streams
    under 4096 bytes go into the mini stream in the given order."""
    size = 1 << sector_shift
    per_fat = size // 4
    sectors = []  # payload per sector
    fat = []

    def add_chain(data, pad=size):
        if not data:
            return END_OF_CHAIN
        first = len(sectors)
        count = (len(data) + pad - 1) // pad
        for i in range(count):
            sectors.append(data[i * pad:(i + 1) * pad].ljust(size, b"\0"))
            fat.append(first + i + 1 if i + 1 < count else END_OF_CHAIN)
        return first

    mini_stream = b""
    mini_fat = []
    entries = []
    for name, data in streams:
        if len(data) < MINI_CUTOFF:
            start = len(mini_stream) // 64
            count = (len(data) + 63) // 64
            for i in range(count):
                mini_fat.append(start + i + 1 if i + 1 < count else END_OF_CHAIN)
            mini_stream += data.ljust(count * 64, b"\0")
            entries.append((name, 2, start if data else END_OF_CHAIN, len(data)))
        else:
            entries.append((name, 2, None, data))
    resolved = []
    for name, kind, start, data in entries:
        if start is None:
            resolved.append((name, kind, add_chain(data), len(data)))
        else:
            resolved.append((name, kind, start, data))
    mini_stream_start = add_chain(mini_stream)
    mini_fat_bytes = b"".join(struct.pack("<I", v) for v in mini_fat)
    mini_fat_start = add_chain(mini_fat_bytes) if mini_fat else END_OF_CHAIN

    directory = [directory_entry("Root Entry", 5, mini_stream_start, len(mini_stream),
                                 child=1 if resolved else FREE)]
    for i, (name, kind, start, length) in enumerate(resolved):
        right = i + 2 if i + 1 < len(resolved) else FREE
        directory.append(directory_entry(name, kind, start, length, right=right))
    dir_bytes = b"".join(directory)
    dir_start = add_chain(dir_bytes.ljust((len(dir_bytes) + size - 1) // size * size, b"\0"))

    # FAT sectors go last; enough of them to cover every sector including themselves.
    fat_count = 1
    while fat_count * per_fat < len(sectors) + fat_count + difat_sectors(fat_count, per_fat):
        fat_count += 1
    fat_count += extra_fat_sectors
    difat_count = difat_sectors(fat_count, per_fat)
    fat_first = len(sectors)
    fat_locations = list(range(fat_first, fat_first + fat_count))
    fat += [FAT_SECTOR] * fat_count
    difat_first = fat_first + fat_count
    fat += [DIFAT_SECTOR] * difat_count
    fat += [FREE] * (fat_count * per_fat - len(fat))
    for i in range(fat_count):
        sectors.append(b"".join(struct.pack("<I", v) for v in fat[i * per_fat:(i + 1) * per_fat]))
    rest = fat_locations[109:]
    for i in range(difat_count):
        chunk = rest[i * (per_fat - 1):(i + 1) * (per_fat - 1)]
        chunk += [FREE] * (per_fat - 1 - len(chunk))
        following = difat_first + i + 1 if i + 1 < difat_count else END_OF_CHAIN
        sectors.append(b"".join(struct.pack("<I", v) for v in chunk + [following]))

    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3 if sector_shift == 9 else 4, 0xFFFE,
                     sector_shift, 6)
    struct.pack_into("<IIIIIIIII", header, 0x28, 0 if sector_shift == 9 else len(dir_bytes) // size,
                     fat_count, dir_start, 0, MINI_CUTOFF, mini_fat_start,
                     (len(mini_fat_bytes) + size - 1) // size,
                     difat_first if difat_count else END_OF_CHAIN, difat_count)
    head_difat = fat_locations[:109] + [FREE] * (109 - min(109, fat_count))
    struct.pack_into("<109I", header, 0x4C, *head_difat)
    return bytes(header).ljust(size, b"\0") + b"".join(sectors)


def difat_sectors(fat_count, per_fat):
    return 0 if fat_count <= 109 else (fat_count - 109 + per_fat - 2) // (per_fat - 1)


def directory_entry(name, kind, start, size, child=FREE, right=FREE):
    encoded = name.encode("utf-16-le") + b"\0\0"
    return struct.pack("<64sHBBIII16sIQQIQ", encoded, len(encoded), kind, 1, FREE, right, child,
                       b"\0" * 16, 0, 0, 0, start, size)


def workbook_file(stream, **options):
    return compound_file([("Workbook", stream)], **options)


# --- The fixtures --------------------------------------------------------------------------

def cells_sheet():
    """Records that the spreadsheet programs do not write, each with what it must show."""
    return [
        dimensions(8, 4),
        label(0, 0, "Label caf\xe9"),              # 8-bit Label
        label(0, 1, "Label \u63d0\u793a"),         # UTF-16 Label
        rstring(0, 2, "Rich text"),
        label(0, 3, "take-01"),
        rk(1, 0, rk_double(1.5)),                  # double RK
        rk(1, 1, rk_double(12.5, True)),           # double RK, hundredths
        rk(1, 2, rk_integer(1234, True)),          # integer RK, hundredths
        rk(1, 3, rk_integer(-12)),
        formula(2, 0, 2.5),
        formula(2, 1, ("string",)), string_result("from formula"),
        formula(2, 2, ("bool", 1)),
        formula(2, 3, ("empty",)),
        formula(3, 0, ("error", 7)),
        formula(3, 1, ("bool", 0)),
        bool_err(3, 2, 1, False),
        bool_err(3, 3, 7, True),
        label_sst(4, 0, 0),                        # zero-length shared string
        label_sst(4, 1, 1),                        # shared string split across CONTINUE
        label_sst(4, 2, 99),                       # index past the table: empty
        number(5, 0, 42.0),
        number(9, 0, 1.0),                         # outside Dimensions: ignored
        rk(5, 9, rk_integer(5)),                   # outside Dimensions: ignored
        label(6, 0, "x\ud800y"),                  # a lone surrogate
        label(6, 1, "\U0001f600"),                 # a surrogate pair
        label(7, 3, "a\tb\\c\nd\re"),
    ]


def embedded_chart():
    return bof(0x0020) + dimensions(500, 200) + number(0, 0, 9.0) + eof()


def duplicate_names_sheets():
    """Take names in the second column used by more than one row, within a sheet and across
    sheets; a number and a label that show alike; rows without a name, which are no take."""
    day1 = [dimensions(9, 2)] + [label(row, 0, "prompt %d" % (row + 1)) for row in range(9)] + [
        label(0, 1, "a01"), label(1, 1, "a02"), label(2, 1, "a01"),
        label(4, 1, "   "), label(5, 1, "a02"), rk(6, 1, rk_integer(7)), label(7, 1, "7"),
        label(8, 1, "a01")]                    # row 3 has no name cell
    day2 = [dimensions(3, 2), label(0, 1, "b01"), label(1, 1, "a02")]
    day3 = [dimensions(2, 2), label(0, 1, "c01"), label(1, 1, "c01")]
    return [("day1", 0, day1), ("day2", 0, day2), ("day3", 0, day3)]


def built_fixtures():
    split = "0123456789" * 3 + "\u00e9\u63d0\u793a"
    strings = ["", split]
    cells = workbook([("Cells", 0, cells_sheet())],
                     sst_records=sst(strings, split_at=(1, 30)))
    yield "built-records.xls", workbook_file(cells)

    small = workbook([("Small", 0, [dimensions(1, 1), label(0, 0, "four kilobyte sectors")])])
    yield "built-sector4096.xls", workbook_file(small.ljust(5000, b"\0"), sector_shift=12)

    mini = workbook([("Mini", 0, [dimensions(1, 1), label(0, 0, "in the mini stream")])])
    yield "built-ministream-offset.xls", compound_file(
        [("\x05SummaryInformation", b"S" * 300), ("Workbook", mini)])

    chart = workbook([("Sheet", 0, [dimensions(2, 2), number(1, 1, 3.0)]
                       + [embedded_chart()])])
    yield "built-embedded-chart.xls", workbook_file(chart)

    names = workbook([("First", 0, [dimensions(0, 0)]), ("Chart", 2, [dimensions(1, 1)]),
                      ("Caf\xe9", 0, [dimensions(1, 1), number(0, 0, 1.0)])])
    yield "built-chart-sheet.xls", workbook_file(names)

    yield "built-duplicate-names.xls", workbook_file(workbook(duplicate_names_sheets()))

    # The size of a sheet is its Dimensions record's: more than its cells reach, a blank cell
    # alone, and nothing at all.
    reach = [dimensions(20, 8), label(0, 0, "top"), label(18, 3, "last cell")]
    blank = [dimensions(1, 1), record(0x0201, struct.pack("<HHH", 0, 0, 15))]
    yield "built-dimensions.xls", workbook_file(
        workbook([("Reach", 0, reach), ("Blank", 0, blank), ("None", 0, [dimensions(0, 0)])]))

    for name, data in bad_inputs():
        yield name, data


def bad_inputs():
    good = workbook([("Sheet", 0, [dimensions(1, 1), label(0, 0, "kept")])])
    yield "bad-not-compound.xls", b"this is a text file, not a workbook\n" * 20
    whole = workbook_file(good.ljust(5000, b"\0"))
    yield "bad-truncated.xls", whole[:len(whole) // 2]
    yield "bad-encrypted.xls", workbook_file(
        workbook([("Sheet", 0, [dimensions(1, 1)])],
                 globals_extra=record(0x002F, struct.pack("<HHH", 1, 1, 1) + b"\0" * 48)))
    yield "bad-no-workbook-stream.xls", compound_file([("Book", good)])
    yield "bad-not-biff8.xls", workbook_file(b"\x09\x08\x04\x00\x00\x05\x05\x00" + eof())

    looped = bytearray(workbook_file(good.ljust(5000, b"\0")))
    fat_sector = struct.unpack_from("<I", looped, 0x4C)[0]
    fat_at = (fat_sector + 1) * 512
    struct.pack_into("<I", looped, fat_at + 4 * 3, 1)  # the fourth sector links back to the second
    yield "bad-chain-loop.xls", bytes(looped)

    yield "bad-sheet-outside-stream.xls", workbook_file(
        workbook([("Lost", 0, [dimensions(1, 1)]), ("Kept", 0, [dimensions(1, 1),
                                                                label(0, 0, "kept")])],
                 positions=lambda offsets: [0x7FFFFF00] + offsets[1:]))

    claims = sst(["one", "two"])
    claims = claims[:4] + struct.pack("<II", 1000000, 1000000) + claims[12:]
    yield "bad-sst-claims-more.xls", workbook_file(
        workbook([("Sheet", 0, [dimensions(1, 3), label_sst(0, 0, 0), label_sst(0, 1, 1),
                                label_sst(0, 2, 2)])], sst_records=claims))

    yield "bad-huge-dimensions.xls", workbook_file(
        workbook([("Sparse", 0, [record(0x0200, struct.pack("<IIHHH", 0, 0xFFFFFFFF, 0,
                                                            0xFFFF, 0)),
                                 number(65535, 255, 1.0)])]))

    # Entries pointing again at a substream already read, or into it, add no sheet.
    nested = [dimensions(1, 1), bof(0x0010), dimensions(5, 5), eof(), label(0, 0, "kept")]
    yield "bad-sheets-overlap.xls", workbook_file(
        workbook([("Sheet", 0, nested), ("Again", 0, []), ("Inner", 0, [])],
                 positions=lambda offsets: [offsets[0], offsets[0], offsets[0] + 38]))

    cut = workbook([("Sheet", 0, [dimensions(2, 1), label(0, 0, "kept"), label(1, 0, "lost")])])
    yield "bad-record-cut.xls", workbook_file(cut[:-12])

    # Many empty sheets whose Dimensions claim the whole grid, and blanks that fill a place
    # without a value.
    claims = [("Empty %d" % i, 0, [dimensions(65536, 256)]) for i in range(4000)]
    claims[1] = ("Blanks", 0, [dimensions(65536, 256), label(0, 0, "kept"),
                               record(0x0201, struct.pack("<HHH", 3, 1, 15)),
                               record(0x00BE, struct.pack("<HHHHHH", 5, 0, 15, 15, 15, 4))])
    yield "bad-empty-sheets-claim-rows.xls", workbook_file(workbook(claims))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--difat":
        rows = [dimensions(30000, 2)]
        for row in range(30000):
            rows.append(label(row, 0, "row %05d " % row + "x" * 230))
            rows.append(rk(row, 1, rk_integer(row)))
        Path(sys.argv[2]).write_bytes(workbook_file(workbook([("Big", 0, rows)])))
        return
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in built_fixtures():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
