#!/usr/bin/env bash
# Builds one fuzzer per workbook reader (xls, xlsx, ods, text) and runs them in turn, SECONDS
# (default 25) split among them, each seeded with the fixtures; the .xlsx and .ods fuzzers also
# with the worksheet and content parts taken out of the fixtures, which they read as the XML of
# a workbook of their own. New inputs go to build/fuzz/corpus/FORMAT; a crash is kept as
# fuzz/crashes/FORMAT-crash-* to be renamed after what it broke and added to the fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
formats=(xls xlsx ods text)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p fuzz/crashes build/fuzz/seeds/xlsx build/fuzz/seeds/ods
python3 - tests/fixtures build/fuzz/seeds <<'PYTHON'
import sys, zipfile
from pathlib import Path
fixtures, seeds = Path(sys.argv[1]), Path(sys.argv[2])
parts = {".xlsx": ("xlsx", "xl/worksheets/"), ".ods": ("ods", "content.xml")}
for fixture in fixtures.iterdir():
    if fixture.suffix in parts and zipfile.is_zipfile(fixture):
        folder, prefix = parts[fixture.suffix]
        with zipfile.ZipFile(fixture) as archive:
            for name in archive.namelist():
                if name.startswith(prefix):
                    seed = seeds / folder / (fixture.stem + "-" + Path(name).name)
                    seed.write_bytes(archive.read(name)[:65536])
PYTHON
for index in "${!formats[@]}"; do
    format=${formats[$index]}
    # The first ones take the remainder, so the shares add up to SECONDS.
    share=$((seconds / ${#formats[@]} + (index < seconds % ${#formats[@]} ? 1 : 0)))
    seeds=(tests/fixtures)
    [ -d "build/fuzz/seeds/$format" ] && seeds+=("build/fuzz/seeds/$format")
    mkdir -p "build/fuzz/corpus/$format"
    echo "== fuzz_${format}_workbook for $share s"
    "build/fuzz/fuzz/fuzz_${format}_workbook" -max_total_time="$share" -max_len=65536 \
        -rss_limit_mb=2048 -malloc_limit_mb=256 -artifact_prefix="fuzz/crashes/$format-" \
        -print_final_stats=1 "build/fuzz/corpus/$format" "${seeds[@]}"
done
