"""Workbooks crafted to cost a reader memory or time out of all proportion
to their size, for the reader's limit tests.

  hostile_files.py NAME PATH    writes the file NAME (see MAKERS) to PATH
"""
import os
import sys
import zipfile

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '</Types>')
ROOT_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'officeDocument" Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
WORKBOOK_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
    'worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
SHEET_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
SHEET_TAIL = '</sheetData></worksheet>'


def xlsx(path, sheet_chunks, head=SHEET_HEAD):
    """An .xlsx whose first sheet is the given chunks, streamed in."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(head.encode())
            for chunk in sheet_chunks:
                sheet.write(chunk if isinstance(chunk, bytes) else chunk.encode())
            sheet.write(SHEET_TAIL.encode())


def inline(ref, text):
    return '<row r="%s"><c r="%s" t="inlineStr"><is><t>%s</t></is></c></row>' % (
        ref.lstrip("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), ref, text)


def far_address_xlsx(path):
    xlsx(path, [inline("XFD1048576", "far away")])


def beyond_grid_xlsx(path):
    xlsx(path, ['<row r="1048577"><c t="inlineStr"><is><t>x</t></is></c></row>'])


def ratio_bomb_xlsx(path):
    # Blanks between the rows unpack a thousand times over.
    blanks = b" " * (1 << 20)
    xlsx(path, [inline("A1", "部门")] + [blanks] * 60)


def size_bomb_xlsx(path):
    # Past the member size, yet packed only about 50 times: each kilobyte
    # carries a few bytes that do not repeat.
    def chunks():
        for _ in range(140):
            yield b"".join(b"<!--" + os.urandom(6).hex().encode() + b" " * 1000 + b"-->" for _ in range(1024))
    xlsx(path, chunks())


def long_string_xlsx(path):
    # 300 million characters in one cell: packs to almost nothing.
    def chunks():
        yield '<row r="1"><c r="A1" t="inlineStr"><is><t>'
        block = b"a" * (1 << 20)
        for _ in range(300):
            yield block
        yield "</t></is></c></row>"
    xlsx(path, chunks())


def long_cell_xlsx(path):
    # Just past what a cell can show, in text that does not pack well.
    import random
    rng = random.Random(7)
    text = "".join(chr(0x4E00 + rng.randrange(20000)) for _ in range(32768))
    xlsx(path, [inline("A1", text)])


def many_cells_xlsx(path):
    def chunks():
        for r in range(1, 4201):
            yield '<row r="%d">%s</row>' % (r, "".join('<c><v>%d</v></c>' % (r * 1000 + c) for c in range(250)))
    xlsx(path, chunks())


def entity_bomb_xlsx(path):
    head = ('<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">'
            + "".join('<!ENTITY %s "&%s;&%s;&%s;&%s;&%s;&%s;&%s;&%s;&%s;&%s;">' % ((chr(ord("b") + i),) + (chr(ord("a") + i),) * 10)
                      for i in range(8))
            + ']><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
    xlsx(path, ['<row r="1"><c r="A1" t="inlineStr"><is><t>&i;</t></is></c></row>'], head)


def xls_book():
    import xlwt
    return xlwt.Workbook(encoding="utf-8")


def far_address_xls(path):
    book = xls_book()
    book.add_sheet("Sheet1").write(65535, 255, "far away")
    book.save(path)


def many_cells_xls(path):
    book = xls_book()
    sheet = book.add_sheet("Sheet1")
    for r in range(4200):
        row = sheet.row(r)
        for c in range(250):
            row.set_cell_number(c, r * 1000 + c)
    book.save(path)


def long_cell_xls(path):
    # A BIFF8 text may count up to 65,535 characters; xlwt stops at what a
    # cell can show, so its check is lifted for this one file.
    import xlwt.BIFFRecords
    import xlwt.UnicodeUtils
    original = xlwt.UnicodeUtils.upack2

    def longer(s, encoding="ascii"):
        if len(s) <= 32767:
            return original(s, encoding)
        import struct
        return struct.pack("<HB", len(s), 1) + s.encode("utf_16_le")
    xlwt.UnicodeUtils.upack2 = longer
    xlwt.BIFFRecords.upack2 = longer
    book = xls_book()
    book.add_sheet("Sheet1").write(0, 0, "长" * 40000)
    book.save(path)


def string_count_xls(path):
    # A shared-string table that claims two thousand million strings.
    book = xls_book()
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 0, "部门")
    sheet.write(1, 0, "岗位")
    book.save(path)
    data = bytearray(open(path, "rb").read())
    at = data.find(b"\xfc\x00")
    while at >= 0:
        length = int.from_bytes(data[at + 2:at + 4], "little")
        total = int.from_bytes(data[at + 4:at + 8], "little")
        if 8 <= length < 8224 and total == 2:
            data[at + 4:at + 12] = (0x7FFFFFF0).to_bytes(4, "little") * 2
            break
        at = data.find(b"\xfc\x00", at + 1)
    else:
        raise SystemExit("no shared-string table found")
    open(path, "wb").write(bytes(data))


MAKERS = {
    "far-address.xlsx": far_address_xlsx,
    "beyond-grid.xlsx": beyond_grid_xlsx,
    "ratio-bomb.xlsx": ratio_bomb_xlsx,
    "size-bomb.xlsx": size_bomb_xlsx,
    "long-string.xlsx": long_string_xlsx,
    "long-cell.xlsx": long_cell_xlsx,
    "many-cells.xlsx": many_cells_xlsx,
    "entity-bomb.xlsx": entity_bomb_xlsx,
    "far-address.xls": far_address_xls,
    "many-cells.xls": many_cells_xls,
    "long-cell.xls": long_cell_xls,
    "string-count.xls": string_count_xls,
}

if __name__ == "__main__":
    MAKERS[sys.argv[1]](sys.argv[2])
