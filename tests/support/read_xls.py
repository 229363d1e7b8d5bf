#!/usr/bin/python3
"""Reads an .xls file with an independent reader and prints what it found as
JSON: read_xls.py xlrd <file>   (Debian's python3-xlrd)
     read_xls.py csv <file>    (a CSV written by LibreOffice, UTF-8)

xlrd gives the sheets with every cell's text and type, the default font, each
cell format's font size and wrapping, and how many CONTINUE records follow the
shared string table in the Workbook stream."""
import csv
import json
import struct
import sys


def read_xlrd(path):
    import xlrd
    from xlrd import compdoc

    book = xlrd.open_workbook(path, formatting_info=True)
    out = {'sheets': [], 'default_font': book.font_list[0].name,
           'default_font_twips': book.font_list[0].height}
    for sheet in book.sheets():
        rows, formats = [], set()
        for r in range(sheet.nrows):
            row = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    row.append(cell.value)
                elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    row.append(None if cell.ctype == xlrd.XL_CELL_EMPTY else '')
                else:
                    row.append({'type': cell.ctype, 'value': str(cell.value)})
                if cell.ctype != xlrd.XL_CELL_EMPTY:
                    xf = book.xf_list[cell.xf_index]
                    formats.add((book.font_list[xf.font_index].height, xf.alignment.text_wrapped,
                                 book.font_list[xf.font_index].name))
            rows.append(row)
        out['sheets'].append({'name': sheet.name, 'rows': rows,
                              'formats': [{'twips': f[0], 'wrap': bool(f[1]), 'font': f[2]} for f in sorted(formats)]})

    with open(path, 'rb') as f:
        data = f.read()
    stream = bytes(compdoc.CompDoc(data, logfile=open('/dev/null', 'w')).get_named_stream('Workbook'))
    pos, previous, continues = 0, None, 0
    while pos + 4 <= len(stream):
        kind, size = struct.unpack_from('<HH', stream, pos)
        if kind == 0x003C and previous in (0x00FC, 'sst-continue'):
            continues += 1
            previous = 'sst-continue'
        else:
            previous = kind
        pos += 4 + size
    out['sst_continues'] = continues
    return out


def read_csv(path):
    with open(path, encoding='utf-8', newline='') as f:
        return {'rows': list(csv.reader(f))}


if __name__ == '__main__':
    mode, path = sys.argv[1], sys.argv[2]
    result = read_xlrd(path) if mode == 'xlrd' else read_csv(path)
    json.dump(result, sys.stdout, ensure_ascii=False)
