"""Compares a workbook with a CSV export of the same table.

Usage: xlsx_matches_csv.py BOOK.xlsx TABLE.csv

The CSV is the console's (Windows-1250, CR LF lines, quotes doubled). Exit status 0 when the
first worksheet holds exactly the CSV's rows as text from cell A1 (CR bytes removed, as the
workbook export removes them), 1 with the first difference on standard error otherwise.
"""
import csv
import sys

import openpyxl


def csv_rows(path):
    with open(path, encoding="cp1250", newline="") as f:
        return [[cell.replace("\r", "") for cell in row] for row in csv.reader(f)]


def sheet_rows(path):
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    rows = []
    for row in sheet.iter_rows(values_only=True):
        rows.append(["" if value is None else value for value in row])
    return rows


def main(book, table):
    expected = csv_rows(table)
    actual = sheet_rows(book)
    if len(actual) != len(expected):
        print(f"{len(actual)} worksheet rows, {len(expected)} CSV rows", file=sys.stderr)
        return 1
    for number, (got, want) in enumerate(zip(actual, expected), start=1):
        if got != want:
            print(f"row {number}: worksheet {got!r}, CSV {want!r}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
