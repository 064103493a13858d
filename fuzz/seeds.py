"""Gathers the starting inputs of one fuzz target into a folder: the kept regression inputs of the
target as they are, and the workbooks of the given folders in the form the target reads (whole
compound files, zip archives, the XML parts of zip archives; the BIFF target's first byte chooses
"whole file"). Files are taken in name order and bounded in size and number, so that the same
folders always give the same seeds.

usage: seeds.py TARGET OUT_FOLDER REGRESSION_FOLDER [WORKBOOK_FOLDER ...]
"""
import io
import os
import sys
import zipfile

MAX_BYTES = 128 * 1024   # the fuzzer's -max_len; bigger inputs would be cut
MAX_FILES = 250          # per target, so reading the seeds stays a small part of the run
MAX_PARTS_PER_ARCHIVE = 3

target, out, regressions = sys.argv[1], sys.argv[2], sys.argv[3]
folders = sys.argv[4:]

COMPOUND = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
ZIP = b"PK\x03\x04"


def workbooks():
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for base, dirs, files in sorted(os.walk(folder)):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(base, name)
                if os.path.getsize(path) <= MAX_BYTES:
                    with open(path, "rb") as f:
                        yield path, f.read()


def xml_parts(data):
    """A few XML parts of each archive, so the seeds come from many writers."""
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            parts = [i for i in sorted(z.infolist(), key=lambda i: i.filename)
                     if i.filename.endswith((".xml", ".rels")) and i.file_size <= 64 * 1024]
            for info in parts[:MAX_PARTS_PER_ARCHIVE]:
                try:
                    yield z.read(info)
                except Exception:  # a damaged entry gives no seed
                    pass
    except Exception:
        return


def inputs():
    for path, data in workbooks():
        if target in ("fuzz_compound_file",) and data.startswith(COMPOUND):
            yield data
        elif target == "fuzz_xls_records" and data.startswith(COMPOUND):
            yield b"\x00" + data
        elif target in ("fuzz_zip_reader", "fuzz_xlsx_read") and data.startswith(ZIP):
            yield data
        elif target == "fuzz_xml_tokenizer" and data.startswith(ZIP):
            yield from xml_parts(data)


os.makedirs(out, exist_ok=True)
count = 0
if os.path.isdir(regressions):
    for name in sorted(os.listdir(regressions)):
        with open(os.path.join(regressions, name), "rb") as src, open(os.path.join(out, "regression-" + name), "wb") as dst:
            dst.write(src.read())
for data in inputs():
    if count >= MAX_FILES:
        break
    with open(os.path.join(out, "seed-%04d" % count), "wb") as f:
        f.write(data)
    count += 1
print(f"{target}: {count} seeds")
