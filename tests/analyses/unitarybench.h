// The unitary associations window driven as a user drives it: sheets of taxa columns and one
// "Section" group column built from samples, the fixtures of tests/data, and the bench that opens the
// window, presses "Compute" and answers the Load and Save dialogs of its input tables.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "analyses/stratigraphy/unitaryUnit.h"
#include "support/commandbench.h"
#include "support/testdata.h"

namespace lumo::test {

struct sample {
  QString name, section, presence;  // presence: "0"/"1" per taxon, in column order
};

// A sheet of taxa columns and a "Section" group column, one row per sample.
inline QString uasheet(const QStringList& taxa, const std::vector<sample>& rows) {
  QString s;
  for (qsizetype t = 0; t < taxa.size(); ++t)
    s += "\t-";
  s += "\tGroup\n";
  for (const QString& t : taxa)
    s += "\t" + t;
  s += "\tSection";
  for (const sample& r : rows) {
    s += "\n" + r.name;
    for (QChar c : r.presence)
      s += "\t" + QString(c);
    s += "\t" + r.section;
  }
  return s;
}

inline QString fixturefile(const QString& name) {
  QFile f(QString(LUMO_TEST_DATA) + "/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(f.readAll());
  while (text.endsWith('\n'))
    text.chop(1);
  return text;
}

class uabench : public commandbench<TunitaryForm> {
public:
  uabench() : commandbench<TunitaryForm>("Stratigraphy/Unitary Associations") {}
  TunitaryForm* open(const QString& fixture, const QString& range = "all") {
    sheet(fixture);
    return run(range);
  }
  // The run goes on in the background: this waits for its end.
  void compute(TunitaryForm* w) {
    w->goButton->click();
    EXPECT_TRUE(waitidle());
    processevents();
  }
  // Computes, with each status text the stages show, in order: the window's run goes on in the
  // background, where its texts reach the label queued and may be passed over, so the same stages
  // run first in the foreground on the run the window would start, recording them (and the messages
  // of that run are dropped).
  std::vector<QString> computewatching(TunitaryForm* w) {
    std::vector<QString> statuses;
    const std::shared_ptr<Tuastate> run = w->newrun();
    run->shown = [&](uashown where, const QString& text) {
      if (where == uashown::status && (statuses.empty() || statuses.back() != text)) statuses.push_back(text);
    };
    run->runstages();
    messages().clear();
    compute(w);
    return statuses;
  }
  // Loads the bytes as a file through the Load button of the page.
  void load(QPushButton* button, const QByteArray& bytes) {
    QFile f(dir.filePath("in.txt"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    messages().queue(f.fileName());
    button->click();
  }
  QByteArray save(QPushButton* button) {
    const QString path = dir.filePath("out.txt");
    messages().queue(savefile{path, "Text (*.txt)"});
    button->click();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  QTemporaryDir dir;
};

}  // namespace lumo::test
