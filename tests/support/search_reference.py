#!/usr/bin/python3
"""An independent reading of what a record search must find, straight from the
database file: search_reference.py <file.edb> <json query>

The query is {"name", "referring", "examining", "keyword", "exclusion",
"scope"} with scope 关键字, 诊断 or 描述 (spaces already removed). Prints the
项目索引 of every hit as a JSON list, newest record first."""
import json
import re
import sqlite3
import sys


def time_text(stored):
    if not stored:
        return ''
    m = re.match(r'(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)$', stored)
    y, mo, d, h, mi, s = (int(x) for x in m.groups())
    text = f'{y}年{mo}月{d}日'
    if s:
        text += f'{h}时{mi}分{s}秒'
    elif mi:
        text += f'{h}时{mi}分'
    elif h:
        text += f'{h}时'
    return text


def occurs(text, word):
    return word.casefold() in text.casefold()


def main():
    path, query = sys.argv[1], json.loads(sys.argv[2])
    edt = re.sub('edb', 'edt', path, flags=re.IGNORECASE)
    db = sqlite3.connect(f'file:{path}?mode=ro', uri=True)
    db.execute('ATTACH DATABASE ? AS edt', (f'file:{edt}?mode=ro',))
    rows = db.execute(
        'SELECT m.项目名称, m.姓名, m.性别, m.年龄单位, m.年龄, m.地址标识, m.地址, m.送检科室, '
        'e.描述, e.诊断, e.备注, m.送检医师, m.检查医师, m.时间 '
        'FROM 记录 m LEFT JOIN edt.记录 e ON e.id = m.id ORDER BY m.rec').fetchall()
    # A record's 项目索引 is its place in the file's order.
    rows = [(index,) + tuple(r) for index, r in enumerate(rows)][::-1]
    k, x, scope = query['keyword'], query['exclusion'], query['scope']
    hits = []
    for r in rows:
        index, item, name, sex, unit, age, kind, address, dept, findings, conclusion, note, ref, exam, time = r
        if query['name'] and query['name'] not in name:
            continue
        if query['referring'] and query['referring'] not in ref:
            continue
        if query['examining'] and query['examining'] not in exam:
            continue
        if k or x:
            if scope != '关键字':
                field = (conclusion if scope == '诊断' else findings) or ''
                if (k and not occurs(field, k)) or (x and occurs(field, x)):
                    continue
            else:
                fields = [item, name, str(sex), str(unit), age, str(kind), address, dept, findings or '',
                          conclusion or '', note or '', ref, exam, time_text(time)]
                excluded = bool(x) and any(occurs(f, x) for f in fields)
                if (k == '男' and sex == 1) or (k == '女' and sex == 2):
                    if excluded:
                        continue
                elif (x == '男' and sex == 1) or (x == '女' and sex == 2):
                    continue
                elif (k and not any(occurs(f, k) for f in fields)) or excluded:
                    continue
        hits.append(index)
    json.dump(hits, sys.stdout)


main()
