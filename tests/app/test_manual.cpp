// The manual compiled into the program: a page for every page name a window's Help button uses and
// for every menu item, an index linking them all, the same sections on every page, no link or image
// that leads nowhere, every message it quotes as the program words it, and every example table one
// that its window takes at the window's first settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QUrl>
#include <algorithm>
#include <map>
#include <set>

#include "app/helpUnit.h"
#include "app/menutable.h"
#include "graph/grpixel.h"
#include "graph/grsymbols.h"
#include "sheet/gridmodel.h"
#include "support/helpbase.h"
#include "support/proberun.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo;

namespace test_manual {

using lumo::test::helptest;

const QString manual = QStringLiteral(":/manual/");

QString readtext(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The page names of the program's sources: every quoted "name.html", file by file.
std::map<QString, QString> sourcepagenames() {
  const QString src = QDir(QString::fromUtf8(LUMO_TEST_DATA) + "/../../src").absolutePath();
  static const QRegularExpression quoted(QStringLiteral("\"([A-Za-z0-9_.-]+\\.html)\""));
  std::map<QString, QString> names;  // name -> the first file that uses it
  QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    for (const QRegularExpressionMatch& m : quoted.globalMatch(readtext(path)))
      names.emplace(m.captured(1), QDir(src).relativeFilePath(path));
  }
  return names;
}

// The manual's pages, by name.
std::set<QString> manualpages() {
  std::set<QString> pages;
  for (const QString& name : QDir(manual).entryList({"*.html"}, QDir::Files))
    pages.insert(name);
  return pages;
}

std::vector<QString> attributes(const QString& html, const char* name) {
  const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(QLatin1String(name)));
  std::vector<QString> out;
  for (const QRegularExpressionMatch& m : re.globalMatch(html))
    out.push_back(m.captured(1));
  return out;
}

QString sourcedir() { return QDir(QString::fromUtf8(LUMO_TEST_DATA) + "/../../src").absolutePath(); }

// An attribute's text with the few entities the pages use in attributes read; spaces stay as written.
QString entities(QString s) {
  return s.replace("&quot;", "\"")
      .replace("&#39;", "'")
      .replace("&lt;", "<")
      .replace("&gt;", ">")
      .replace("&amp;", "&");
}

// The menu paths a page is the page of: its <meta name="menu" content="..."> lines.
QStringList pagemenus(const QString& html) {
  static const QRegularExpression re(QStringLiteral("<meta name=\"menu\" content=\"([^\"]*)\">"));
  QStringList out;
  for (const QRegularExpressionMatch& m : re.globalMatch(html))
    out << entities(m.captured(1));
  return out;
}

QString plaintext(const QString& html) {
  return QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
}

TEST(manual, everymenuitemreachesapage) {
  std::map<QString, QString> pageof;  // menu path -> page
  for (const QString& page : manualpages())
    for (const QString& path : pagemenus(readtext(manual + page))) {
      EXPECT_TRUE(findmenuitem(path) != nullptr)
          << page.toStdString() << " names no menu item " << path.toStdString();
      pageof.emplace(path, page);
    }
  for (const Tmenuitem& item : menutable())
    EXPECT_TRUE(pageof.count(item.path())) << item.path().toStdString() << " has no page in docs/manual";
}

