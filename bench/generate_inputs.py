#!/usr/bin/env python3
"""Writes the spreadsheet benchmark inputs, the same bytes on every run.

  bench.csv   535,000 rows x 12 fields, CR LF rows, about 100 MB: quoted texts
              with commas, line breaks and doubled quotes, integers, decimals.
  bench.xlsx  200,000 rows x 20 cells in the first sheet: shared strings,
              numbers and dates (about 144 MB of sheet XML).
  world.csv   the CSV's shape with texts in Latin, Cyrillic, Greek, CJK, Hangul
              and Arabic script, full-precision floats, dates and times.
  world.xlsx  the workbook's shape with shared strings in those scripts.

Usage: bench/generate_inputs.py [OUTPUT_DIR [NAME...]]   (default: build/bench-data, all)
Standard library only.
"""
import os
import random
import sys
import zipfile

CSV_ROWS = 535_000
XLSX_ROWS = 200_000
XLSX_COLUMNS = 20
SEED = 20240305

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()
CITIES = ["Amsterdam", "Berlin", "Cairo", "Dakar", "Edinburgh", "Florence", "Geneva", "Havana",
          "Istanbul", "Jakarta", "Kyoto", "Lisbon", "Madrid", "Nairobi", "Oslo", "Prague"]


SCRIPTS = {
    "latin": "café naïve façade São Paulo Zürich Ærøskøbing déjà vu Kraków Łódź señor über".split(),
    "cyrillic": "привет мир город улица Москва данные таблица значение строка Київ".split(),
    "greek": "γειά σου κόσμε Αθήνα πόλη δεδομένα πίνακας τιμή γραμμή στήλη".split(),
    "cjk": "東京 北京 上海 数据 表格 价值 日本語 中文 大阪 図書館 電車".split(),
    "hangul": "서울 부산 데이터 표 값 안녕하세요 세계 대한민국 도시 행".split(),
    "arabic": "مرحبا بالعالم القاهرة بيانات جدول قيمة مدينة صف عمود الرياض".split(),
}
SCRIPT_NAMES = sorted(SCRIPTS)


def world_phrase(rng, n, script=None):
    words = SCRIPTS[script or rng.choice(SCRIPT_NAMES)]
    return " ".join(rng.choice(words) for _ in range(n))


