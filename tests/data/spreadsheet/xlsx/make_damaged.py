"""Writes a small workbook with openpyxl and variants of it, altered with zipfile (and byte by byte
for checksums and deflate data), that other spreadsheet readers still open: Strict and pre-release
namespaces (one with "sstItem" shared strings), backslash entry names, a wrong CRC, damaged or missing package relationships, sheets
whose part is lost, lower-case cell references and a row numbered 0. The Open XML reader tests run
it into a temporary folder.

usage: make_damaged.py FOLDER
"""
import io
import re
import struct
import sys
import zipfile

import openpyxl

folder = sys.argv[1]

TRANSITIONAL_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
TRANSITIONAL_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def base_workbook():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["name", "amount"])
    ws.append(["apple", 12.5])
    ws.append(["pear", -3])
    more = wb.create_sheet("More")
    more["A1"] = 7
    out = io.BytesIO()
    wb.save(out)
    with zipfile.ZipFile(io.BytesIO(out.getvalue())) as z:
        return {info.filename: z.read(info) for info in z.infolist()}


def write(name, parts, rename=lambda n: n):
    with zipfile.ZipFile(f"{folder}/{name}", "w", zipfile.ZIP_DEFLATED) as z:
        for part, data in parts.items():
            z.writestr(rename(part), data)


def replaced(parts, old, new, only=None):
    out = {}
    for part, data in parts.items():
        if part.endswith((".xml", ".rels")) and (only is None or part == only):
            data = data.replace(old.encode(), new.encode())
        out[part] = data
    return out


def patched_zip(name, parts, part_name, patch):
    """Writes the parts, then lets patch(bytes, local_offset, central_offset, info) alter the file."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for part, data in parts.items():
            z.writestr(part, data)
    data = bytearray(buffer.getvalue())
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as z:
        info = z.getinfo(part_name)
    end = data.rfind(b"PK\x05\x06")
    position = struct.unpack_from("<I", data, end + 16)[0]
    central = None
    while position < end:
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, position + 28)
        if data[position + 46:position + 46 + name_length].decode() == part_name:
            central = position
            break
        position += 46 + name_length + extra_length + comment_length
    assert central is not None
    patch(data, info.header_offset, central, info)
    with open(f"{folder}/{name}", "wb") as f:
        f.write(bytes(data))


parts = base_workbook()

# Namespaces: the Strict vocabulary and relationship types, and two pre-release main namespaces.
strict = replaced(parts, TRANSITIONAL_MAIN, "http://purl.oclc.org/ooxml/spreadsheetml/main")
strict = replaced(strict, TRANSITIONAL_RELS, "http://purl.oclc.org/ooxml/officeDocument/relationships")
write("strict.xlsx", strict)
write("prerelease_main.xlsx", replaced(parts, TRANSITIONAL_MAIN, "http://schemas.microsoft.com/office/excel/2006/main"))
write("prerelease_2.xlsx", replaced(parts, TRANSITIONAL_MAIN, "http://schemas.microsoft.com/office/excel/2006/2"))


def with_shared_strings(parts, item):
    """The texts of the sheets moved into a shared-strings part whose entries are named item."""
    out = dict(parts)
    texts = []

    def shared(match):
        if match.group(2) not in texts:
            texts.append(match.group(2))
        return f'<c r="{match.group(1)}" t="s"><v>{texts.index(match.group(2))}</v></c>'

    for part in parts:
        if part.startswith("xl/worksheets/"):
            out[part] = re.sub(r'<c r="([A-Z]+\d+)" t="inlineStr"><is><t>([^<]*)</t></is></c>', shared,
                               parts[part].decode()).encode()
    items = "".join(f"<{item}><t>{text}</t></{item}>" for text in texts)
    out["xl/sharedStrings.xml"] = (f'<sst xmlns="{TRANSITIONAL_MAIN}" count="{len(texts)}" uniqueCount="{len(texts)}">'
                                   f"{items}</sst>").encode()
    out["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
        b"</Relationships>", f'<Relationship Type="{TRANSITIONAL_RELS}/sharedStrings" Target="sharedStrings.xml" '
                             f'Id="rIdStrings"/></Relationships>'.encode())
    out["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                     b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    return out


# The pre-release main namespace with its own name for a shared-string item.
write("prerelease_sstitem.xlsx", replaced(with_shared_strings(parts, "sstItem"), TRANSITIONAL_MAIN,
                                          "http://schemas.microsoft.com/office/excel/2006/main"))

# Entry names with backslashes.
write("backslash_names.xlsx", parts, lambda n: n.replace("/", "\\"))


# A wrong CRC of the first sheet, in its local and its central header.
def wrong_crc(data, local, central, info):
    bad = (info.CRC ^ 0x5A5A5A5A) & 0xFFFFFFFF
    struct.pack_into("<I", data, local + 14, bad)
    struct.pack_into("<I", data, central + 16, bad)


patched_zip("wrong_crc.xlsx", parts, "xl/worksheets/sheet1.xml", wrong_crc)


# Deflate data that does not inflate: a stored block header whose length check fails.
def broken_deflate(data, local, central, info):
    name_length, extra_length = struct.unpack_from("<HH", data, local + 26)
    start = local + 30 + name_length + extra_length
    data[start:start + 5] = b"\x00\x05\x00\x05\x00"


patched_zip("broken_deflate.xlsx", parts, "xl/worksheets/sheet1.xml", broken_deflate)

# Package relationships missing, or cut short.
write("no_package_rels.xlsx", {k: v for k, v in parts.items() if k != "_rels/.rels"})
cut = dict(parts)
cut["_rels/.rels"] = parts["_rels/.rels"][:60]
write("damaged_package_rels.xlsx", cut)

# The second sheet's relationship id names nothing, is empty, or names a part that is gone.
write("sheet_rid_unknown.xlsx", replaced(parts, 'r:id="rId2"', 'r:id="rId99"', "xl/workbook.xml"))
write("sheet_rid_empty.xlsx", replaced(parts, 'r:id="rId2"', 'r:id=""', "xl/workbook.xml"))
write("sheet_part_missing.xlsx", {k: v for k, v in parts.items() if k != "xl/worksheets/sheet2.xml"})

# Cell references in lower case, and a row numbered 0 in front of the data.
lower = dict(parts)
sheet = parts["xl/worksheets/sheet1.xml"].decode()
lower["xl/worksheets/sheet1.xml"] = re.sub(r'<c r="([A-Z]+)(\d+)"', lambda m: f'<c r="{m.group(1).lower()}{m.group(2)}"', sheet).encode()
write("lowercase_refs.xlsx", lower)
zero = dict(parts)
zero["xl/worksheets/sheet1.xml"] = sheet.replace("<sheetData>", '<sheetData><row r="0"><c r="A0"><v>99</v></c></row>', 1).encode()
write("row_zero.xlsx", zero)
