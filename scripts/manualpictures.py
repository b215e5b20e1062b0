#!/usr/bin/env python3
"""Makes the pictures of the manual: the main graph of a page's example, as the program exports it.

For each page below, the page's first example table (<table class="data">) is written as a TAB-
separated text file docs/manual/pictures/PAGE.txt (names in the first row and column), or as a native
data file PAGE.dat when a column of the table has a type (data-type="Group") or the table puts trees
in the tree collection (data-trees), which a text file cannot carry, run through
the page's window with lumo-probe at the window's first settings (answering the questions the table's
data-answer gives, a file of the repository named from its root; then setting the controls its data-set names and pressing the buttons its
data-click names, then the steps of data-steps in their order, for a window that draws nothing until
the user asks), and the graph named below is kept as docs/manual/pictures/PAGE.svg. The page shows
it after the table with <img ... data-graph="NAME">, by which tests/app/test_manual.cpp runs it again
and checks that the picture is what the program draws. Every page's example also gets the first table
or report its window shows for it, when two runs show the same. Build first (make build), then run from the
repository's root:
    python3 scripts/manualpictures.py [PAGE.html ...]
With page names, only those pages' pictures and results are made again.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANUAL = os.path.join(ROOT, 'docs', 'manual')
PROBE = os.path.join(ROOT, 'build', 'lumo-probe')
# page: the objectName of its main graph
PICTURES = {
    'survival.html': 'PaintBox1', 'glm-model.html': 'PaintBox1', 'pca.html': 'PaintBox1', 'pco.html': 'PaintBox1',
    'dca.html': 'PaintBox1', 'correspondance.html': 'PaintBox1', 'graph.html': 'PaintBox1',
    'graphxy.html': 'PaintBox1', 'boxplot.html': 'PaintBox1', 'normprob.html': 'PaintBox1',
    'percentiles.html': 'PaintBox1', 'piechart.html': 'PaintBox1', 'stackedchart.html': 'PaintBox1',
    'ternary.html': 'PaintBox1', 'matrixplot.html': 'PaintBox1', 'bubbleplot.html': 'PaintBox1',
    'polarplot.html': 'PaintBox1', 'mosaic.html': 'PaintBox1', 'linearmod-bi.html': 'PaintBox1',
    'ploynomial.html': 'PaintBox1', 'autocorr.html': 'PaintBox1', 'periodogram.html': 'PaintBox1',
    'arma.html': 'PaintBox1', 'stft.html': 'PaintBox1', 'wavelet.html': 'PaintBox1', 'rarefaction.html': 'PaintBox1',
    'histogram.html': 'PaintBox1', 'clustering.html': 'PaintBox1', 'crosscorr.html': 'PaintBox1',
    'abundance-models.html': 'PaintBox1', 'ancova.html': 'PaintBox1', 'anova.html': 'PaintBox1',
    'autoassoc.html': 'PaintBox1', 'cabfac.html': 'PaintBox1', 'cca.html': 'PaintBox1',
    'circ-onesample.html': 'PaintBox1', 'combineerrors.html': 'PaintBox1', 'diversity.html': 'PaintBox1',
    'diversityprofiles.html': 'PaintBox1', 'efacoeff.html': 'PaintBox1', 'efapca.html': 'PaintBox1',
    'eigenshapes.html': 'PaintBox1', 'firfilter.html': 'PaintBox1', 'gausspack.html': 'PaintBox1',
    'gridding.html': 'PaintBox1', 'hangle.html': 'PaintBox1',
    'kmedoids.html': 'PaintBox1', 'land3dcac.html': 'PaintBox1', 'landlinreg.html': 'PaintBox1',
    'landlinreg3d.html': 'PaintBox1', 'landspline.html': 'PaintBox1', 'loess.html': 'PaintBox1',
    'logspiral.html': 'PaintBox1', 'mantelcorr.html': 'PaintBox1', 'minspan.html': 'PaintBox1',
    'modern-analog.html': 'PaintBox1', 'multAllometry.html': 'PaintBox1',
    'multitaper.html': 'PaintBox1', 'neighbour.html': 'PaintBox1', 'nonlinearfit.html': 'PaintBox1',
    'pls.html': 'PaintBox1', 'radar.html': 'PaintBox1', 'radiocarbon.html': 'PaintBox1',
    'rangefree.html': 'PaintBox1', 'rda.html': 'PaintBox1', 'ripley.html': 'PaintBox1',
    'samprarefact.html': 'PaintBox1', 'she.html': 'PaintBox1', 'smooth.html': 'PaintBox1',
    'anosim.html': 'PaintBox1', 'discriminant.html': 'PaintBox1', 'land2dcac.html': 'PaintBox1',
    'landpca.html': 'PaintBox1', 'network.html': 'PaintBox1', 'permdisp.html': 'PaintBox1',
    'twowayanova.html': 'PaintBox1', 'smoothspline.html': 'PaintBox1', 'graphxyerror.html': 'PaintBox1',
    'walsh.html': 'PaintBox1', 'neighborjoin.html': 'PaintBox1', 'multipleprop.html': 'PaintBox1',
    'linearmod-1indep.html': 'PaintBox1', 'indval.html': 'PaintBox1', 'twowayrepmeas.html': 'PaintBox1', 'spherical.html': 'PaintBox1', 'sinusoidal.html': 'PaintBox1',
    'vectorplot.html': 'PaintBox1', 'venn.html': 'PaintBox1', 'wa.html': 'PaintBox1', 'wapls.html': 'PaintBox1',
    'dbscan.html': 'PaintBox1', 'kerneldens2d.html': 'PaintBox1', 'parsimony.html': 'PaintBox1',
    'wavelet-unequal.html': 'PaintBox1',
    'isomap.html': 'PaintBox1', 'umap.html': 'PaintBox1', 'efacac.html': 'PaintBox1', 'nmds.html': 'PaintBox1',
    'kmeans.html': 'PaintBox1', 'redfit.html': 'PaintBox1',
    'pointperiods.html': 'PaintBox1', 'unitary.html': 'PaintBox1', 'treecoll.html': 'PaintBox1',
    'PGLS.html': 'PaintBox1', 'rasc.html': 'PaintBox3',
    'stratchart.html': 'PaintBox1',
}


def cells(fragment):
    return [html.unescape(re.sub(r'<[^>]+>', '', c)).strip()
            for c in re.findall(r'<t[hd][^>]*>(.*?)</t[hd]>', fragment, re.S)]


def columntypes(fragment):
    """The data-type of each data column of the table's first row, and whether its first column names the rows."""
    first = re.search(r'<tr>(.*?)</tr>', fragment, re.S).group(1)
    heads = re.findall(r'<t([hd])([^>]*)>(.*?)</t[hd]>', first, re.S)
    rownames = bool(heads) and heads[0][0] == 'h' and not re.sub(r'<[^>]+>', '', heads[0][2]).strip()
    types = []
    for k, (_, attrs, _) in enumerate(heads):
        if k == 0 and rownames:
            continue
        t = re.search(r'data-type="([^"]*)"', attrs)
        types.append(html.unescape(t.group(1)) if t else '')
    return types, rownames


