#!/usr/bin/env python3
"""Writes the data-file fixtures of the datafile tests with a second, independent
implementation of the cipher, the checksum and the line rule. Run it from this folder."""
import zlib

DATA_KEY = b"k4q8zt1wm6rp0vb"
SUM_KEY = DATA_KEY + b"a"


def key_string(password):
    return str(zlib.crc32(password)).encode() + password


def transform(password, data, start=0):
    key = key_string(password)
    return bytes(b ^ key[(start + j) % len(key)] ^ 0xFF ^ ((start + j) & 0x7E)
                 for j, b in enumerate(data))


def split_lines(data):
    data = data.split(b"\0", 1)[0]
    lines, start, i = [], 0, 0
    while i < len(data):
        c = data[i:i + 1]
        if c not in (b"\r", b"\n"):
            i += 1
            continue
        lines.append(data[start:i])
        i += 2 if data[i:i + 2] == b"\r\n" else 1
        start = i
    if start < len(data):
        lines.append(data[start:])
    return lines


def join_lines(lines):
    return b"".join(line + b"\r\n" for line in lines)


def write_data_file(text):
    body = join_lines(split_lines(transform(DATA_KEY, text)))
    head = transform(SUM_KEY, str(zlib.crc32(body)).encode())
    return join_lines([head] + split_lines(body))


FIXTURES = {
    "empty": b"",
    "printout_7bit": (b"AlcoSensor IV\r\nTest nr: 0042\r\nData: 12.03.2024 10:15\r\n"
                      b"Wynik: 0.00 mg/L\r\n"),
    # Windows-1250: "Świadek: Łukasz Żółć" and "Wynik: ujemny" with a final line break.
    "polish_cp1250": b"\x8cwiadek: \xa3ukasz \xaf\xf3\xb3\xe6\r\nWynik: ujemny\r\n",
}

if __name__ == "__main__":
    for name, text in FIXTURES.items():
        encoded = write_data_file(text)
        assert b"\0" not in transform(DATA_KEY, text)
        with open(name + ".zdf", "wb") as f:
            f.write(encoded)
        with open(name + ".txt", "wb") as f:
            f.write(text)
