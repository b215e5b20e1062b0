#!/usr/bin/env python3
"""Rebuilds the manual's index.html lists and its keyword index keywords.html from the pages.

Every page names the menu items it describes in <meta name="menu" content="Menu/Sub/Item"> lines;
the index lists the pages under their menus in the order of the menu table (src/app/menutable.cpp),
and keywords.html lists the titles, menu captions and the terms of the option and output lists of
every page, alphabetically, each linked to its page and section. Run from the repository's root:
    python3 scripts/manualindex.py
"""
import html
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANUAL = os.path.join(ROOT, 'docs', 'manual')
MENUS = ['File', 'Edit', 'Transform', 'Plot', 'Univariate', 'Multivariate', 'Model', 'Diversity', 'Timeseries',
         'Geometry', 'Stratigraphy', 'Script', 'Help']


def menupaths():
    text = open(os.path.join(ROOT, 'src', 'app', 'menutable.cpp'), encoding='utf-8').read()
    rows = re.findall(r'\{"([^"]*)", "([^"]*)", "([^"]*)", "([^"]*)", "[^"]*", "[^"]*", ', text)
    return ['/'.join([x for x in (m, s, s2) if x] + [c]) for m, s, s2, c in rows]


def pages():
    out = {}
    for name in sorted(os.listdir(MANUAL)):
        if not name.endswith('.html') or name in ('index.html', 'keywords.html', 'TEMPLATE.html'):
            continue
        text = open(os.path.join(MANUAL, name), encoding='utf-8').read()
        title = html.unescape(re.search(r'<title>([^<]*)</title>', text).group(1))
        menus = [html.unescape(m) for m in re.findall(r'<meta name="menu" content="([^"]*)">', text)]
        out[name] = (title, menus, text)
    return out


def plain(fragment):
    return re.sub(r'\s+', ' ', html.unescape(re.sub(r'<[^>]+>', '', fragment))).strip()


def indexlists(allpages):
    order = {p: i for i, p in enumerate(menupaths())}
    bymenu = {m: [] for m in MENUS}
    for name, (title, menus, _) in allpages.items():
        if not menus:
            continue
        first = min(menus, key=lambda m: order.get(m, 1 << 30))
        bymenu.setdefault(first.split('/')[0], []).append((order.get(first, 1 << 30), name, title))
    parts = []
    for menu in MENUS:
        entries = sorted(bymenu.get(menu, []))
        if not entries:
            continue
        parts.append('<h2 id="%s">%s</h2>\n<ul class="index">\n' % (menu.lower(), menu))
        parts += ['<li><a href="%s">%s</a></li>\n' % (n, html.escape(t, quote=False)) for _, n, t in entries]
        parts.append('</ul>\n')
    return ''.join(parts)


def keywords(allpages):
    entries = set()
    for name, (title, menus, text) in allpages.items():
        entries.add((title, name, ''))
        for m in menus:
            entries.add((m.split('/')[-1].rstrip(' .'), name, ''))
        for sect in ('options', 'output'):
            m = re.search(r'<h2 id="%s".*?(?=<h2 id=|</body>)' % sect, text, re.S)
            if not m:
                continue
            for dt in re.findall(r'<dt>(.*?)</dt>', m.group(0), re.S):
                term = plain(dt).rstrip(':').strip()
                if 2 <= len(term) <= 60:
                    entries.add((term, name, sect))
    letters = {}
    for term, name, sect in entries:
        key = term.lstrip('"(').upper()[:1]
        letters.setdefault(key if key.isalpha() else '#', []).append((term.lower(), term, name, sect))
    body = []
    for letter in sorted(letters):
        body.append('<h3>%s</h3>\n<ul class="index">\n' % letter)
        for _, term, name, sect in sorted(letters[letter]):
            title = allpages[name][0]
            href = name + ('#' + sect if sect else '')
            label = html.escape(term, quote=False)
            body.append('<li><a href="%s">%s</a>%s</li>\n' % (
                href, label, '' if term == title else ' &middot; ' + html.escape(title, quote=False)))
        body.append('</ul>\n')
    return ''.join(body)


def main():
    allpages = pages()
    path = os.path.join(MANUAL, 'index.html')
    text = open(path, encoding='utf-8').read()
    start = text.index('<h2 id=')
    end = text.index('</body>')
    text = text[:start] + indexlists(allpages) + text[end:]
    open(path, 'w', encoding='utf-8').write(text)
    kw = ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
          '<meta name="viewport" content="width=device-width, initial-scale=1">\n<title>Keyword index</title>\n'
          '<link rel="stylesheet" href="style.css">\n</head>\n<body>\n'
          '<nav class="top"><a href="index.html">Manual index</a> &middot; Keywords</nav>\n<h1>Keyword index</h1>\n'
          '<p>Every page, menu command, option and output of the manual, A to Z. To find a word inside the page in '
          'view, use the help window\'s Find box.</p>\n' + keywords(allpages) + '</body>\n</html>\n')
    open(os.path.join(MANUAL, 'keywords.html'), 'w', encoding='utf-8').write(kw)
    return 0


if __name__ == '__main__':
    sys.exit(main())
