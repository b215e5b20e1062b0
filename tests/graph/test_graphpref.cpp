#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cmath>

#include "graph/graphbox.h"
#include "graph/graphprefUnit.h"
#include "graph/grareas.h"
#include "graph/grellipse.h"
#include "graph/grexport.h"
#include "graph/grrender.h"
#include "graph/grscale.h"
#include "graph/grsymbols.h"
#include "numlib/numtext.h"
#include "renderfixture.h"
#include "support/messagecapture.h"

namespace lumo {
namespace test_graphpref {

// A command window of 520 x 440 px graph with its preferences window, and a count of the renders:
// while counting, every render also writes an SVG document into a scratch file.
struct prefgraph {
  QWidget owner;
  Tgraphbox* box;
  grcontextP grc;
  TgraphprefForm* pref;
  QTemporaryDir dir;

  prefgraph(int w = 520, int h = 440) {
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    box = new Tgraphbox(&owner, &owner);
    layout->addWidget(box);
    grc = box->graph();
    pref = qobject_cast<TgraphprefForm*>(grc->prefForm.data());
    box->resize(w, h);
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    grc->bitmap = bitmap;
    viewport(0, 10, 0, 10);
  }
  ~prefgraph() { stopcounting(); }

  void viewport(double x0, double x1, double y0, double y1) {
    grc->xscalestart = x0;
    grc->xscaleend = x1;
    grc->yscalestart = y0;
    grc->yscaleend = y1;
    setscale(grc);
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  void startcounting() {
    grc->svgfile.setFileName(path("renders.svg"));
    ASSERT_TRUE(grc->svgfile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    grc->svg = true;
  }
  int renders() {
    grc->svgfile.flush();
    QFile in(path("renders.svg"));
    in.open(QIODevice::ReadOnly);
    return static_cast<int>(in.readAll().count("<svg "));
  }
  void stopcounting() {
    grc->svg = false;
    grc->svgfile.close();
  }
  double edit(QLineEdit* e) const {
    double v = NAN;
    EXPECT_TRUE(strictstrtofloat(e->text().toStdString(), decimalseparator(), v)) << e->text().toStdString();
    return v;
  }
};

QByteArray filebytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

class separator {
public:
  explicit separator(char c) : previous_(decimalseparator()) { setdecimalseparator(c); }
  ~separator() { setdecimalseparator(previous_); }

private:
  char previous_;
};

TEST(graphpref, zoompanandequalaxes) {
  const separator dot('.');
  struct zoomcase {
    const char* name;
    void (TgraphprefForm::*click)();
    double x0, x1, y0, y1;
    int renders;
  };
  const zoomcase cases[] = {
      {"zoom in", &TgraphprefForm::zoominButtonClick, 1, 9, 1, 9, 4},
      {"zoom out", &TgraphprefForm::zoomoutButtonClick, -1.25, 11.25, -1.25, 11.25, 4},
      {"pan right", &TgraphprefForm::rightpanButtonClick, 1, 11, 0, 10, 2},
      {"pan left", &TgraphprefForm::leftpanButtonClick, -1, 9, 0, 10, 2},
      {"pan up", &TgraphprefForm::uppanButtonClick, 0, 10, 1, 11, 2},
      {"pan down", &TgraphprefForm::downpanButtonClick, 0, 10, -1, 9, 2},
      // Plot area 400 x 300: one unit as long on both axes widens x to 40/3 units about 5.
      {"equal axes", &TgraphprefForm::equalButtonClick, 5 - 20.0 / 3, 5 + 20.0 / 3, 0, 10, 1},
  };
  for (const zoomcase& c : cases) {
    prefgraph g;
    g.startcounting();
    (g.pref->*c.click)();
    EXPECT_NEAR(g.grc->xscalestart, c.x0, 1e-12) << c.name;
    EXPECT_NEAR(g.grc->xscaleend, c.x1, 1e-12) << c.name;
    EXPECT_NEAR(g.grc->yscalestart, c.y0, 1e-12) << c.name;
    EXPECT_NEAR(g.grc->yscaleend, c.y1, 1e-12) << c.name;
    EXPECT_EQ(g.renders(), c.renders) << c.name;
    EXPECT_NEAR(g.edit(g.pref->xstartEdit), c.x0, 1e-12) << c.name;
    EXPECT_NEAR(g.edit(g.pref->xendEdit), c.x1, 1e-12) << c.name;
    EXPECT_NEAR(g.edit(g.pref->ystartEdit), c.y0, 1e-12) << c.name;
    EXPECT_NEAR(g.edit(g.pref->yendEdit), c.y1, 1e-12) << c.name;
  }
  {
    prefgraph g;
    EXPECT_NEAR(g.grc->xscalestart, 0, 0);
    g.pref->equalButtonClick();
    EXPECT_NEAR(g.grc->xscalestart, -1.6667, 1e-4);
    EXPECT_NEAR(g.grc->xscaleend, 11.6667, 1e-4);
  }
  // A wide viewport in the same box keeps x and stretches y to 20 / (4/3) units.
  {
    prefgraph g;
    g.viewport(0, 20, 0, 10);
    g.pref->equalButtonClick();
    EXPECT_EQ(g.grc->xscalestart, 0);
    EXPECT_EQ(g.grc->xscaleend, 20);
    EXPECT_NEAR(g.grc->yscalestart, 5 - 7.5, 1e-12);
    EXPECT_NEAR(g.grc->yscaleend, 5 + 7.5, 1e-12);
  }
  // A paint box without a plot area changes nothing.
  for (QSize size : {QSize(120, 440), QSize(520, 140)}) {
    prefgraph g;
    g.box->resize(size);
    g.viewport(0, 10, 0, 10);
    g.startcounting();
    g.pref->equalButtonClick();
    EXPECT_EQ(g.grc->xscalestart, 0);
    EXPECT_EQ(g.grc->xscaleend, 10);
    EXPECT_EQ(g.grc->yscaleend, 10);
    EXPECT_EQ(g.renders(), 0);
  }
}

TEST(graphpref, commitruleofthenumericedits) {
  const separator dot('.');
  prefgraph g;
  g.startcounting();
  g.pref->init();
  EXPECT_EQ(g.renders(), 0) << "init renders nothing";
  for (const char* text : {"0.", ".5", "abc", "", "-", "1e"}) {
    g.pref->xendEdit->setText(QString::fromLatin1(text));
    EXPECT_EQ(g.grc->xscaleend, 10) << text;
  }
  EXPECT_EQ(g.renders(), 0);
  g.pref->xendEdit->setText("5");
  EXPECT_EQ(g.grc->xscaleend, 5);
  EXPECT_EQ(g.grc->scalex, 400.0 / 5);
  EXPECT_EQ(g.renders(), 1);

  // A value being typed is not rewritten under the cursor: "0.0" on the way to 0.05.
  g.pref->xstartEdit->setText("0.0");
  EXPECT_EQ(g.pref->xstartEdit->text(), "0.0");
  g.pref->xstartEdit->setText("0.05");
  EXPECT_EQ(g.grc->xscalestart, 0.05);

  // The colour range commits by the same rule and renders without rescaling.
  g.pref->colormaxEdit->setText("2.");
  EXPECT_EQ(g.grc->colorscalemax, 0);
  g.pref->colormaxEdit->setText("2.5");
  EXPECT_EQ(g.grc->colorscalemax, 2.5);
  g.pref->colorminEdit->setText("-1E-3");
  EXPECT_EQ(g.grc->colorscalemin, -0.001);

  // The program's separator decides what a number is.
  const separator comma(',');
  g.pref->yendEdit->setText("7.5");
  EXPECT_EQ(g.grc->yscaleend, 10);
  g.pref->yendEdit->setText("7,5");
  EXPECT_EQ(g.grc->yscaleend, 7.5);
}

TEST(graphpref, initandthefieldhandlers) {
  prefgraph g;
  grcontextP grc = g.grc;
  grc->mintick = 7;
  grc->penwidth = 3;
  grc->symbolsize = 2.5;
  grc->title = "Scores";
  grc->colorscalemin = 0.5;
  grc->colorscalemax = 1250000;
  grc->colorscheme = 4;
  grc->discretecolorscheme = 2;
  grc->grid = true;
  {
    const separator comma(',');
    g.startcounting();
    g.pref->init();
    EXPECT_EQ(g.renders(), 0);
    g.stopcounting();
    EXPECT_EQ(g.pref->colorminEdit->text(), "0,5");
    EXPECT_EQ(g.pref->colormaxEdit->text(), "1250000");
  }
  EXPECT_EQ(g.pref->xtickSpinBox->value(), 7);
  EXPECT_TRUE(g.pref->thickCheck->isChecked());
  EXPECT_EQ(g.pref->symbolsizeSpin->value(), 5);
  EXPECT_EQ(g.pref->titleEdit->text(), "Scores");
  EXPECT_EQ(g.pref->colorCombo->currentIndex(), 4);
  EXPECT_EQ(g.pref->schemeCombo->currentIndex(), 2);
  EXPECT_TRUE(g.pref->gridCheck->isChecked());
  EXPECT_EQ(g.pref->widthNumberBox->value(), 520);
  EXPECT_EQ(g.pref->heightNumberBox->value(), 440);
  EXPECT_EQ(g.pref->rotationSpin->value(), 90);
  EXPECT_EQ(g.pref->ellipseSpin->value(), 95);

  g.startcounting();
  g.pref->symbolsizeSpin->setValue(3);
  EXPECT_EQ(grc->symbolsize, 1.5);
  g.pref->thickCheck->setChecked(false);
  EXPECT_EQ(grc->penwidth, 1);
  g.pref->thickCheck->setChecked(true);
  EXPECT_EQ(grc->penwidth, 2);
  g.pref->ellipseSpin->setValue(50);
  EXPECT_EQ(grc->ellipselevel, 50);
  g.pref->ytickSpinBox->setValue(4);
  EXPECT_EQ(grc->mintick2, 4);
  g.pref->xlabelEdit->setText("Depth");
  EXPECT_EQ(grc->xlabeltext, "Depth");
  g.pref->colorCombo->setCurrentIndex(1);
  EXPECT_EQ(grc->colorscheme, 1);
  g.pref->frameCheck->setChecked(false);
  EXPECT_FALSE(grc->frame);
  g.pref->FontSizePicker1->setCurrentText("14");
  EXPECT_EQ(grc->fontsize, 14.0f);
  EXPECT_EQ(g.renders(), 9) << "one render for each change";
}

TEST(graphpref, logaxesautoscaleroundingxonly) {
  const separator dot('.');
  prefgraph g;
  adddot(g.grc, 0.23, 0.23, 0, opaqueblack);
  adddot(g.grc, 7.8, 7.8, 0, opaqueblack);
  g.startcounting();
  g.pref->logxCheck->setChecked(true);
  EXPECT_TRUE(g.grc->logx);
  // log10 0.23 = -0.638272 and log10 7.8 = 0.892095, rounded out to tenths: -0.7..0.9; the dots
  // ask for a fortieth of the range, 1.530367 / 40 = 0.038259, which -0.7 leaves but 0.9 does not,
  // so the upper limit moves to 0.892095 + 0.038259 = 0.930354. y keeps the data's extent with its
  // room: 7.57 / 40 = 0.18925, 0.04075..7.98925.
  EXPECT_NEAR(g.grc->xscalestart, -0.7, 1e-12);
  EXPECT_NEAR(g.grc->xscaleend, 0.930354, 1e-6);
  EXPECT_NEAR(g.grc->yscalestart, 0.04075, 1e-12);
  EXPECT_NEAR(g.grc->yscaleend, 7.98925, 1e-12);
  EXPECT_EQ(g.renders(), 1);
  EXPECT_NEAR(g.edit(g.pref->xendEdit), 0.930354, 1e-6);

  // In log units y runs from -0.638272 to 0.892095 (range 1.530367, room 0.038259).
  g.pref->logyCheck->setChecked(true);
  EXPECT_NEAR(g.grc->yscalestart, -0.676531, 1e-6);
  EXPECT_NEAR(g.grc->yscaleend, 0.930354, 1e-6);
}

TEST(graphpref, filledregionsandcolorschemereplotthroughthecallback) {
  prefgraph g;
  g.startcounting();
  // Without a callback only the field changes.
  g.pref->filledregionsCheck->setChecked(true);
  g.pref->schemeCombo->setCurrentIndex(3);
  EXPECT_TRUE(g.grc->filledpoly);
  EXPECT_EQ(g.grc->discretecolorscheme, 3);
  EXPECT_EQ(g.renders(), 0);

  int calls = 0;
  g.grc->plotcallback = [&] {
    ++calls;
    EXPECT_FALSE(g.grc->filledpoly);  // the field is written before the replot
  };
  g.pref->filledregionsCheck->setChecked(false);
  EXPECT_EQ(calls, 1);
  g.grc->plotcallback = [&] {
    ++calls;
    EXPECT_EQ(g.grc->discretecolorscheme, 1);
  };
  g.pref->schemeCombo->setCurrentIndex(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(g.renders(), 0);
}

TEST(graphpref, sizeboxesresizetheownerwindow) {
  prefgraph g;
  g.owner.resize(520, 440);
  g.owner.show();
  QApplication::processEvents();
  ASSERT_EQ(g.grc->bitmap.width(), 520);
  g.pref->init();

  g.grc->scrollbox = true;
  g.pref->widthNumberBox->setValue(600);
  emit g.pref->widthNumberBox->editingFinished();
  g.pref->heightNumberBox->setValue(300);
  emit g.pref->heightNumberBox->editingFinished();
  QApplication::processEvents();
  EXPECT_EQ(g.owner.size(), QSize(520, 440));

  g.grc->scrollbox = false;
  g.pref->widthNumberBox->setValue(601);
  g.pref->widthNumberBox->setValue(600);
  emit g.pref->widthNumberBox->editingFinished();
  QApplication::processEvents();
  EXPECT_EQ(g.grc->bitmap.width(), 600);
  EXPECT_EQ(g.box->width(), 600);
  g.pref->heightNumberBox->setValue(350);
  emit g.pref->heightNumberBox->editingFinished();
  QApplication::processEvents();
  EXPECT_EQ(g.grc->bitmap.size(), QSize(600, 350));
}

// The PNG export scale draws the same graph at 2 and 4 times the size: the red rectangle lands on
// the scaled place of the screen's.
TEST(graphpref, pngexportscale) {
  prefgraph g;
  g.grc->axes = false;
  addrect(g.grc, 1, 1, 4, 6, 0, 0xFFFF0000, false, false);
  g.grc->filledpoly = true;
  ASSERT_TRUE(drawgraph(g.grc));
  auto redbox = [](const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == 0xFFFF0000u) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect screen = redbox(g.grc->bitmap.convertToFormat(QImage::Format_RGB32));
  ASSERT_FALSE(screen.isEmpty());
  auto* scale = g.pref->findChild<QComboBox*>(QStringLiteral("scaleCombo"));
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->count(), 3);
  g.pref->ComboBox1->setCurrentIndex(5);
  for (int k : {1, 2, 4}) {
    test::scopedcapture capture;
    scale->setCurrentText(QString::number(k));
    const QString file = g.path(QStringLiteral("scaled%1.png").arg(k).toLatin1().constData());
    capture->queue(file);
    g.pref->expImageButtonClick();
    EXPECT_TRUE(capture->messages.empty()) << k;
    const QImage written(file);
    // Tagged with the resolution the scale gives: 96 dpi on the screen, 192 and 384 for print.
    EXPECT_EQ(std::lround(written.dotsPerMeterX() * 0.0254), 96 * k) << k;
    EXPECT_EQ(std::lround(written.dotsPerMeterY() * 0.0254), 96 * k) << k;
    const QImage back = written.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), QSize(520, 440) * k) << k;
    const QRect box = redbox(back);
    EXPECT_NEAR(box.left(), screen.left() * k, k) << k;
    EXPECT_NEAR(box.top(), screen.top() * k, k) << k;
    EXPECT_NEAR(box.width(), screen.width() * k, 2 * k) << k;
    EXPECT_NEAR(box.height(), screen.height() * k, 2 * k) << k;
    EXPECT_EQ(g.grc->bitmap.size(), QSize(520, 440));  // the screen's bitmap is left alone
  }
  // The scale chosen last is the one a new graph window offers.
  prefgraph other;
  auto* otherscale = other.pref->findChild<QComboBox*>(QStringLiteral("scaleCombo"));
  ASSERT_TRUE(otherscale);
  EXPECT_EQ(otherscale->currentText(), "4");
  otherscale->setCurrentText(QStringLiteral("1"));
}

// The pHYs chunk of a PNG file as written: pixels per unit across and down, and the unit (1: the
// metre). Read from the bytes, not through an image reader that might supply a default.
struct pngphys {
  bool found = false;
  quint32 x = 0, y = 0;
  int unit = -1;
};
pngphys readphys(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = in.readAll();
  auto be32 = [&](qsizetype at) {
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
           (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
  };
  if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) return {};
  for (qsizetype at = 8; at + 8 <= bytes.size();) {
    const quint32 length = be32(at);
    const QByteArray type = bytes.mid(at + 4, 4);
    if (type == "pHYs" && length == 9 && at + 8 + 9 <= bytes.size())
      return {true, be32(at + 8), be32(at + 12), quint8(bytes[at + 16])};
    if (type == "IDAT" || type == "IEND") break;  // pHYs must come before the image data
    at += 12 + qsizetype(length);
  }
  return {};
}

// A PNG's pHYs carries 96 dpi times the export scale unless a dpi is chosen, which then holds at
// any scale; the choice is what the next graph window offers. Pixels per metre by hand: 192 / 0.0254
// = 7559.06, 300 / 0.0254 = 11811.02, 600 / 0.0254 = 23622.05.
TEST(graphpref, pngdpifromscaleorchoice) {
  prefgraph g;
  g.grc->axes = false;
  addrect(g.grc, 1, 1, 4, 6, 0, 0xFFFF0000, false, false);
  ASSERT_TRUE(drawgraph(g.grc));
  auto* scale = g.pref->findChild<QComboBox*>(QStringLiteral("scaleCombo"));
  auto* dpi = g.pref->findChild<QSpinBox*>(QStringLiteral("dpiSpinBox"));
  ASSERT_TRUE(scale && dpi);
  EXPECT_EQ(dpi->value(), 0);  // the scale's rule until a dpi is chosen
  EXPECT_EQ(dpi->text(), "96 x scale");
  g.pref->ComboBox1->setCurrentIndex(5);
  const struct {
    const char* scale;
    int dpi;
    quint32 ppm;
    int width;
  } cases[] = {
      {"2", 0, 7559, 1040},
      {"1", 300, 11811, 520},
      {"4", 600, 23622, 2080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    test::scopedcapture capture;
    scale->setCurrentText(QLatin1String(c.scale));
    dpi->setValue(c.dpi);
    const QString file = g.path(QStringLiteral("dpi%1x%2.png").arg(c.dpi).arg(c.scale));
    capture->queue(file);
    g.pref->expImageButtonClick();
    EXPECT_TRUE(capture->messages.empty());
    const pngphys phys = readphys(file);
    ASSERT_TRUE(phys.found);
    EXPECT_EQ(phys.unit, 1);
    EXPECT_EQ(phys.x, c.ppm);
    EXPECT_EQ(phys.y, c.ppm);
    EXPECT_EQ(QImage(file).width(), c.width);  // the dpi tags the pixels, it does not add any
  }
  {
    prefgraph other;
    auto* otherdpi = other.pref->findChild<QSpinBox*>(QStringLiteral("dpiSpinBox"));
    ASSERT_TRUE(otherdpi);
    EXPECT_EQ(otherdpi->value(), 600);
    otherdpi->setValue(0);
  }
  scale->setCurrentText(QStringLiteral("1"));
}

TEST(graphpref, saveasallsevenformats) {
  prefgraph g;
  g.grc->axes = false;
  addrect(g.grc, 1, 1, 4, 6, 0, 0xFFFF0000, false, false);
  addrect(g.grc, 5, 2, 9, 9, 0, 0xFF0000FF, false, false);
  g.grc->filledpoly = true;
  ASSERT_TRUE(drawgraph(g.grc));
  const QImage bitmap = g.grc->bitmap.convertToFormat(QImage::Format_RGB32);
  {
    QSet<QRgb> colours;
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x)
        colours.insert(bitmap.pixel(x, y));
    ASSERT_LE(colours.size(), 256) << "the fixture must fit a GIF palette";
    ASSERT_GE(colours.size(), 3);
  }
  const char* names[] = {"SVG", "PDF", "JPG", "TIF", "GIF", "PNG", "BMP"};
  for (int i = 0; i < 7; ++i) {
    test::scopedcapture capture;
    g.pref->ComboBox1->setCurrentIndex(i);
    // The dialog adds the proposed extension to a name without one.
    capture->queue(g.path("graph"));
    g.pref->expImageButtonClick();
    EXPECT_TRUE(capture->messages.empty()) << names[i];
    const QString suffix = exportsuffix(static_cast<exportformat>(i));
    EXPECT_EQ(suffix, QString::fromLatin1(names[i]).toLower());
    const QString file = g.path("graph." + suffix);
    ASSERT_TRUE(QFile::exists(file)) << names[i];
    EXPECT_FALSE(g.grc->svg || g.grc->pdf);
    if (i == 0) {
      EXPECT_TRUE(filebytes(file).startsWith("<svg"));
      EXPECT_EQ(test::xmllint(file), 0);
    } else if (i == 1) {
      EXPECT_TRUE(filebytes(file).startsWith("%PDF-1.4"));
      EXPECT_EQ(test::qpdfcheck(file), 0);
    } else {
      QImageReader reader(file);
      const QImage back = reader.read();
      ASSERT_FALSE(back.isNull()) << names[i] << ": " << reader.errorString().toStdString();
      EXPECT_EQ(back.size(), QSize(520, 440)) << names[i];
      if (i == 4 || i == 5) {
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), bitmap) << names[i];
      }
    }
  }
  // The format follows the dialog's file name, not the proposed extension.
  test::scopedcapture capture;
  g.pref->ComboBox1->setCurrentIndex(5);
  capture->queue(g.path("picture.bmp"));
  g.pref->expImageButtonClick();
  EXPECT_EQ(QImageReader(g.path("picture.bmp")).format(), "bmp");
  // An extension that names a vector format makes that format whatever the box shows.
  g.pref->ComboBox1->setCurrentIndex(1);
  capture->queue(g.path("typed.svg"));
  g.pref->expImageButtonClick();
  EXPECT_TRUE(filebytes(g.path("typed.svg")).startsWith("<svg"));
  g.pref->ComboBox1->setCurrentIndex(0);
  capture->queue(g.path("typed.pdf"));
  g.pref->expImageButtonClick();
  EXPECT_TRUE(filebytes(g.path("typed.pdf")).startsWith("%PDF-1.4"));
  // The extension added to the name typed makes a file that exists: it is replaced only when the
  // user agrees.
  const QByteArray png = filebytes(g.path("graph.png"));
  g.pref->ComboBox1->setCurrentIndex(5);
  capture->queue(g.path("graph"));
  capture->queue(false);
  g.grc->frame = false;
  drawgraph(g.grc);
  g.pref->expImageButtonClick();
  ASSERT_EQ(capture->questions.size(), 1u);
  EXPECT_EQ(capture->questions[0], "graph.png already exists.\nDo you want to replace it?");
  EXPECT_EQ(filebytes(g.path("graph.png")), png);
  // Cancel does nothing.
  capture->queue(test::cancel{});
  g.pref->expImageButtonClick();
  EXPECT_TRUE(capture->messages.empty());
}