def nativefile(rows, types, rownames, trees=()):
    """The example as the program's own data file: the types line, the names line, then one line a row
    (colour, symbol, name, cells), then the trees of the collection, one line each."""
    lines = [':\t\t\t' + '\t'.join(t or '-' for t in types) + '\t',
             '\t\t\t' + '\t'.join(rows[0][1:] if rownames else rows[0]) + '\t']
    for r in rows[1:]:
        lines.append('Black\tDot\t' + (r[0] if rownames else '') + '\t' + '\t'.join(r[1:] if rownames else r) + '\t')
    lines += ['<tree %d = %s >' % (k + 1, t) for k, t in enumerate(trees)]
    return '\r\n'.join(lines) + '\r\n'


def exampletrees(fragment):
    """The trees a table's data-trees puts in the collection ("|" between them), as the native file
    writes a tree: "( A ( B C ) )", leaves by row name."""
    found = re.findall(r'\bdata-trees="([^"]*)"', fragment)
    return html.unescape(found[0]).split('|') if found else []


def writeinput(path_stem, found):
    """Writes the example beside the pictures (or at path_stem) as text, or as a native file when it has
    typed columns or trees; returns the file's name."""
    types, rownames = columntypes(found[0].group(2))
    trees = exampletrees(found[0].group(1))
    if any(types) or trees:
        name = path_stem + '.dat'
        with open(name, 'w', encoding='utf-8', newline='') as f:
            f.write(nativefile(found[1], types, rownames, trees))
    else:
        name = path_stem + '.txt'
        with open(name, 'w', encoding='utf-8', newline='\n') as f:
            for r in found[1]:
                f.write('\t'.join(r) + '\n')
    return name


def example(text):
    """The page's first example table: its match, its rows of cells, and the probe's arguments for the
    steps it names: the answers of data-answer, the controls of data-set, the buttons of data-click."""
    m = re.search(r'<table class="data"([^>]*)>(.*?)</table>', text, re.S)
    if not m:
        return None
    rows = [cells(r) for r in re.findall(r'<tr>(.*?)</tr>', m.group(2), re.S)]
    steps = []
    for attribute, option in (('data-answer', '--answer'), ('data-set', '--set'), ('data-click', '--click'),
                              ('data-steps', None)):
        found = re.findall(r'\b%s="([^"]*)"' % attribute, m.group(1))
        if found:
            for value in html.unescape(found[0]).split('|'):
                # data-steps sets (NAME=VALUE) and presses (NAME) in the order written, as the probe takes them
                steps += [option or ('--set' if value.find('=') > 0 else '--click'), value]
    return m, rows, steps


