// lumo-probe writes the graphs and 3-D views a window shows (--svg, --pdf, --png) and types into
// the dialogs it opens (--type), from a shell.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "app/mainUnit.h"
#include "support/proberun.h"
#include "support/testdata.h"
#include "support/workbench.h"

using namespace lumo::test;

namespace test_exportprobe {

struct svgcontent {
  bool wellformed = false;
  QString root;
  int shapes = 0;  // drawn elements: paths, lines, circles, polygons, ...
  QStringList texts;
};

svgcontent readsvg(const QString& path) {
  svgcontent c;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return c;
  QXmlStreamReader xml(&f);
  static const QSet<QString> drawn{"path", "line", "polyline", "polygon", "circle", "ellipse"};
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString name = xml.name().toString();
    if (c.root.isEmpty()) c.root = name;
    if (drawn.contains(name)) ++c.shapes;
    if (name == "text") c.texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
  }
  c.wellformed = !xml.hasError();
  return c;
}

// The share of pixels that are not white, and the number of distinct colours.
std::pair<double, int> inkof(const QImage& image) {
  QSet<QRgb> colours;
  long long inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y) | 0xFF000000u;
      colours.insert(p);
      if (p != 0xFFFFFFFFu) ++inked;
    }
  const double all = double(image.width()) * image.height();
  return {all > 0 ? inked / all : 0, int(colours.size())};
}

// PCA's 3-D scatter, drawn from its camera where nothing renders OpenGL: an SVG with a ball per
// row, the tick marks and the axis titles; a PNG of the view's size, drawn in several colours; a PDF.
// The 2-D graphs of the window are written beside it.
TEST(exportprobe, pca3dview) {
  const QString file = QString(LUMO_TEST_DATA) + "/pca6x4.dat";
  QTemporaryDir svg, png, pdf;
  proberun r = probe({file, "--command", "Multivariate/Ordination/Principal components (PCA)", "--svg", svg.path(),
                      "--png", png.path(), "--pdf", pdf.path()});
  ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  const svgcontent view = readsvg(svg.filePath("Viewport3D1.svg"));
  ASSERT_TRUE(view.wellformed) << QDir(svg.path()).entryList().join(' ').toStdString();
  EXPECT_EQ(view.root, "svg");
  // Six balls and a dozen tick marks at least.
  EXPECT_GE(view.shapes, 18);
  EXPECT_TRUE(view.texts.contains("PC 1") && view.texts.contains("PC 2") && view.texts.contains("PC 3"))
      << view.texts.join('|').toStdString();
  const QImage image(png.filePath("Viewport3D1.png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 200);
  EXPECT_GE(image.height(), 200);
  // Small black balls and thin texts on white: a few thousandths of the picture, smoothed.
  const auto [share, colours] = inkof(image);
  EXPECT_GT(share, 0.002);
  EXPECT_GE(colours, 3);
  QFile p(pdf.filePath("Viewport3D1.pdf"));
  ASSERT_TRUE(p.open(QIODevice::ReadOnly));
  EXPECT_TRUE(p.read(5) == "%PDF-");
  // The 2-D graphs of the other tabs are written too, each a well-formed SVG.
  const QStringList svgs = QDir(svg.path()).entryList({"*.svg"});
  EXPECT_GT(svgs.size(), 1) << svgs.join(' ').toStdString();
  for (const QString& name : svgs) EXPECT_TRUE(readsvg(svg.filePath(name)).wellformed) << name.toStdString();
}

// The pie chart exports as it shows: three pies of four slices each, with the legend's names.
TEST(exportprobe, piechart) {
  const QString file = QString(LUMO_TEST_DATA) + "/remove4x3.dat";
  QTemporaryDir svg, png;
  proberun r = probe({file, "--command", "Plot/Pie chart", "--svg", svg.path(), "--png", png.path()});
  ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  const svgcontent pie = readsvg(svg.filePath("PaintBox1.svg"));
  ASSERT_TRUE(pie.wellformed);
  EXPECT_EQ(pie.root, "svg");
  EXPECT_GE(pie.shapes, 12);
  for (const char* name : {"r1", "r2", "r3", "r4"})
    EXPECT_TRUE(pie.texts.contains(name)) << name << ": " << pie.texts.join('|').toStdString();
  const QImage image(png.filePath("PaintBox1.png"));
  ASSERT_FALSE(image.isNull());
  const auto [share, colours] = inkof(image);
  EXPECT_GT(share, 0.05);
  EXPECT_GE(colours, 5);  // four slice colours and the text
}

// --type answers the prompt named by its caption or its question; what is not typed is cancelled.
TEST(exportprobe, typesintoaprompt) {
  const QString file = QString(LUMO_TEST_DATA) + "/remove4x3.dat";
  for (const QString& type : {QStringLiteral("Fill selected area=7"), QStringLiteral("Value:=7")}) {
    proberun r = probe({file, "--select", "A1:B2", "--type", type, "--command", "Edit/Fill ...", "--sheet"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString sheet = r.out.mid(r.out.indexOf("## sheet\n"));
    EXPECT_TRUE(sheet.contains("r1\t7\t7\t3\r\n")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("r2\t7\t7\t6\r\n")) << sheet.toStdString();
  }
  proberun r = probe({file, "--select", "A1:B2", "--type", "Another caption=7", "--command", "Edit/Fill ...", "--sheet"});
  EXPECT_TRUE(r.out.contains("no --answer left for \"Fill selected area\"")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("r1\t1\t2\t3\r\n"));
  // A --type without a name is refused.
  EXPECT_EQ(probe({file, "--type", "=7", "--command", "Edit/Fill ..."}).status, 2);
}

// The Excel import settings, a dialog of the program's own, take the choices typed into them: with
// every attribute column and row the workbook reads back as it was written; without them the
// dialog is cancelled and the text import takes the file.
TEST(exportprobe, typesintoadialog) {
  QTemporaryDir dir;
  const QString book = dir.filePath("book.xls");
  {
    workbench wb;
    wb.mainform().grid().setcell(4, 3, "1.5");
    wb.mainform().grid().setcell(5, 3, "b");
    wb.messages().queue(savefile{dir.filePath("book"), "Excel (*.xls)"});
    wb.mainform().MenuSaveAsClick();
    ASSERT_TRUE(QFile::exists(book));
  }
  proberun r = probe({book, "--type", "rowcolorRadio=true", "--type", "columntypeRadio=true", "--command",
                      "Edit/Select all", "--sheet"});
  ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  QString sheet = r.out.mid(r.out.indexOf("## sheet\n"));
  EXPECT_TRUE(sheet.contains("\r\n1\tBlack\tDot\t1\t1.5\tb\r\n")) << sheet.toStdString();
  // Nothing typed: the dialog is cancelled, the text import reads the file, and the row is not the
  // one written.
  r = probe({book, "--type", "noSuchBox=1", "--command", "Edit/Select all", "--sheet"});
  EXPECT_FALSE(r.out.contains("\r\n1\tBlack\tDot\t1\t1.5\tb\r\n")) << r.out.toStdString();
}

}  // namespace test_exportprobe