TEST(graphpref, gifwithmorethan256colours) {
  // 512 colours: every red with two greens.
  QImage image(256, 2, QImage::Format_RGB32);
  for (int x = 0; x < 256; ++x) {
    image.setPixel(x, 0, qRgb(x, 0, 40));
    image.setPixel(x, 1, qRgb(x, 200, 40));
  }
  QByteArray bytes;
  QString error;
  ASSERT_TRUE(encodegif(image, bytes, error)) << error.toStdString();
  QImage back = QImage::fromData(bytes, "GIF").convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(back.size(), image.size());
  QSet<QRgb> colours;
  int worst = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 256; ++x) {
      const QRgb a = image.pixel(x, y), b = back.pixel(x, y);
      colours.insert(b);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b))});
    }
  EXPECT_LE(colours.size(), 256);
  // 256 boxes over two rows of 256 reds: each box holds about two neighbouring reds of one row.
  EXPECT_LE(worst, 2);
}

TEST(graphpref, nothingtoexport) {
  const QString message = "Error: Nothing to export: the graph is too small or its axis range is empty";
  struct failcase {
    const char* name;
    int w, h;
    double x1;
  };
  for (const failcase& c : {failcase{"narrow", 119, 500, 10}, failcase{"short", 500, 139, 10},
                            failcase{"empty x range", 520, 440, 0}}) {
    prefgraph g(c.w, c.h);
    g.viewport(0, c.x1, 0, 10);
    for (int i = 0; i < 7; ++i) {
      const QString file = g.path("old." + exportsuffix(static_cast<exportformat>(i)));
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("kept as it was");
      old.close();
      test::scopedcapture capture;
      g.pref->ComboBox1->setCurrentIndex(i);
      capture->queue(file);
      g.pref->expImageButtonClick();
      ASSERT_EQ(capture->texts().size(), 1u) << c.name;
      EXPECT_EQ(capture->texts()[0], message) << c.name;
      EXPECT_EQ(filebytes(file), "kept as it was") << c.name << " " << i;
      EXPECT_FALSE(g.grc->svg || g.grc->pdf);
    }
    // No new file either.
    test::scopedcapture capture;
    capture->queue(g.path("new.png"));
    g.pref->expImageButtonClick();
    EXPECT_FALSE(QFile::exists(g.path("new.png")));
  }
}