def sections(output):
    """The probe's output as (heading, lines) sections: '## grid NAME', '## report NAME', ..."""
    out, head, lines = [], None, []
    for line in output.splitlines():
        if line.startswith('## '):
            if head:
                out.append((head, lines))
            head, lines = line[3:], []
        elif head:
            lines.append(line.rstrip())
    if head:
        out.append((head, lines))
    return out


def results(env, only=()):
    """Puts under every page's example (or under those of the pages named in only) the first grid or report the window shows for it, as the probe prints
    it, when two runs print the same (results of random draws are left out)."""
    for page in sorted(os.listdir(MANUAL)):
        if not page.endswith('.html') or page in ('index.html', 'keywords.html', 'TEMPLATE.html'):
            continue
        if only and page not in only:
            continue
        path = os.path.join(MANUAL, page)
        text = open(path, encoding='utf-8').read()
        menus = re.findall(r'<meta name="menu" content="([^"]*)">', text)
        found = example(text)
        # Only the blocks this script writes are replaced; a page that shows its example's result in words of
        # its own (another tab, after a button) keeps it and gets none.
        text = re.sub(r'\n?<p class="resulthead">What the example gives \((?:grid|report|table|label)[^)<]*, as Copy puts it on the '
                      r'clipboard[^)<]*\):</p>\n<pre class="result">.*?</pre>', '', text, flags=re.S)
        if '<p class="resulthead">' in text:
            open(path, 'w', encoding='utf-8').write(text)
            continue
        if not menus or not found or 'data-message=' in found[0].group(0) or 'data-select=' in found[0].group(0):
            open(path, 'w', encoding='utf-8').write(text)
            continue
        folder = tempfile.mkdtemp()
        name = writeinput(os.path.join(folder, 'example'), found)
        args = [PROBE, name, '--command', html.unescape(menus[0])] + found[2]
        runs = [subprocess.run(args, env=env, capture_output=True, text=True, cwd=ROOT) for _ in range(2)]
        shutil.rmtree(folder)
        shown = None
        if all(r.returncode == 0 for r in runs):
            a, b = sections(runs[0].stdout), sections(runs[1].stdout)
            for (ha, la), (hb, lb) in zip(a, b):
                body = [l for l in la if l.strip()]
                if ha == hb and la == lb and (ha.startswith('grid') or ha.startswith('report')) and body:
                    shown = (ha, body[:16], len(body) > 16)
                    break
        if shown:
            m = example(text)[0]
            end = m.end()
            pic = re.match(r'\n<p class="picture">.*?</p>', text[end:])
            if pic:
                end += pic.end()
            block = ('\n<p class="resulthead">What the example gives (%s, as Copy puts it on the clipboard%s):</p>\n'
                     '<pre class="result">%s</pre>' % (html.escape(shown[0].split(' ', 1)[0]), ', first lines' if shown[2] else '',
                                                    html.escape('\n'.join(shown[1]), quote=False)))
            text = text[:end] + block + text[end:]
        open(path, 'w', encoding='utf-8').write(text)


def main(only):
    unknown = [page for page in only if not os.path.isfile(os.path.join(MANUAL, page))]
    if unknown:
        print('no such page: %s' % ', '.join(unknown), file=sys.stderr)
        return 2
    if not os.access(PROBE, os.X_OK):
        print('build lumo-probe first (make build)', file=sys.stderr)
        return 2
    os.makedirs(os.path.join(MANUAL, 'pictures'), exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    failed = 0
    for page, graph in sorted(PICTURES.items()):
        if only and page not in only:
            continue
        path = os.path.join(MANUAL, page)
        text = open(path, encoding='utf-8').read()
        menu = html.unescape(re.search(r'<meta name="menu" content="([^"]*)">', text).group(1))
        found = example(text)
        stem = page[:-len('.html')]
        for old in ('.txt', '.dat'):
            if os.path.exists(os.path.join(MANUAL, 'pictures', stem + old)):
                os.unlink(os.path.join(MANUAL, 'pictures', stem + old))
        txt = writeinput(os.path.join(MANUAL, 'pictures', stem), found)
        out = tempfile.mkdtemp()
        args = [PROBE, txt, '--command', menu, '--svg', out] + found[2]
        run = subprocess.run(args, env=env, capture_output=True, text=True, cwd=ROOT)
        svg = os.path.join(out, graph + '.svg')
        if run.returncode != 0 or not os.path.isfile(svg):
            print('%s: %s did not draw %s\n%s' % (page, menu, graph, run.stdout[-500:]), file=sys.stderr)
            failed += 1
            shutil.rmtree(out)
            continue
        shutil.copyfile(svg, os.path.join(MANUAL, 'pictures', stem + '.svg'))
        shutil.rmtree(out)
        img = ('<p class="picture"><img src="pictures/%s.svg" alt="The main graph of the example, as the program '
               'draws it" data-graph="%s"></p>' % (stem, graph))
        text = re.sub(r'\n?<p class="picture">.*?</p>', '', text)
        m = example(text)[0]
        text = text[:m.end()] + '\n' + img + text[m.end():]
        open(path, 'w', encoding='utf-8').write(text)
    results(env, only)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