def phrase(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def csv_row(rng, i):
    note = phrase(rng, rng.randint(4, 10))
    if i % 3 == 0:
        note += ",\r\n" + phrase(rng, 3)          # comma and line break inside quotes
    quote = 'said ""%s"", then %s' % (rng.choice(WORDS), phrase(rng, 2))
    fields = [
        str(i),
        '"%s, %s"' % (rng.choice(WORDS).title(), rng.choice(WORDS).title()),
        rng.choice(CITIES),
        str(rng.randint(0, 100_000)),
        "%.2f" % rng.uniform(0, 10_000),
        '"%s"' % note,
        "%.6f" % rng.random(),
        str(rng.randint(-2**40, 2**40)),
        "%s-%04d" % (rng.choice(WORDS).upper(), rng.randint(0, 9999)),
        "%.3f" % rng.uniform(-1000, 1000),
        "2024-%02d-%02d" % (rng.randint(1, 12), rng.randint(1, 28)),
        '"%s"' % quote,
    ]
    return ",".join(fields) + "\r\n"


def write_csv_rows(path, headings, make_row):
    rng = random.Random(SEED)
    with open(path, "w", newline="", encoding="utf-8") as out:
        out.write(",".join(headings) + "\r\n")
        batch = []
        for i in range(1, CSV_ROWS):
            batch.append(make_row(rng, i))
            if len(batch) == 10_000:
                out.write("".join(batch))
                batch.clear()
        out.write("".join(batch))


def write_csv(path):
    write_csv_rows(path, ["column %d" % c for c in range(12)], csv_row)


def world_csv_row(rng, i):
    script = SCRIPT_NAMES[i % len(SCRIPT_NAMES)]
    note = world_phrase(rng, rng.randint(2, 5), script)
    if i % 3 == 0:
        note += ",\r\n" + world_phrase(rng, 2)       # comma and line break inside quotes
    if i % 5 == 0:
        note += ' ""%s""' % world_phrase(rng, 1)      # doubled quotes
    fields = [
        str(i),
        '"%s, %s"' % (world_phrase(rng, 1, script), world_phrase(rng, 1, script)),
        world_phrase(rng, 1, script),
        repr(rng.uniform(-1e6, 1e6)),
        repr(rng.random()),
        '"%s"' % note,
        "2024-%02d-%02d" % (rng.randint(1, 12), rng.randint(1, 28)),
        str(rng.randint(-2**40, 2**40)),
        "%s-%04d" % (rng.choice(WORDS).upper(), rng.randint(0, 9999)),
        repr(rng.gauss(0, 1000)),
        world_phrase(rng, 1),
        "2024-%02d-%02d %02d:%02d:%02d" % (rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
                                           rng.randint(0, 59), rng.randint(0, 59)),
    ]
    return ",".join(fields) + "\r\n"


def write_world_csv(path):
    write_csv_rows(path, ["id", "name", "city", "amount", "ratio", "note", "date", "count", "code", "delta",
                          "remark", "time"], world_csv_row)


def column_name(c):
    name = ""
    c += 1
    while c:
        c, rest = divmod(c - 1, 26)
        name = chr(65 + rest) + name
    return name


def xlsx_row(rng, r, names, string_count):
    cells = []
    for c in range(XLSX_COLUMNS):
        ref = names[c] + str(r)
        kind = c % 5
        if kind in (0, 1):
            cells.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, rng.randrange(string_count)))
        elif kind == 2:
            cells.append('<c r="%s"><v>%r</v></c>' % (ref, rng.uniform(-1e6, 1e6)))
        elif kind == 3:
            serial = rng.randint(30_000, 50_000) + (rng.randint(0, 1439) / 1440 if c > 10 else 0)
            cells.append('<c r="%s" s="1"><v>%r</v></c>' % (ref, serial))
        else:
            cells.append('<c r="%s"><v>%d</v></c>' % (ref, rng.randint(0, 10**9)))
    return '<row r="%d">%s</row>' % (r, "".join(cells))


def write_xlsx(path, world=False):
    rng = random.Random(SEED)
    if world:
        strings = ["%s %d" % (world_phrase(rng, 2), n) for n in range(20_000)]
    else:
        strings = ["%s %d" % (phrase(rng, 2), n) for n in range(20_000)]
    names = [column_name(c) for c in range(XLSX_COLUMNS)]
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel_ns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml",
                   '<workbook %s %s><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>'
                   % (ns, rel_ns))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
                   '<Relationship Id="rId3" Type="%sstyles" Target="styles.xml"/></Relationships>'
                   % (rel_type, rel_type, rel_type))
        z.writestr("xl/styles.xml",
                   '<styleSheet %s><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>'
                   % ns)
        z.writestr("xl/sharedStrings.xml",
                   '<sst %s>%s</sst>' % (ns, "".join("<si><t>%s</t></si>" % s for s in strings)))
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            header = "".join('<c r="%s1" t="s"><v>%d</v></c>' % (names[c], c) for c in range(XLSX_COLUMNS))
            sheet.write(('<worksheet %s><sheetData><row r="1">%s</row>' % (ns, header)).encode())
            batch = []
            for r in range(2, XLSX_ROWS + 1):
                batch.append(xlsx_row(rng, r, names, len(strings)))
                if len(batch) == 5_000:
                    sheet.write("".join(batch).encode())
                    batch.clear()
            sheet.write("".join(batch).encode())
            sheet.write(b"</sheetData></worksheet>")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bench-data")
    os.makedirs(out_dir, exist_ok=True)
    writers = (("bench.csv", write_csv), ("bench.xlsx", write_xlsx), ("world.csv", write_world_csv),
               ("world.xlsx", lambda path: write_xlsx(path, world=True)))
    only = sys.argv[2:]  # names to write, all when none
    for name, writer in writers:
        if only and name not in only:
            continue
        path = os.path.join(out_dir, name)
        writer(path)
        print("%s: %.1f MB" % (path, os.path.getsize(path) / 1e6))


if __name__ == "__main__":
    main()
