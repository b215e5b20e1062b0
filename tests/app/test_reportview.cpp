#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "app/reporttext.h"
#include "app/reportview.h"

using namespace lumo;

namespace test_reportview {

// The blocks of the report as shown.
std::vector<QTextBlock> blocks(Treportview& view) {
  view.show();
  QCoreApplication::processEvents();
  std::vector<QTextBlock> out;
  QTextDocument* doc = view.document();
  doc->documentLayout()->documentSize();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    out.push_back(b);
  return out;
}

// The x of the character at offset pos of the block, from the left of its line.
double xfromlineleft(const QTextBlock& b, int pos) {
  QTextLine line = b.layout()->lineForTextPosition(pos);
  if (!line.isValid()) return -1;
  return line.cursorToX(pos) - line.cursorToX(0);
}

QTextCharFormat formatat(const QTextBlock& b, int pos) {
  for (auto it = b.begin(); !it.atEnd(); ++it) {
    QTextFragment f = it.fragment();
    if (pos >= f.position() - b.position() && pos < f.position() - b.position() + f.length())
      return f.charFormat();
  }
  return {};
}

TEST(reportview, tabstopsalignvaluesoflines) {
  Treportview view;
  view.resize(400, 300);
  const QString report = "<b>Mean</b><ind x=100>1.5<br>N<ind x=100>4";
  view.settext(report);
  std::vector<QTextBlock> b = blocks(view);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].text(), "Mean\t1.5");
  EXPECT_EQ(b[1].text(), "N\t4");
  EXPECT_NEAR(xfromlineleft(b[0], 5), 100, 0.5);
  EXPECT_NEAR(xfromlineleft(b[1], 2), 100, 0.5);
  EXPECT_EQ(formatat(b[0], 0).fontWeight(), QFont::Bold);
  EXPECT_NE(formatat(b[0], 5).fontWeight(), QFont::Bold);

  // Two stops on one line, and a line with its stops of its own.
  view.settext("x<ind x=100>1<ind x=200>2<br>y<ind x=150>3");
  b = blocks(view);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(xfromlineleft(b[0], 4), 200, 0.5);
  EXPECT_NEAR(xfromlineleft(b[1], 2), 150, 0.5);

  view.settext(report);
  view.copytoclipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Mean\t1.5\r\nN\t4");
  EXPECT_EQ(view.plaintext(), richtexttoplain(report));
  EXPECT_EQ(view.text(), report);
}

// A label wider than its stop moves the stop of every line that has it, so that the values keep one
// column; a line of columns stays one line in a window too narrow for it.
TEST(reportview, widelabelkeepsthevaluecolumn) {
  Treportview view;
  view.resize(400, 300);
  view.settext(
      "Within-group sum of squares:<ind x=60>12.5<ind x=300>a<br>Total:<ind x=60>3<br>"
      "Other<ind x=100>7");
  std::vector<QTextBlock> b = blocks(view);
  ASSERT_EQ(b.size(), 3u);
  const double label = xfromlineleft(b[0], 28);  // where the label ends
  const double value = xfromlineleft(b[0], 29), total = xfromlineleft(b[1], 7);
  EXPECT_GT(label, 60);
  EXPECT_GT(value, label);
  EXPECT_NEAR(value, total, 0.5);                  // one column of values
  EXPECT_NEAR(xfromlineleft(b[0], 34), 300, 0.5);  // a stop the label does not reach stays
  EXPECT_NEAR(xfromlineleft(b[2], 6), 100, 0.5);   // as does another line's own stop

  view.resize(120, 300);
  view.settext("Critical t value:<ind x=150>2.0930");
  b = blocks(view);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].layout()->lineCount(), 1);
  EXPECT_NEAR(xfromlineleft(b[0], 18), 150, 0.5);
}

TEST(reportview, fontsalignmentrulesandentities) {
  Treportview view;
  view.settext("<font color=\"claRed\">x</font>y<font color=claBrown size=18><i>z</i></font>");
  std::vector<QTextBlock> b = blocks(view);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(formatat(b[0], 0).foreground().color(), QColor(255, 0, 0));
  EXPECT_NE(formatat(b[0], 1).foreground().color(), QColor(255, 0, 0));
  QTextCharFormat z = formatat(b[0], 2);
  EXPECT_EQ(z.foreground().color(), QColor(0xA5, 0x2A, 0x2A));
  EXPECT_EQ(z.fontPointSize(), 18);
  EXPECT_TRUE(z.fontItalic());

  view.settext("<p align=center>Title</p>a<sup>2</sup>b<sub>i</sub><hr>p &lt; 0.05 &amp; q &gt; 1 <b");
  b = blocks(view);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].text(), "Title");
  EXPECT_EQ(b[0].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(b[1].text(), "a2bi");
  EXPECT_EQ(b[1].blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(formatat(b[1], 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(formatat(b[1], 3).verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(formatat(b[1], 2).verticalAlignment(), QTextCharFormat::AlignNormal);
  EXPECT_TRUE(b[2].blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
  EXPECT_EQ(b[3].text(), "p < 0.05 & q > 1 <b");
}

}  // namespace test_reportview
