"""Judges a workbook written by the console against the CSV of the same table.

Usage: workbook_judge.py BOOK.xlsx TABLE.csv

The CSV holds the table's cells as the window renders them (Windows-1250, CR LF lines,
quotes doubled). Exit status 0 when:
- read with openpyxl, the first worksheet holds the CSV's rows from cell A1; the serial and
  test numbers are numbers with the format "0", a result of three decimals is a number with
  the format "0.000", a date is a date cell whose format shows a four-digit year, and every
  other cell is the CSV's text (CR removed); the header row is bold and frozen, an
  autofilter spans the table and every column is at least as wide as its longest text;
- converted by LibreOffice (soffice --headless --convert-to csv), every cell reads as the
  window renders it (LibreOffice shows decimals with a point).
Otherwise 1, with every difference on standard error.
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

import openpyxl

INTEGER_COLUMNS = (0, 2)
RESULT_COLUMN = 3
DATE_COLUMN = 4
# The table's text for bytes that form no valid date: the numbers as received.
RECEIVED_DATE = re.compile(r"^\d\d/\d\d/\d\d \d\d:\d\d:\d\d$")
THREE_DECIMALS = re.compile(r"^-?\d+[.,]\d{3}$")


def csv_rows(path):
    with open(path, encoding="cp1250", newline="") as f:
        return [[cell.replace("\r", "") for cell in row] for row in csv.reader(f)]


def column_letter(index):
    return openpyxl.utils.get_column_letter(index + 1)


def check_cells(sheet, expected, problems):
    rows = list(sheet.iter_rows(min_row=1, max_row=max(len(expected), sheet.max_row)))
    if len(rows) != len(expected):
        problems.append(f"{len(rows)} worksheet rows, {len(expected)} CSV rows")
        return
    for r, (cells, want) in enumerate(zip(rows, expected), start=1):
        for c, text in enumerate(want):
            cell = cells[c] if c < len(cells) else None
            where = f"{column_letter(c)}{r}"
            value = None if cell is None else cell.value
            if r == 1:
                if value != (text or None):
                    problems.append(f"{where}: header {value!r}, CSV {text!r}")
                if text and not cell.font.b:
                    problems.append(f"{where}: header not bold")
                continue
            if c in INTEGER_COLUMNS and re.fullmatch(r"-?\d+", text):
                if cell.data_type != "n" or cell.number_format != "0" or value != int(text):
                    problems.append(f"{where}: {value!r} ({cell.data_type}, "
                                    f"{cell.number_format!r}) is not the integer {text}")
            elif c == RESULT_COLUMN and THREE_DECIMALS.fullmatch(text):
                number = float(text.replace(",", "."))
                if (cell.data_type != "n" or cell.number_format != "0.000" or
                        not isinstance(value, (int, float)) or abs(value - number) > 1e-9):
                    problems.append(f"{where}: {value!r} ({cell.data_type}, "
                                    f"{cell.number_format!r}) is not the number {text}")
            elif c == DATE_COLUMN and text and not RECEIVED_DATE.fullmatch(text):
                if cell.data_type != "d" or "yyyy" not in cell.number_format.lower():
                    problems.append(f"{where}: {value!r} ({cell.data_type}, "
                                    f"{cell.number_format!r}) is not a date with a 4-digit year")
            elif value != (text or None) or (text and cell.data_type != "s"):
                problems.append(f"{where}: {value!r} ({cell.data_type}), CSV text {text!r}")


def check_layout(sheet, expected, problems):
    if sheet.freeze_panes != "A2":
        problems.append(f"frozen at {sheet.freeze_panes!r}, not below the header row")
    columns = max(len(row) for row in expected)
    wanted = f"A1:{column_letter(columns - 1)}{len(expected)}"
    if sheet.auto_filter.ref != wanted:
        problems.append(f"autofilter {sheet.auto_filter.ref!r}, not {wanted}")
    for c in range(columns):
        longest = max(max((len(line) for line in row[c].split("\n")), default=0)
                      for row in expected if c < len(row))
        width = sheet.column_dimensions[column_letter(c)].width
        if width is None or width < longest:
            problems.append(f"column {column_letter(c)} {width} wide for {longest} characters")


def libreoffice_rows(book):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        raise RuntimeError("soffice not found (Debian package libreoffice-calc-nogui)")
    with tempfile.TemporaryDirectory(prefix="vorpanel-soffice-") as scratch:
        # A profile of its own, so runs side by side do not share LibreOffice's lock.
        profile = "file://" + os.path.join(scratch, "profile")
        out = os.path.join(scratch, "out")
        # Comma, double quote, UTF-8, cells as shown.
        target = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"
        result = subprocess.run(
            [soffice, f"-env:UserInstallation={profile}", "--headless", "--norestore",
             "--convert-to", target, "--outdir", out, book],
            capture_output=True, text=True, timeout=300)
        name = os.path.splitext(os.path.basename(book))[0] + ".csv"
        converted = os.path.join(out, name)
        if result.returncode != 0 or not os.path.exists(converted):
            raise RuntimeError(f"LibreOffice did not convert {book}: {result.stderr.strip()}")
        with open(converted, encoding="utf-8", newline="") as f:
            return list(csv.reader(f))


def check_rendering(book, expected, problems):
    shown = libreoffice_rows(book)
    if len(shown) != len(expected):
        problems.append(f"LibreOffice shows {len(shown)} rows, the window {len(expected)}")
        return
    for r, (got, want) in enumerate(zip(shown, expected), start=1):
        for c, text in enumerate(want):
            cell = got[c] if c < len(got) else ""
            if c == RESULT_COLUMN and THREE_DECIMALS.fullmatch(text):
                text = text.replace(",", ".")
            if cell != text:
                problems.append(f"{column_letter(c)}{r}: LibreOffice shows {cell!r}, "
                                f"the window {text!r}")


def main(book, table):
    expected = csv_rows(table)
    sheet = openpyxl.load_workbook(book).worksheets[0]
    problems = []
    check_cells(sheet, expected, problems)
    check_layout(sheet, expected, problems)
    check_rendering(book, expected, problems)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
