/*
 * Checks where a picture lands on a printed page and what printing a widget leaves behind: a PDF,
 * nothing, or an error message. The first test holds printrect to rectangles worked out by hand; a
 * later one uses printrect as the reference for the rectangle read back from the PDF. Dialogs are
 * answered from a queue, so each test queues its answer before the call or click that asks. The
 * last test takes the same path from the panel's button.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include "app/bottompanel.h"
#include "app/printing.h"
#include "support/messagecapture.h"
#include "support/pdfpicture.h"
#include "support/workbench.h"

using namespace lumo;
using namespace lumo::test;

TEST(printrect, placementonthepage) {
  struct row {
    double PW, PH, w, h;
    QRectF expected;
  };
  // For 100 x 200, a width of 6000 would need a height of 12000, but only 12000 - 2400 = 9600 is
  // left; the width shrinks to 4800, so the right edge is 2000 + 4800 = 6800.
  const row cases[] = {
      // 60 % of the width wide, from 20 % of the width and height.
      {10000, 12000, 200, 100, QRectF(QPointF(2000, 2400), QPointF(8000, 5400))},
      {10000, 12000, 100, 100, QRectF(QPointF(2000, 2400), QPointF(8000, 8400))},
      // Too tall for the page below its top: reduced to end at the bottom, aspect ratio kept.
      {10000, 12000, 100, 200, QRectF(QPointF(2000, 2400), QPointF(6800, 12000))},
      // Exactly as tall as the room below the top: not reduced.
      {10000, 12000, 100, 160, QRectF(QPointF(2000, 2400), QPointF(8000, 12000))},
      {5000, 5000, 300, 300, QRectF(QPointF(1000, 1000), QPointF(4000, 4000))},
      // Nothing to draw.
      {10000, 12000, 0, 100, QRectF(2000, 2400, 0, 0)},
  };
  for (const row& c : cases) {
    QRectF r = printrect(c.PW, c.PH, c.w, c.h);
    EXPECT_EQ(r, c.expected) << c.w << " x " << c.h;
  }
}

namespace test_printing {

void expectnear(const QRectF& a, const QRectF& b) {
  EXPECT_NEAR(a.left(), b.left(), 0.01);
  EXPECT_NEAR(a.top(), b.top(), 0.01);
  EXPECT_NEAR(a.right(), b.right(), 0.01);
  EXPECT_NEAR(a.bottom(), b.bottom(), 0.01);
}

TEST(printlayout, cancelleddialogprintsnothing) {
  QTemporaryDir dir;
  QWidget layout;
  layout.resize(100, 200);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("none.pdf"));
  scopedcapture capture;
  capture->queue(false);
  printlayout(&layout, printer);
  // An empty queue proves that the dialog was asked; a printlayout that returned early would also
  // leave no file.
  EXPECT_TRUE(capture->answers.empty());
  EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
  EXPECT_EQ(printer.printerState(), QPrinter::Idle);
  EXPECT_TRUE(capture->messages.empty());
}

TEST(printlayout, onepdfpagewiththepictureplaced) {
  QTemporaryDir dir;
  for (QSize size : {QSize(100, 200), QSize(300, 120)}) {
    QWidget layout;
    layout.resize(size);
    QPrinter printer(QPrinter::HighResolution);
    QString path = dir.filePath(QString("layout%1.pdf").arg(size.width()));
    scopedcapture capture;
    capture->queue(path);
    printlayout(&layout, printer);
    EXPECT_TRUE(capture->messages.empty());
    EXPECT_EQ(printer.resolution(), 1200);
    pdfpicture pdf = readpdf(path);
    EXPECT_EQ(pdf.pages, 1);
    // The expected rectangle is computed after printing, since the printer's width and height are
    // in device units that depend on its resolution.
    expectnear(pdf.rect, printrect(printer.width(), printer.height(), size.width(), size.height()));
  }
}

TEST(printlayout, printerthatcannotstartshowstheerror) {
  QWidget layout;
  layout.resize(50, 50);
  QPrinter printer(QPrinter::HighResolution);
  scopedcapture capture;
  // The folder does not exist, so the output file cannot be created.
  capture->queue(QString("/nonexistent-folder/x/out.pdf"));
  printlayout(&layout, printer);
  EXPECT_EQ(capture->texts(), std::vector<QString>{"Error: Printing failed"});
  EXPECT_NE(printer.printerState(), QPrinter::Active);
}

TEST(printlayout, printbuttonprintsthewindowslayout) {
  QTemporaryDir dir;
  workbench bench;
  QWidget window;
  auto* content = new QWidget(&window);
  content->setFixedSize(240, 120);
  auto* panel = new Tbottompanel(&window, content, "boxcox.html");
  bench.messages().queue(cancel{});
  panel->printButton->click();
  EXPECT_TRUE(bench.messages().answers.empty());

  QString path = dir.filePath("window.pdf");
  bench.messages().queue(path);
  panel->printButton->click();
  pdfpicture pdf = readpdf(path);
  EXPECT_EQ(pdf.pages, 1);
  // A wide picture fits the width: 60 % of it, its height by the aspect ratio.
  EXPECT_NEAR(pdf.rect.width() / pdf.rect.height(), 2.0, 1e-6);
  // Two negative sides would also give the ratio 2, so the sign is checked separately.
  EXPECT_GT(pdf.rect.width(), 0);
}

}  // namespace test_printing
