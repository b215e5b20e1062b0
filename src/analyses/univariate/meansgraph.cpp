/*
 * Builds and draws a page of cell means and takes in the grouped data behind it. addmeanspage
 * creates the controls and ties them to the caller's replot, which is expected to lead back to
 * plotcellmeans, directly or through plotcopymeans. plotcellmeans reads the controls afresh on
 * each call, so the widgets themselves hold the choice of factor and orientation. takegroupedcopy
 * stands apart from the drawing and either fills the caller's copy or refuses and hides the
 * window.
 */
#include "analyses/univariate/meansgraph.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "analyses/common/plotframe.h"
#include "app/commandguard.h"
#include "app/mainUnit.h"
#include "app/windowparts.h"
#include "graph/graphbox.h"
#include "graph/grbuilders.h"
#include "graph/grpalette.h"
#include "graph/grscale.h"
#include "platform/dialogs.h"

namespace lumo {

Tmeanspage addmeanspage(QTabWidget* tabs, QWidget* owner, const std::function<void()>& replot) {
  Tmeanspage page;
  auto* order = withname(new QGroupBox(QStringLiteral("Factor order")), "factorBox");
  auto* ol = new QVBoxLayout(order);
  page.ARadio = withname(new QRadioButton(QStringLiteral("Factor A"), order), "ARadio");
  page.BRadio = withname(new QRadioButton(QStringLiteral("Factor B"), order), "BRadio");
  // Ticked before the signals are connected, so building the page does not call replot while the
  // caller still lacks the returned page.
  page.ARadio->setChecked(true);
  ol->addWidget(page.ARadio);
  ol->addWidget(page.BRadio);
  page.flipCheck = namedcheckbox("flipCheck", "Flip axes");
  page.PaintBox1 = addgraphtab(tabs, owner, QStringLiteral("PaintBox1"), QStringLiteral("Graph of means"),
                               {order, page.flipCheck}, page.graphsetButton);
  grcontextP grc = page.PaintBox1->graph();
  grc->bitmap = QImage(381, 346, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
  // A button that is switched off redraws nothing: its partner's tick draws once.
  QObject::connect(page.ARadio, &QRadioButton::toggled, owner, [replot](bool on) {
    if (on) replot();
  });
  QObject::connect(page.BRadio, &QRadioButton::toggled, owner, [replot](bool on) {
    if (on) replot();
  });
  // replot is captured by value, so the caller's function object need not outlive this call. With
  // owner as the context, the connection ends when owner is destroyed.
  QObject::connect(page.flipCheck, &QCheckBox::toggled, owner, [replot] { replot(); });
  return page;
}

void plotcellmeans(const Tmeanspage& page, const TarrayDD& meang, int r, int c, const QStringList& anames,
                   const QStringList& bnames, const QString& valuename, const std::function<void()>& replot) {
  grcontextP grc = page.PaintBox1->graph();
  // An unset callback marks the first drawing. This branch also creates the two string lists that
  // the code below dereferences, so the callback must not be set elsewhere beforehand.
  if (!grc->plotcallback) {
    grc->axes = true;
    grc->xlabels = true;
    grc->legend = true;
    grc->xlabelstringlist = std::make_unique<QStringList>();
    grc->legendstringlist = std::make_unique<QStringList>();
    grc->plotcallback = replot;
  } else {
    cleargraph(grc);
  }
  const bool byA = page.ARadio->isChecked();
  const bool flip = page.flipCheck->isChecked();
  // For r = 2 and c = 3, factor A on the category axis gives 2 positions and 3 lines, factor B 3
  // positions and 2 lines.
  const int count = byA ? r : c, series = byA ? c : r;
  const QStringList& categories = byA ? anames : bnames;
  const QStringList& seriesnames = byA ? bnames : anames;
  TarrayCol palette;
  makepalette(palette, series, grc->discretecolorscheme);
  setscale(grc);
  grc->flipaxes = flip;
  grc->M = count;
  // Indexed from 1 like the series, hence the extra element; the palette and the name lists are
  // indexed from 0.
  grc->legendcolors = TarrayCol(series + 1, 0);
  QStringList& xl = *grc->xlabelstringlist;
  xl.clear();
  // value() returns an empty string past the end of the list, so a missing level name gives a
  // blank label instead of a failure.
  for (int i = 1; i <= count; ++i)
    xl << categories.value(i - 1);
  QStringList& legend = *grc->legendstringlist;
  legend.clear();
  for (int s = 1; s <= series; ++s) {
    const Talphacolor colour = palette.at(s - 1);
    legend << seriesnames.value(s - 1);
    grc->legendcolors.at(s) = colour;
    // meang keeps factor A in its first index whichever way the graph is drawn, so only the order
    // of the subscripts changes.
    TarrayD v(count + 1);
    for (int i = 1; i <= count; ++i)
      v[i] = byA ? meang.at(i, s) : meang.at(s, i);
    addlineseries(grc, v, 1, colour, Tstrokedash::solid, flip);
    const QString symbol = seriessymbol(s);
    // addlineseries is told of the flip, but the symbols have their coordinates swapped here:
    // level 2 with mean 5.3 lies at (2, 5.3), or at (5.3, 2) when flipped.
    for (int i = 1; i <= count; ++i)
      addsymbol(grc, flip ? v[i] : i, flip ? i : v[i], 2, symbol, QString(), colour);
  }
  // The category range is set after the automatic scaling so that it prevails. Levels sit at 1 to
  // count, so 3 levels get an axis from 0 to 4, with one unit free at either end.
  autoscale(grc, true, true);
  if (flip) {
    grc->yscalestart = 0;
    grc->yscaleend = count + 1;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = count + 1;
  }
  // The titles follow a flip, so the value axis keeps its title in one place either way.
  grc->ylabeltext = valuename;
  page.PaintBox1->replot();
}

void plotcopymeans(const Tmeanspage& page, const Tmyarray* copy, const TarrayDD& meang, int r, int c,
                   const std::function<void()>& replot) {
  if (!copy || meang.length() == 0) return;
  runguarded([&] {
    plotcellmeans(page, meang, r, c, copy->group1names, copy->group2names, copy->colnames.value(0), replot);
  });
}

bool takegroupedcopy(QWidget* window, TmyarrayP& copy, int groups, const QString& sizemessage, bool allrows) {
  TmainForm* m = mainForm();
  if (!m) return false;
  // The old copy goes before the new selection is read, so after a refusal the caller has no
  // earlier data to fall back on.
  m->freearray(copy);
  // Returns false so that each check can leave with a single return; the message is empty when
  // getarray itself has failed.
  auto refuse = [&](const QString& message) {
    if (!message.isEmpty()) platform::showerror(message);
    m->freearray(copy);
    window->hide();
    return false;
  };
  if (!m->getarray(copy, false)) return refuse(QString());
  if (copy->numrows < 4 || copy->numcolumns != 1 || copy->numgroups != groups) return refuse(sizemessage);
  // Lets the loop pick a group column by number. There are three entries, which is why g is also
  // held below 3.
  const TarrayI* nums[] = {&copy->group1nums, &copy->group2nums, &copy->group3nums};
  for (int i = 1; i <= copy->numrows; ++i) {
    // The row is passed over here but stays in the copy, so a caller with allrows false must
    // itself skip rows without a value before using their group numbers.
    if (!allrows && ismissing(copy->arr.at(i, 1))) continue;
    for (int g = 0; g < groups && g < 3; ++g)
      if (nums[g]->at(i) == missinggroup)
        return refuse(QStringLiteral("Group column can not contain unknown values"));
  }
  return true;
}

}  // namespace lumo