TEST(graphpref, exportfailures) {
  prefgraph g;
  // A folder nobody may write to; root writes anywhere on disk, but not into /proc.
  QString unwritable = g.path("locked");
  QDir().mkdir(unwritable);
  QFile::setPermissions(unwritable, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (geteuid() == 0) unwritable = "/proc";
  for (int i = 0; i < 2; ++i) {
    test::scopedcapture capture;
    g.pref->ComboBox1->setCurrentIndex(i);
    const QString file = unwritable + "/graph." + exportsuffix(static_cast<exportformat>(i));
    capture->queue(file);
    g.pref->expImageButtonClick();
    ASSERT_EQ(capture->messages.size(), 1u) << i;
    EXPECT_EQ(capture->messages[0].kind, platform::msgkind::error);
    EXPECT_FALSE(capture->messages[0].text.isEmpty());
    EXPECT_FALSE(g.grc->svg || g.grc->pdf);
    EXPECT_FALSE(g.grc->svgfile.isOpen() || g.grc->pdffile.isOpen());
    EXPECT_FALSE(QFile::exists(file));
    // The next ordinary render writes nowhere.
    EXPECT_TRUE(drawgraph(g.grc));
  }
  // A write that fails part way through the render: the switch is cleared all the same.
  for (int i = 0; i < 2; ++i) {
    test::scopedcapture capture;
    g.pref->ComboBox1->setCurrentIndex(i);
    // A device that takes no byte, under a name with the format's extension.
    const QString full = g.path("full." + exportsuffix(static_cast<exportformat>(i)));
    ASSERT_TRUE(QFile::link("/dev/full", full));
    capture->queue(full);
    g.pref->expImageButtonClick();
    ASSERT_EQ(capture->messages.size(), 1u) << i;
    EXPECT_EQ(capture->messages[0].kind, platform::msgkind::error);
    EXPECT_FALSE(g.grc->svg || g.grc->pdf);
    EXPECT_FALSE(g.grc->svgfile.isOpen() || g.grc->pdffile.isOpen());
    EXPECT_TRUE(drawgraph(g.grc));
  }
  // An extension no encoder knows.
  test::scopedcapture capture;
  g.pref->ComboBox1->setCurrentIndex(5);
  capture->queue(g.path("graph.xyz"));
  g.pref->expImageButtonClick();
  ASSERT_EQ(capture->messages.size(), 1u);
  EXPECT_EQ(capture->messages[0].kind, platform::msgkind::error);
  EXPECT_TRUE(capture->messages[0].text.contains("Unsupported image format"))
      << capture->messages[0].text.toStdString();
  EXPECT_FALSE(QFile::exists(g.path("graph.xyz")));
}

TEST(graphpref, saveellipses) {
  struct ellipsecase {
    const char* name;
    char separator;
    double x;
    int level;
    const char* expected;
  };
  // Semi-axes sqrt(k var) with k = 2 (n - 1) / (n - 2) F(2, n - 2) at the level: for n = 20,
  // R's 2*19/18*qf(0.95, 2, 18) = 7.50406 and 2*19/18*qf(0.5, 2, 18) = 1.52112.
  const ellipsecase cases[] = {
      {"95 %", '.', 1, 95, "1 2 5.47871 2.73935 0\r\n"},
      {"50 %", '.', 1, 50, "1 2 2.46669 1.23334 0\r\n"},
      {"comma", ',', 1.5, 95, "1,5 2 5,47871 2,73935 0\r\n"},
  };
  for (const ellipsecase& c : cases) {
    const separator sep(c.separator);
    prefgraph g;
    addellipse(g.grc, 3, 4, 1, 1, 0, 0, opaqueblack, Tstrokedash::solid, 0, false, false);  // plain: left out
    addellipse(g.grc, c.x, 2, 4, 1, 0, 0, opaqueblack, Tstrokedash::solid, 20, false, false);
    if (c.level != 95) g.pref->ellipseSpin->setValue(c.level);
    test::scopedcapture capture;
    capture->queue(g.path("ellipses"));
    g.pref->expEllipsButtonClick();
    EXPECT_TRUE(capture->messages.empty());
    // No extension is added.
    EXPECT_EQ(filebytes(g.path("ellipses")), QByteArray(c.expected)) << c.name;
  }
  prefgraph g;
  addellipse(g.grc, 3, 4, 1, 1, 0, 0, opaqueblack, Tstrokedash::solid, 0, false, false);
  QFile old(g.path("plain.txt"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old text");
  old.close();
  test::scopedcapture capture;
  capture->queue(g.path("plain.txt"));
  g.pref->expEllipsButtonClick();
  EXPECT_TRUE(QFile::exists(g.path("plain.txt")));
  EXPECT_EQ(filebytes(g.path("plain.txt")), QByteArray());
  capture->queue(test::cancel{});
  g.pref->expEllipsButtonClick();
  capture->queue(QString("/proc/lumo-ellipses.txt"));
  g.pref->expEllipsButtonClick();
  ASSERT_EQ(capture->messages.size(), 1u);
  EXPECT_EQ(capture->messages[0].kind, platform::msgkind::error);
}

TEST(graphpref, putinbasketnamesthegraph) {
  prefgraph g;
  g.grc->name = "Scatter";
  test::scopedcapture capture;
  capture->queue(test::cancel{});
  g.pref->basketButtonClick();
  EXPECT_EQ(g.grc->name, "Scatter");
  capture->queue(QString("PCA of sites"));
  g.pref->basketButtonClick();
  EXPECT_EQ(g.grc->name, "PCA of sites");
  ASSERT_EQ(capture->prompts.size(), 2u);
  EXPECT_EQ(capture->prompts[0], "Add to basket / Name of graphic:");
}

}  // namespace test_graphpref
}  // namespace lumo
