#!/usr/bin/env python3
"""The layer check itself: each case is a small src/ tree with its README map,
or the real tree with one include added; the check must pass or fail as the
case says and name the offending folders."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'check_layers.py')
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))

MAP = """# project

## Where things are

- `src/` — one folder per library, bottom floor first:
  - `platform/` — desktop facilities.
  - `records/` — the database (models).
  - `widgets/` — shared widgets.
  - `records/ui/`,
    `report/ui/` — pages (a floor's names may run over two lines).
- `tests/` — the tests.
"""

BASE = {
    'platform/Codec.h': '#pragma once\n',
    'records/Store.h': '#pragma once\n#include "Codec.h"\n',
    'widgets/Canvas.h': '#pragma once\n#include "Codec.h"\n',
    'records/ui/RecordPage.h': '#pragma once\n#include "Store.h"\n#include "Canvas.h"\n',
    'report/ui/ReportPage.h': '#pragma once\n#include "Canvas.h"\n',
}

# name, files added or replaced, README text, expected exit code, words the
# output must hold (a leading ! : must not hold)
CASES = [
    ('clean tree', {}, MAP, 0, ['platform < ']),
    # A model including a page header that includes nothing of the model:
    # no cycle, only the wrong direction.
    ('model includes a ui header, downward only',
     {'records/Store.cpp': '#include "Store.h"\n#include "ReportPage.h"\n'}, MAP, 1,
     ['records includes report/ui', 'above', '!cycle']),
    ('model includes a widgets header, downward only',
     {'records/Store.cpp': '#include "Canvas.h"\n'}, MAP, 1, ['records includes widgets', 'above', '!cycle']),
    ('pages of one floor include each other',
     {'report/ui/ReportPage.cpp': '#include "RecordPage.h"\n'}, MAP, 1,
     ['report/ui includes records/ui', 'same floor', '!cycle']),
    ('a folder the map does not list',
     {'stats/Counts.h': '#pragma once\n#include "Store.h"\n'}, MAP, 1, ['stats/', 'not on the README']),
    ('a cycle',
     {'platform/Codec.cpp': '#include "Store.h"\n'}, MAP, 1, ['include cycle', 'platform includes records']),
    ('no map in the README', {}, '# project\n', 1, ['no map']),
]


def run(src, readme):
    done = subprocess.run([sys.executable, CHECK, src, readme], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, files, readme_text, code, words in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                src = os.path.join(tmp, 'src')
                for path, text in {**BASE, **files}.items():
                    os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
                    with open(os.path.join(src, path), 'w', encoding='utf-8') as f:
                        f.write(text)
                readme = os.path.join(tmp, 'README.md')
                with open(readme, 'w', encoding='utf-8') as f:
                    f.write(readme_text)
                rc, out = run(src, readme)
                self.assertEqual(rc, code, out)
                for word in words:
                    if word.startswith('!'):
                        self.assertNotIn(word[1:], out)
                    else:
                        self.assertIn(word, out)

    def test_real_tree(self):
        """The project's own tree passes, and fails once a model folder
        includes a widgets header."""
        readme = os.path.join(ROOT, 'README.md')
        rc, out = run(os.path.join(ROOT, 'src'), readme)
        self.assertEqual(rc, 0, out)
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, 'src')
            shutil.copytree(os.path.join(ROOT, 'src'), src,
                            ignore=lambda d, names: [n for n in names
                                                     if os.path.isfile(os.path.join(d, n))
                                                     and not n.endswith(('.h', '.cpp'))])
            with open(os.path.join(src, 'records', 'AddedInclude.cpp'), 'w', encoding='utf-8') as f:
                f.write('#include "Controls.h"\n')
            rc, out = run(src, readme)
            self.assertEqual(rc, 1, out)
            self.assertIn('records includes widgets', out)


if __name__ == '__main__':
    unittest.main()
