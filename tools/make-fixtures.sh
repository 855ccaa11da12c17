#!/usr/bin/env bash
# Writes the workbook fixtures of tests/fixtures: with LibreOffice, Gnumeric, Python's xlwt and
# Perl's Spreadsheet::WriteExcel from the sources in tools/fixtures, and with our own builder for
# what none of them writes; the .xlsx, .ods, .csv and .tsv prompt lists with LibreOffice,
# Gnumeric, openpyxl and XlsxWriter. Needs: libreoffice-calc-nogui gnumeric python3-xlwt
# libspreadsheet-writeexcel-perl python3-openpyxl python3-xlsxwriter. The test command only reads the committed results.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

/usr/bin/python3 tools/fixtures/xlwt-fixtures.py "$out"
perl tools/fixtures/writeexcel-fixtures.pl "$out"
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to xls \
    --outdir "$work" tools/fixtures/libreoffice-types.fods >/dev/null
cp "$work/libreoffice-types.xls" "$out/"
ssconvert tools/fixtures/gnumeric-formulas.gnumeric "$out/gnumeric-formulas.xls" 2>/dev/null
/usr/bin/python3 tools/xls-builder.py "$out"

# One prompt list in every format. LibreOffice's CSV options: separator, quote, character set
# (76 UTF-8, 85 GB18030, 65535 UTF-16 with a byte order mark), first line.
prompts=tools/fixtures/prompts.fods
convert() { # FILTER OUTPUT
    rm -rf "$work/out"
    soffice -env:UserInstallation="file://$work/profile" --headless --convert-to "$1" \
        --outdir "$work/out" "$prompts" >/dev/null
    cp "$work"/out/prompts.* "$out/$2"
}
csv='Text - txt - csv (StarCalc)'
convert xlsx libreoffice-prompts.xlsx
convert ods libreoffice-prompts.ods
convert "csv:$csv:44,34,76,1" libreoffice-prompts-utf8.csv
convert "csv:$csv:59,34,85,1" libreoffice-prompts-gb18030.csv
convert "csv:$csv:44,34,65535,1" libreoffice-prompts-utf16.csv
convert "csv:$csv:9,34,76,1" libreoffice-prompts.tsv
# Gnumeric reads no flat OpenDocument file, so it converts the LibreOffice one.
ssconvert "$out/libreoffice-prompts.ods" "$out/gnumeric-prompts.xlsx" 2>/dev/null
ssconvert "$out/libreoffice-prompts.ods" "$out/gnumeric-prompts.ods" 2>/dev/null
/usr/bin/python3 tools/fixtures/python-xlsx-fixtures.py "$out"