// The texts of the string literals of the program's sources, C escapes read and markup taken out, one
// to a line: a message a page quotes is a part of one of them.
QString sourceliterals() {
  static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\n]|\\\\.)*)\""));
  static const QRegularExpression markup(QStringLiteral("<[^<>]*>"));
  static const QRegularExpression unicode(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
  // A literal continued on the next line is one text to the compiler, and to a page that quotes it.
  static const QRegularExpression continued(QStringLiteral("\"[ \t]*\n\\s*\""));
  QString out;
  QDirIterator it(sourcedir(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    for (const QRegularExpressionMatch& m : literal.globalMatch(readtext(it.next()).remove(continued))) {
      QString s = m.captured(1);
      for (QRegularExpressionMatch u = unicode.match(s); u.hasMatch(); u = unicode.match(s))
        s.replace(u.capturedStart(), u.capturedLength(), QChar(u.captured(1).toUShort(nullptr, 16)));
      s.replace(QStringLiteral("\\\""), QStringLiteral("\""))
          .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
      s.remove(markup);
      out += s + u'\n';
    }
  return out;
}

// The names of a page's example table: its column names and its row names.
QStringList examplenames(const QString& html);

// What a page quotes in straight double quotes in its text (not inside its markup): captions, items,
// messages; each is worded as in the program's sources, or names a column or row of the page's own
// example (an item of a window's list of columns).
TEST(manual, everyquotedmessageoccursinthesources) {
  const QString literals = sourceliterals();
  ASSERT_TRUE(literals.contains("At least 3 values required for each sample"));
  static const QRegularExpression quoted(QStringLiteral("\"([^\"\n]+)\""));
  for (const QString& page : manualpages()) {
    if (page == "TEMPLATE.html") continue;
    const QString html = readtext(manual + page);
    const QString text = plaintext(html.mid(html.indexOf("<body>")));
    const QStringList names = examplenames(html);
    for (const QRegularExpressionMatch& m : quoted.globalMatch(text)) {
      if (names.contains(m.captured(1))) continue;
      // "…" stands for a part the program fills in (a name, a row); a number or a letter at the end
      // for the one it appends ("Warp 1", "cosx k").
      static const QRegularExpression appended(QStringLiteral("\\s+(\\d+(\\.\\d+)?%?|[a-z])$"));
      const QString q = m.captured(1).trimmed();
      bool found = true;
      for (QString part : q.split(QChar(0x2026), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty() || literals.contains(part)) continue;
        part.remove(appended);
        found = found && !part.isEmpty() && literals.contains(part);
      }
      EXPECT_TRUE(found) << page.toStdString() << " quotes \"" << q.toStdString()
                         << "\", which the program never says";
    }
  }
}

// A page's first example table (<table class="data">) as a user types it into the sheet: the header
// row names the columns (a header cell's data-type="Group" sets the column's type), a first column
// under an empty header cell names the rows. The table's data-answer answers the window's questions in
// order ("|" between them, "yes" or "no" for a question, "cancel" for Cancel; a file of the repository, named
// from its root, answers a file dialog with its full path), data-message is the message
// the page says the example gives, data-select and data-menu choose the cells and the menu item where the
// first ones are not meant. A window that draws nothing until the user acts takes the page's step:
// data-set changes controls ("NAME=VALUE", "|" between them), data-click then presses buttons, by
// objectName, as lumo-probe's --set and --click do; data-steps then takes both in the order written
// (a NAME=VALUE sets, a NAME presses), for a button that makes the controls set after it. data-trees puts
// trees in the tree collection, as the native data file carries them ("( A ( B C ) )", leaves by row name;
// "|" between trees).
struct exampletable {
  QString menu, select = QStringLiteral("all"), message;
  QStringList answers, sets, clicks, steps, trees;
  QStringList types;  // of the data columns
  QString cells;      // names and data, TAB and line end between
  bool rownames = false;
  // Every step in the order it is taken: "NAME=VALUE" sets a control, "NAME" presses a button.
  QStringList orderedsteps() const { return sets + clicks + steps; }
};

// An answer that names a file of the repository from its root (a file the example opens, such as an
// orbital solution) reaches the file dialog as the file's full path; any other answer as it stands.
QString answertext(const QString& answer) {
  const QFileInfo file(QString::fromUtf8(LUMO_TEST_DATA) + "/../../" + answer);
  return answer.contains(u'/') && file.isFile() ? file.absoluteFilePath() : answer;
}

bool readexample(const QString& html, exampletable& ex) {
  static const QRegularExpression table(QStringLiteral("<table class=\"data\"([^>]*)>(.*?)</table>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"),
                                      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression cell(QStringLiteral("<t([hd])([^>]*)>(.*?)</t[hd]>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch t = table.match(html);
  const QStringList menus = pagemenus(html);
  if (!t.hasMatch() || menus.isEmpty()) return false;
  auto attribute = [&](const QString& attrs, const char* name) {
    const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    const QRegularExpressionMatch m = re.match(attrs);
    return m.hasMatch() ? entities(m.captured(1)) : QString();
  };
  const QString attrs = t.captured(1);
  ex.menu = attribute(attrs, "data-menu").isEmpty() ? menus.first() : attribute(attrs, "data-menu");
  if (!attribute(attrs, "data-select").isEmpty()) ex.select = attribute(attrs, "data-select");
  ex.message = attribute(attrs, "data-message");
  if (!attribute(attrs, "data-answer").isEmpty()) ex.answers = attribute(attrs, "data-answer").split(u'|');
  if (!attribute(attrs, "data-set").isEmpty()) ex.sets = attribute(attrs, "data-set").split(u'|');
  if (!attribute(attrs, "data-click").isEmpty()) ex.clicks = attribute(attrs, "data-click").split(u'|');
  if (!attribute(attrs, "data-steps").isEmpty()) ex.steps = attribute(attrs, "data-steps").split(u'|');
  if (!attribute(attrs, "data-trees").isEmpty()) ex.trees = attribute(attrs, "data-trees").split(u'|');
  bool first = true;
  for (const QRegularExpressionMatch& r : row.globalMatch(t.captured(2))) {
    QStringList texts;
    int k = 0;
    for (const QRegularExpressionMatch& c : cell.globalMatch(r.captured(1))) {
      const QString text = plaintext(c.captured(3));
      if (first && k == 0) ex.rownames = c.captured(1) == "h" && text.isEmpty();
      if (first && (k > 0 || !ex.rownames)) ex.types << attribute(c.captured(2), "data-type");
      texts << text;
      ++k;
    }
    ex.cells += texts.join(u'\t') + u'\n';
    first = false;
  }
  return true;
}

QStringList examplenames(const QString& html) {
  exampletable ex;
  if (!readexample(html, ex)) return {};
  const QStringList lines = ex.cells.split(u'\n', Qt::SkipEmptyParts);
  if (lines.isEmpty()) return {};
  QStringList names = lines.first().split(u'\t', Qt::SkipEmptyParts);
  if (ex.rownames)
    for (qsizetype i = 1; i < lines.size(); ++i)
      names << lines[i].section(u'\t', 0, 0);
  return names;
}

// The example as the program's data file: a line of column types, a line of names, then per row its
// colour, symbol, name and cells, each line closed by a TAB and CR LF; then a line for each tree.
QString nativefile(const exampletable& ex) {
  QStringList lines = ex.cells.split(u'\n', Qt::SkipEmptyParts);
  QStringList types;
  for (const QString& t : ex.types)
    types << (t.isEmpty() ? QStringLiteral("-") : t);
  QString out = QStringLiteral(":\t\t\t") + types.join(u'\t') + QStringLiteral("\t\r\n");
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QStringList cells = lines[i].split(u'\t');
    const QString name = ex.rownames ? cells.takeFirst() : QString();
    out += (i == 0 ? QStringLiteral("\t\t") : QStringLiteral("Black\tDot\t")) + name + u'\t' +
           cells.join(u'\t') + QStringLiteral("\t\r\n");
  }
  for (qsizetype k = 0; k < ex.trees.size(); ++k)
    out += QStringLiteral("<tree %1 = %2 >\r\n").arg(k + 1).arg(ex.trees[k]);
  return out;
}

// How the page's text words a step of its example: "press Compute" for a button; the quoted caption
// of a check box or radio button; the quoted item or text chosen in any other control.
QString stepwords(const QWidget* control, const QString& value, bool pressed) {
  QString caption;
  if (const auto* button = qobject_cast<const QAbstractButton*>(control))
    caption = button->text().remove(u'&');
  if (pressed) return QStringLiteral("press ") + caption;
  return u'"' + (caption.isEmpty() ? value : caption) + u'"';
}

// Types the example into the sheet, selects its cells, queues its answers and runs its command to
// the end of its work, taking the steps the table names; with the page given, its text must say each
// step in words. False, with a failure added, when the selection, the command or a step cannot be made.
bool runexample(test::workbench& bench, const exampletable& ex, const QString& page = {}) {
  QString error;
  // Trees reach the collection only with a file: the example is opened as its native data file.
  QTemporaryDir folder;
  if (!ex.trees.isEmpty()) {
    QFile file(folder.filePath("example.dat"));
    if (!file.open(QIODevice::WriteOnly) || file.write(nativefile(ex).toUtf8()) < 0) {
      ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
      return false;
    }
    file.close();
    bench.open(file.fileName());
  } else {
    bench.fill(ex.cells, ex.rownames ? namecol : firstdatacol, namerow);
    for (int j = 0; j < ex.types.size(); ++j)
      if (!ex.types[j].isEmpty()) bench.setcells(firstdatacol + j, typerow, {ex.types[j]});
  }
  if (!bench.select(ex.select, &error)) {
    ADD_FAILURE() << error.toStdString();
    return false;
  }
  for (const QString& a : ex.answers) {
    if (a == "cancel")
      bench.messages().queue(test::cancel{});
    else if (a == "yes" || a == "no")
      bench.messages().queue(a == "yes");
    else
      bench.messages().queue(answertext(a));
  }
  // The page's steps reach the command's own windows only, as the probe's do.
  bench.confine();
  const auto result = bench.command(ex.menu);
  if (result.status != test::workbench::outcome::ran) {
    ADD_FAILURE() << result.error.toStdString();
    return false;
  }
  EXPECT_TRUE(bench.waitidle());
  const QString text = plaintext(page.mid(page.indexOf("<body>")));
  auto said = [&](const QString& name, const QString& value, bool pressed) {
    if (page.isEmpty()) return;
    const QString words = stepwords(bench.control(name), value, pressed);
    EXPECT_TRUE(text.contains(words)) << "the page does not say " << words.toStdString();
  };
  for (const QString& step : ex.orderedsteps()) {
    const qsizetype eq = step.indexOf(u'=');
    if (eq > 0) {
      said(step.left(eq), step.mid(eq + 1), false);
      if (!bench.set(step.left(eq), step.mid(eq + 1), &error)) {
        ADD_FAILURE() << "data-set " << step.toStdString() << ": " << error.toStdString();
        return false;
      }
    } else {
      said(step, {}, true);
      if (!bench.click(step, &error)) {
        ADD_FAILURE() << "data-click " << step.toStdString() << ": " << error.toStdString();
        return false;
      }
    }
    EXPECT_TRUE(bench.waitidle());
  }
  return true;
}

TEST(manual, everyexampletablerunsthroughitswindow) {
  int run = 0;
  for (const QString& page : manualpages()) {
    exampletable ex;
    const QString html = readtext(manual + page);
    if (!readexample(html, ex)) continue;
    SCOPED_TRACE(page.toStdString() + ": " + ex.menu.toStdString());
    EXPECT_FALSE(ex.cells.contains(QChar(0x2212))) << "a minus sign the sheet reads as text";
    test::workbench bench;
    if (!runexample(bench, ex, html)) continue;
    QStringList shown;
    for (const auto& m : bench.messages().messages)
      shown << m.text;
    if (ex.message.isEmpty())
      EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
    else
      EXPECT_TRUE(shown.join(u'\n').contains(ex.message))
          << "expected \"" << ex.message.toStdString() << "\", got " << shown.join(" | ").toStdString();
    // A page that names a note the example gives still expects no error beside it.
    for (const auto& m : bench.messages().messages)
      if (!ex.message.isEmpty() && m.kind == platform::msgkind::error) {
        EXPECT_TRUE(m.text.contains(ex.message))
            << "an error the page does not name: " << m.text.toStdString();
      }
    EXPECT_TRUE(bench.messages().answers.empty()) << "an answer the window did not ask for";
    ++run;
  }
  EXPECT_GT(run, 100);
}

// The tick labels and axis titles of an SVG graph (texts in the axes' attribute order) as boxes
// measured in their own font, with their texts.
struct svgtick {
  QString text;
  QRectF box;
};

std::vector<svgtick> svgticklabels(const QString& svg) {
  static const QRegularExpression text(QStringLiteral(
      "<text x=\"([^\"]*)\" y=\"([^\"]*)\" font-size=\"([^\"]*)\" text-anchor=\"(middle|end)\" "
      "fill=\"black\" font-family=\"([^\"]*)\">([^<]*)</text>"));
  std::vector<svgtick> out;
  for (const QRegularExpressionMatch& m : text.globalMatch(svg)) {
    QFont font(m.captured(5));
    font.setPixelSize(std::max(1, qRound(m.captured(3).toDouble())));
    const QFontMetricsF metrics(font);
    const QString shown = QTextDocumentFragment::fromHtml(m.captured(6)).toPlainText();
    if (shown.trimmed().isEmpty()) continue;
    const double w = metrics.horizontalAdvance(shown), x = m.captured(1).toDouble(),
                 y = m.captured(2).toDouble();
    const double left = m.captured(4) == "middle" ? x - w / 2 : x - w;
    out.push_back({shown, QRectF(left, y - metrics.ascent(), w, metrics.ascent() + metrics.descent())});
  }
  return out;
}

// Runs each page's example in a workbench of its own and hands the page and its command window to
// check, under a trace that names both; pages without an example, or whose run opens no window, are
// passed over.
template <class F>
void foreachexamplewindow(F&& check) {
  for (const QString& page : manualpages()) {
    exampletable ex;
    if (!readexample(readtext(manual + page), ex)) continue;
    SCOPED_TRACE(page.toStdString() + ": " + ex.menu.toStdString());
    test::workbench bench;
    if (!runexample(bench, ex) || !bench.commandwindow()) continue;
    check(page, bench.commandwindow());
  }
}

// Every graph of every example's window, exported as SVG: no two of its tick labels (or a tick
// label and an axis title) overlap, their boxes taken from the font's metrics.
TEST(manual, notwoticklabelsofanexamplegraphoverlap) {
  int graphs = 0;
  foreachexamplewindow([&](const QString&, QWidget* window) {
    QTemporaryDir out;
    // A graph on a tab never shown has nothing drawn to export; the others are checked.
    test::writegraphs(window, out.path());
    for (const QString& name : QDir(out.path()).entryList({"*.svg"}, QDir::Files)) {
      const std::vector<svgtick> ticks = svgticklabels(readtext(out.filePath(name)));
      for (std::size_t i = 0; i < ticks.size(); ++i)
        for (std::size_t j = i + 1; j < ticks.size(); ++j)
          EXPECT_FALSE(ticks[i].box.intersects(ticks[j].box))
              << name.toStdString() << ": \"" << ticks[i].text.toStdString() << "\" and \""
              << ticks[j].text.toStdString() << "\" " << ticks[i].box.x() << "," << ticks[i].box.y() << ","
              << ticks[i].box.width() << " " << ticks[j].box.x() << "," << ticks[j].box.y() << ","
              << ticks[j].box.width();
      ++graphs;
    }
  });
  EXPECT_GT(graphs, 100);
}

// The points of a graph's markers (and of its dot sets) that lie in the viewport, in pixels, each
// with the kind drawn there.
std::vector<std::pair<QPointF, otype>> markerpixels(grcontextP grc) {
  std::vector<std::pair<QPointF, otype>> out;
  auto take = [&](double x, double y, otype kind) {
    double px, py;
    if (pointpixel(grc, x, y, px, py)) out.push_back({QPointF(px, py), kind});
  };
  for (const auto& o : grc->grobjects) {
    if (o->tag < 0 || o->tag > 3) continue;  // layers never drawn
    const otype k = o->otyp;
    if (k == otype::Dotset) {
      for (std::size_t i = 0; i < std::min(o->pointlistx.size(), o->pointlisty.size()); ++i)
        take(o->pointlistx[i], o->pointlisty[i], otype::Dot);
    } else if (ismarker(k)) {
      take(o->x1, o->y1, k);
    }
  }
  return out;
}

// Every graph of every example's window as drawn: no data marker touches the frame, in the windows
// that set limits of their own as well (the relay index on its scale from 0 to 105, the
// semivariogram from the origin, where it draws its empty bins). A marker's half-size, with its
// outline, is at most twice the symbol size and one pixel. A viewport of no width or height draws
// nothing.
TEST(manual, nomarkerofanexamplegraphtouchestheframe) {
  int graphs = 0;
  foreachexamplewindow([&](const QString&, QWidget* window) {
    for (const auto& [name, grc] : test::windowgraphs(window)) {
      if (grc->symbolsize <= 0 || !(grc->xscaleend > grc->xscalestart) ||
          !(grc->yscaleend > grc->yscalestart))
        continue;
      const QRectF frame(plotleft(grc), plottop(grc), grc->width, grc->height);
      const double d = 2 * grc->symbolsize + 1;
      for (const auto& [p, kind] : markerpixels(grc)) {
        const QRectF box(p.x() - d, p.y() - d, 2 * d, 2 * d);
        EXPECT_TRUE(box.left() > frame.left() && box.right() < frame.right() && box.top() > frame.top() &&
                    box.bottom() < frame.bottom())
            << name.toStdString() << ": marker kind " << int(kind) << " at " << p.x() << "," << p.y()
            << " in the frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " (viewport " << grc->xscalestart << ".." << grc->xscaleend << ", "
            << grc->yscalestart << ".." << grc->yscaleend << ")";
      }
      ++graphs;
    }
  });
  EXPECT_GT(graphs, 100);
}

// A page's picture is its example's main graph as the program exports it: scripts/manualpictures.py
// writes the example table beside it and runs it through lumo-probe; running it again gives the
// same file.
TEST(manual, everypictureisthegraphofitsexample) {
  static const QRegularExpression img(
      QStringLiteral("<img src=\"pictures/([^\"]+)\\.svg\"[^>]*data-graph=\"([^\"]+)\""));
  const QString pictures = QString::fromUtf8(LUMO_TEST_DATA) + "/../../docs/manual/pictures/";
  int shown = 0;
  for (const QString& page : manualpages()) {
    const QString html = readtext(manual + page);
    for (const QRegularExpressionMatch& m : img.globalMatch(html)) {
      SCOPED_TRACE(page.toStdString());
      const QString stem = m.captured(1), graph = m.captured(2);
      exampletable ex;
      ASSERT_TRUE(readexample(html, ex));
      // A table with typed columns or trees travels as a native data file, which carries them.
      const bool typed = QFile::exists(pictures + stem + ".dat");
      const QString input = pictures + stem + (typed ? ".dat" : ".txt");
      EXPECT_EQ(readtext(input), typed ? nativefile(ex) : ex.cells)
          << "the picture's input is not the page's example";
      QTemporaryDir out;
      QStringList args{input, "--command", ex.menu, "--svg", out.path()};
      for (const QString& a : ex.answers)
        args << "--answer" << answertext(a);
      for (const QString& step : ex.orderedsteps())
        args << (step.indexOf(u'=') > 0 ? "--set" : "--click") << step;
      const test::proberun run = test::probe(args);
      EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
      const QString drawn = readtext(out.path() + "/" + graph + ".svg");
      EXPECT_FALSE(drawn.isEmpty());
      EXPECT_TRUE(drawn == readtext(manual + "pictures/" + stem + ".svg"))
          << "pictures/" << stem.toStdString()
          << ".svg is not what the program draws: run scripts/manualpictures.py";
      ++shown;
    }
  }
  EXPECT_GT(shown, 0);
}

TEST(manual, everyhelppagenameofthesourceisapageandindexed) {
  const std::map<QString, QString> names = sourcepagenames();
  ASSERT_FALSE(names.empty());
  ASSERT_TRUE(names.count("pca.html"));  // the scan sees the windows' sources
  const std::vector<QString> links = attributes(readtext(manual + "index.html"), "href");
  const std::set<QString> indexed(links.begin(), links.end());
  for (const auto& [name, file] : names) {
    EXPECT_TRUE(QFileInfo(manual + name).isFile())
        << name.toStdString() << " (" << file.toStdString() << ") has no page in docs/manual";
    if (name != "index.html") {
      EXPECT_TRUE(indexed.count(name)) << name.toStdString() << " is not linked from index.html";
    }
  }
}

TEST(manual, everypagehasthesectionsofthepattern) {
  const char* sections[] = {"purpose", "selection", "options", "output", "missing", "limits", "method"};
  const std::set<QString> pages = manualpages();
  ASSERT_TRUE(pages.count("index.html"));
  for (const QString& page : pages) {
    const QString html = readtext(manual + page);
    EXPECT_TRUE(html.contains("<link rel=\"stylesheet\" href=\"style.css\">")) << page.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression("<title>[^<]+</title>"))) << page.toStdString();
    if (page == "index.html" || page == "keywords.html") continue;
    // The breadcrumb names the menu the page's command is in.
    const QStringList menus = pagemenus(html);
    if (!menus.isEmpty()) {
      static const QRegularExpression nav(QStringLiteral("<nav class=\"top\">(.*?)</nav>"));
      EXPECT_TRUE(nav.match(html).captured(1).contains(menus.first().section(u'/', 0, 0)))
          << page.toStdString() << ": the breadcrumb does not name the menu";
    }
    int last = -1;
    for (const char* id : sections) {
      const int at = html.indexOf(QStringLiteral("<h2 id=\"%1\"").arg(QLatin1String(id)));
      EXPECT_GT(at, last) << page.toStdString() << ": section " << id << " missing or out of order";
      last = std::max(last, at);
    }
    // The method names its published sources: author and year.
    const int method = html.indexOf("<h2 id=\"method\"");
    EXPECT_TRUE(html.mid(method).contains(QRegularExpression("\\((1[6-9]|20)\\d\\d[a-z]?\\)")))
        << page.toStdString() << ": no reference with its year";
  }
}

// The keyword index, the manual's search, reaches every page.
TEST(manual, keywordindexreacheseverypage) {
  const std::vector<QString> links = attributes(readtext(manual + "keywords.html"), "href");
  std::set<QString> reached;
  for (const QString& l : links)
    reached.insert(QUrl(l).path());
  for (const QString& page : manualpages()) {
    if (page == "index.html" || page == "keywords.html" || page == "TEMPLATE.html") continue;
    EXPECT_TRUE(reached.count(page)) << page.toStdString() << " is not in keywords.html";
  }
}

TEST(manual, everylinkandimageinsidethemanualresolves) {
  for (const QString& page : manualpages()) {
    const QString html = readtext(manual + page);
    std::vector<QString> targets = attributes(html, "href");
    for (const QString& s : attributes(html, "src"))
      targets.push_back(s);
    for (const QString& target : targets) {
      const QUrl url(target);
      if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto") continue;
      EXPECT_TRUE(url.scheme().isEmpty()) << page.toStdString() << ": " << target.toStdString();
      const QString file = url.path().isEmpty() ? page : QDir::cleanPath(url.path());
      EXPECT_TRUE(QFileInfo(manual + file).isFile())
          << page.toStdString() << " links to " << target.toStdString();
      if (url.hasFragment()) {
        EXPECT_TRUE(readtext(manual + file).contains(QStringLiteral("id=\"%1\"").arg(url.fragment())))
            << page.toStdString() << " links to " << target.toStdString();
      }
    }
  }
}

// With no setting the Help buttons open the installed manual; no network is needed to find the page.
TEST_F(helptest, helpopenstheinstalledpage) {
  QSettings().remove("help/base");
  test::workbench bench;
  QWidget owner;
  for (const QString page : {"pca.html", "anova.html", "index.html"}) {
    ThelpForm* help = openhelp(&owner, page);
    EXPECT_EQ(help->address(), "qrc:/manual/" + page);
    EXPECT_TRUE(help->message().isEmpty()) << page.toStdString();
    const QUrl url(help->address());
    EXPECT_TRUE(QFileInfo(":" + url.path()).isFile()) << page.toStdString();
    EXPECT_TRUE(QFileInfo(QString::fromUtf8(LUMO_TEST_DATA) + "/../../docs/manual/" + page).isFile());
  }
}

// A page that is not there shows the window's own message with the address tried.
// The small dialogs without a bottom panel have a Help button of their own, and it opens their page.
TEST_F(helptest, smalldialogsopentheirpage) {
  const struct {
    const char *menu, *page;
  } cases[] = {
      {"Edit/Remove uninformative rows/columns ...", "removenodata.html"},
      {"Edit/Row colors/symbols ...", "rowcolsym.html"},
      {"Edit/Counter ...", "counter.html"},
      {"Transform/Landmarks/Procrustes (2D+3D)", "procrustes.html"},
      {"Transform/Landmarks/Transform (2D)", "landtrans.html"},
      {"Stratigraphy/Stratigraphic chart", "stratchart.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    test::workbench bench;
    bench.fill("1\t2\t3\t4\n5\t6\t7\t9\n2\t4\t1\t3\n");
    ASSERT_TRUE(bench.select("A1:D3"));
    ASSERT_EQ(bench.command(c.menu).status, test::workbench::outcome::ran);
    QWidget* w = bench.commandwindow();
    ASSERT_TRUE(w);
    QString error;
    ASSERT_TRUE(bench.click("helpButton", &error)) << error.toStdString();
    const QList<ThelpForm*> help = w->findChildren<ThelpForm*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0]->address(), QStringLiteral("http://help.test/") + c.page);
    EXPECT_TRUE(QFileInfo(manual + c.page).isFile());
  }
}

TEST_F(helptest, missingpageshowsitsaddress) {
  test::workbench bench;
  QWidget owner;
  const struct {
    QString base, page, address;
  } cases[] = {
      {"", "nosuchpage.html", "qrc:/manual/nosuchpage.html"},
      {"/nonexistent/manual", "pca.html", "file:///nonexistent/manual/pca.html"},
      {"file:///nonexistent/manual/", "pca.html", "file:///nonexistent/manual/pca.html"},
  };
  for (const auto& c : cases) {
    QSettings().setValue("help/base", c.base);
    ThelpForm* help = openhelp(&owner, c.page);
    EXPECT_EQ(help->address(), c.address);
    EXPECT_TRUE(help->message().contains(c.address)) << help->message().toStdString();
    EXPECT_TRUE(help->messageLabel->isVisible());
    EXPECT_TRUE(help->messageLabel->text().contains(c.address));
  }
  // A folder given as a file address holding the page is shown as it is.
  QSettings().setValue(
      "help/base", QUrl::fromLocalFile(QString::fromUtf8(LUMO_TEST_DATA) + "/../../docs/manual").toString());
  ThelpForm* help = openhelp(&owner, "pca.html");
  EXPECT_TRUE(help->address().startsWith("file:///"));
  EXPECT_TRUE(help->message().isEmpty());
}

// Back, Forward and Index walk the window's pages as a browser's buttons do; a new page drops the
// pages ahead of the current one.
TEST_F(helptest, backforwardandindex) {
  QSettings().remove("help/base");
  test::workbench bench;
  QWidget owner;
  ThelpForm* help = openhelp(&owner, "pca.html");
  EXPECT_FALSE(help->backButton->isEnabled());
  EXPECT_FALSE(help->forwardButton->isEnabled());
  help->indexButton->click();
  EXPECT_EQ(help->address(), "qrc:/manual/index.html");
  EXPECT_TRUE(help->backButton->isEnabled());
  help->backButton->click();
  EXPECT_EQ(help->address(), "qrc:/manual/pca.html");
  EXPECT_FALSE(help->backButton->isEnabled());
  EXPECT_TRUE(help->forwardButton->isEnabled());
  help->forwardButton->click();
  EXPECT_EQ(help->address(), "qrc:/manual/index.html");
  help->backButton->click();
  help->go("qrc:/manual/anova.html");
  EXPECT_EQ(help->history(), QStringList({"qrc:/manual/pca.html", "qrc:/manual/anova.html"}));
  EXPECT_FALSE(help->forwardButton->isEnabled());
  // A page that is not there keeps its place in the history, with the window's message.
  help->go("qrc:/manual/nosuchpage.html");
  EXPECT_FALSE(help->message().isEmpty());
  help->backButton->click();
  EXPECT_EQ(help->address(), "qrc:/manual/anova.html");
  EXPECT_TRUE(help->message().isEmpty());
}

// The engine's sandbox ends the program when it cannot start: it is turned off as root and without user
// namespaces, unless the user has done so already.
TEST(webengine, sandboxoffwhereitcannotstart) {
  const struct {
    bool root, namespaces, off, expected;
  } cases[] = {
      {false, true, false, false}, {true, true, false, true}, {false, false, false, true},
      {true, false, false, true},  {true, true, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(webenginenosandbox({c.root, c.namespaces, c.off}), c.expected)
        << c.root << c.namespaces << c.off;

  const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  preparewebengine({false, true, false});
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
  preparewebengine({true, true, false});
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
  EXPECT_TRUE(currentwebenginehost().sandboxoff);
  if (saved.isNull())
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  else
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
}

}  // namespace test_manual
