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


def shown_text(data_file):
    """The page that opening `data_file` shows: the joined body deciphered, without the two
    characters that the CR LF after the body's last line deciphers to, up to the first NUL.
    (The original deleted the page's last line instead; both agree when the text ends with a
    line break, and the page of a text that does not keeps its last line.)"""
    lines = split_lines(data_file)
    body = join_lines(lines[1:])
    assert transform(SUM_KEY, lines[0]) == str(zlib.crc32(body)).encode()
    if not body:
        return b""
    return transform(DATA_KEY, body[:-2]).split(b"\0", 1)[0]


# Old files whose body the line rule changed: Polish texts (Windows-1250) in which one letter
# enciphers to a NUL, a CR or an LF at a chosen place. The original cut such a body into lines
# and joined them again before the checksum, so the file opens, and shows the text only up to
# that place as it was saved. Each: (text, position, enciphered byte there).
POLISH = b"\x8cwiadek: \xa3ukasz \xaf\xf3\xb3\xe6\r\nWynik: 0.046 mg/L\r\n"


def with_cipher_byte(text, position, cipher_byte):
    changed = bytearray(text)
    changed[position] = transform(DATA_KEY, bytes([cipher_byte]), position)[0]
    assert changed[position] >= 0x80, "only a letter above 0x7F enciphers to this byte"
    return bytes(changed)


MANGLED = {
    "mangled_lone_cr": (POLISH, 9, 0x0D),
    "mangled_lone_lf": (POLISH, 9, 0x0A),
    "mangled_nul": (POLISH, 9, 0x00),
    "mangled_leading_lf": (POLISH, 0, 0x0A),
    "mangled_trailing_cr": (POLISH, len(POLISH) - 1, 0x0D),
}

if __name__ == "__main__":
    for name, text in FIXTURES.items():
        encoded = write_data_file(text)
        assert b"\0" not in transform(DATA_KEY, text)
        assert shown_text(encoded) == text
        with open(name + ".zdf", "wb") as f:
            f.write(encoded)
        with open(name + ".txt", "wb") as f:
            f.write(text)
    for name, (base, position, cipher_byte) in MANGLED.items():
        text = with_cipher_byte(base, position, cipher_byte)
        cipher = transform(DATA_KEY, text)
        assert cipher[position] == cipher_byte
        encoded = write_data_file(text)
        assert join_lines(split_lines(cipher)) != cipher + b"\r\n", "the line rule changed it"
        shown = shown_text(encoded)
        assert shown != text
        with open(name + ".zdf", "wb") as f:
            f.write(encoded)
        with open(name + ".txt", "wb") as f:
            f.write(shown)
