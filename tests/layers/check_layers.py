#!/usr/bin/env python3
"""The folders of src/ form a stack: a folder includes headers only from the
floors below it, in the order the project README lists them under "Where
things are" (bottom first; folders named on one line share a floor).

Draws the folder graph from the #include "..." lines of every source file and
fails on an include of a folder on the same floor or above, on a folder with
sources that the README does not list, and on any cycle. A subsystem's ui/
sub-folder is a floor of its own: its pages sit above the shared widgets,
while the subsystem's models sit below the workstation that owns them.
Prints the floors from the bottom up when the graph is clean.

usage: check_layers.py [src folder] [README]"""
import os
import re
import sys

src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'src')
src = os.path.abspath(src)
readme = sys.argv[2] if len(sys.argv) > 2 else os.path.join(src, '..', 'README.md')
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

files = {}
for root, _, names in os.walk(src):
    for name in names:
        if name.endswith(('.h', '.hpp', '.cpp', '.cc')):
            files[os.path.join(root, name)] = os.path.relpath(root, src)

by_name = {}
for path, folder in files.items():
    by_name.setdefault(os.path.basename(path), set()).add(folder)


def graph(level):
    """level(folder) -> the node a folder is counted as."""
    edges = {}
    unknown = []
    for path, folder in files.items():
        node = level(folder)
        edges.setdefault(node, {})
        with open(path, encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                m = include.match(line)
                if not m:
                    continue
                target = m.group(1)
                candidate = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if candidate in files:
                    owners = {files[candidate]}
                else:
                    owners = by_name.get(os.path.basename(target), set())
                if not owners:
                    continue  # generated (.moc, ui_) or a system header in quotes
                if len(owners) > 1:
                    unknown.append(f'{os.path.relpath(path, src)}:{number}: "{target}" is in {sorted(owners)}')
                    continue
                used = level(next(iter(owners)))
                if used != node:
                    edges[node].setdefault(used, []).append(f'{os.path.relpath(path, src)}:{number}')
    return edges, unknown


def readme_floors(path):
    """{folder: floor number} from the README's map of src/, bottom up. A
    floor is one bullet; its folders are the ones named before its dash,
    which may run over more than one line."""
    bullets = []
    in_map = in_src = False
    with open(path, encoding='utf-8') as text:
        for line in text:
            if line.startswith('## '):
                in_map = line.strip() == '## Where things are'
                continue
            if not in_map:
                continue
            if line.startswith('- '):
                in_src = line.startswith('- `src/`')
                continue
            if not in_src:
                continue
            if line.startswith('  - '):
                bullets.append(line[4:])
            elif line.startswith('    ') and bullets:
                bullets[-1] += line
    floor_of = {}
    for number, bullet in enumerate(bullets):
        head = ' '.join(bullet.split()).split(' — ')[0]
        for name in re.findall(r'`([A-Za-z0-9_/]+)/`', head):
            floor_of[name] = number
    return floor_of


def floors(edges):
    """Topological order; returns (order, cycle) with cycle a list or None."""
    state, order = {}, []

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for used in sorted(edges.get(node, {})):
            if state.get(used) == 1:
                return stack[stack.index(used):] + [used]
            if used not in state:
                cycle = visit(used, stack)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = 2
        order.append(node)
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node, [])
            if cycle:
                return order, cycle
    return order, None


failed = False
for title, level in (('folders', lambda f: f),):
    edges, unknown = graph(level)
    for line in unknown:
        print('ambiguous include:', line)
        failed = True
    order, cycle = floors(edges)
    if cycle:
        failed = True
        print(f'{title}: include cycle ' + ' -> '.join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f'  {a} -> {b}: ' + ', '.join(edges[a][b][:5]))
    else:
        print(f'{title}, bottom up: ' + ' < '.join(order))

floor_of = readme_floors(readme)
if not floor_of:
    print(f'no map of src/ found in {readme}')
    failed = True
else:
    edges, _ = graph(lambda f: f)
    for folder in sorted(edges):
        if folder not in floor_of:
            print(f'{folder}/ has sources but is not on the README\'s map of src/')
            failed = True
    for folder in sorted(edges):
        for used in sorted(edges[folder]):
            if folder in floor_of and used in floor_of and floor_of[used] >= floor_of[folder]:
                where = 'on the same floor as' if floor_of[used] == floor_of[folder] else 'above'
                print(f'{folder} includes {used}, which the README lists {where} it: '
                      + ', '.join(edges[folder][used][:5]))
                failed = True
sys.exit(1 if failed else 0)
