#!/usr/bin/env bash
# Writes the workbook fixtures of tests/fixtures: with LibreOffice, Gnumeric, Python's xlwt and
# Perl's Spreadsheet::WriteExcel from the sources in tools/fixtures, and with our own builder for
# what none of them writes. Needs: libreoffice-calc-nogui gnumeric python3-xlwt
# libspreadsheet-writeexcel-perl. The test command only reads the committed results.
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
