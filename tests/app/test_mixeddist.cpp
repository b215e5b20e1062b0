/*
 * Checks the dialog that asks for one distance index per variable type, and the mixed distance
 * computed from the choices. Each test that computes queues an action on the capture object before
 * calling run, because the dialog opens inside that call and the action has to close it. The
 * actions set combo boxes by object name, and the tests then read the index positions, the error
 * code and the distance matrix left in the call struct. Expected distances are averages of the
 * per-type distances, weighted by the number of columns of each type.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/mixeddistUnit.h"
#include "numlib/arrays.h"
#include "support/messagecapture.h"

using namespace lumo;
using namespace lumo::test;

namespace test_mixeddist {

TarrayDD mixeddata() {
  const double rows[3][5] = {{1, 5, 3, 1, 1}, {2, 5, 9, 0, 1}, {4, 5, 6, 1, 0}};
  // One larger than the data each way: rows and columns are used from 1, so index 0 stays unused.
  TarrayDD a(4, 6);
  // Column 2 is constant, so its range is zero; the expected Gower values count it as a difference
  // of 0 but still divide by three columns.
  for (int i = 1; i <= 3; i++)
    for (int k = 1; k <= 5; k++)
      a[i][k] = rows[i - 1][k - 1];
  return a;
}
// One entry per data column, the first for column 1. A "-" counts as continuous, giving three
// continuous and two binary columns.
const std::vector<std::string> mixedtypes = {"-", "-", "-", "Binary", "Binary"};

QComboBox* combo(QDialog& dialog, const char* name) { return dialog.findChild<QComboBox*>(name); }

QStringList items(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); i++)
    out << c->itemText(i);
  return out;
}

// Sets the named combo boxes by item text, as a user would, then presses Close.
dialogaction choose(std::vector<std::pair<const char*, QString>> picks) {
  // The picks are captured by value, since the action runs only when the dialog opens, after
  // choose has returned. A failed ASSERT leaves just this lambda, before Close is pressed.
  return [picks](QDialog& dialog) {
    for (const auto& [name, text] : picks) {
      QComboBox* c = combo(dialog, name);
      ASSERT_NE(c, nullptr) << name;
      // findText gives -1 for an item that is not in the list.
      int i = c->findText(text);
      ASSERT_GE(i, 0) << text.toStdString();
      c->setCurrentIndex(i);
    }
    dialog.findChild<QPushButton*>("closeButton")->click();
  };
}

// Arguments and results of one call. Copying the struct carries the chosen positions over to a
// second call, which is how the reuse case gets them.
struct call {
  std::int32_t err = 0, cont = 0, ord = 0, nom = 0, bin = 0;
  TarrayDD d;
  void run(const TarrayDD& data, const std::vector<std::string>& types, QWidget* owner, bool reuse = false,
           bool similarity = false) {
    auto f = similarity ? mixedsim : mixeddist;
    // The sizes passed are the last valid indices, 3 rows and 5 columns for mixeddata, not the
    // allocated 4 and 6.
    f(data, d, int(data.length()) - 1, int(data.width()) - 1, types, err, reuse, cont, ord, nom, bin, owner);
  }
};

TEST(mixeddistdialog, layoutandabsenttypes) {
  scopedcapture capture;
  QWidget owner;
  // Set inside the action, so that a dialog that never opened cannot let the checks in it pass
  // unseen.
  bool inspected = false;
  capture->queue(dialogaction([&](QDialog& dialog) {
    inspected = true;
    EXPECT_EQ(dialog.windowTitle(), "Form1");
    EXPECT_EQ(dialog.size(), QSize(283, 276));
    EXPECT_EQ(dialog.parentWidget(), &owner);
    const char* labels[][2] = {{"Label1", "Continuous or unspecified variables"},
                               {"Label2", "Ordinal variates"},
                               {"Label3", "Nominal variates"},
                               {"Label4", "Binary variates"}};
    for (auto& l : labels) {
      QLabel* label = dialog.findChild<QLabel*>(l[0]);
      ASSERT_NE(label, nullptr) << l[0];
      EXPECT_EQ(label->text(), l[1]);
    }
    EXPECT_EQ(items(combo(dialog, "contCombo")),
              QStringList({"Gower", "Chord", "Bray-Curtis", "Cosine", "Morisita", "Horn", "Correlation",
                           "Rho", "Dice", "Jaccard", "Ochiai", "Kulczynski", "Simpson", "Raup-Crick",
                           "Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei"}));
    EXPECT_EQ(items(combo(dialog, "ordinalCombo")),
              QStringList({"Gower", "Correlation", "Rho", "Hamming", "Chord"}));
    EXPECT_EQ(items(combo(dialog, "nominalCombo")),
              QStringList({"Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei"}));
    EXPECT_EQ(items(combo(dialog, "binaryCombo")),
              QStringList({"Jaccard", "Dice", "Ochiai", "Kulczynski", "Simpson", "Raup-Crick",
                           "Hamming/p-distance"}));
    for (const char* name : {"contCombo", "ordinalCombo", "nominalCombo", "binaryCombo"})
      EXPECT_EQ(combo(dialog, name)->currentIndex(), 0) << name;
    // Only types that occur among the columns can be chosen; here there are no ordinal or nominal
    // ones.
    EXPECT_TRUE(combo(dialog, "contCombo")->isEnabled());
    EXPECT_FALSE(combo(dialog, "ordinalCombo")->isEnabled());
    EXPECT_FALSE(combo(dialog, "nominalCombo")->isEnabled());
    EXPECT_TRUE(combo(dialog, "binaryCombo")->isEnabled());
    auto* form = qobject_cast<TmixeddistForm*>(&dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->numcont, 3);
    EXPECT_EQ(form->numord, 0);
    EXPECT_EQ(form->numnom, 0);
    EXPECT_EQ(form->numbin, 2);
    dialog.findChild<QPushButton*>("closeButton")->click();
  }));
  call c;
  c.run(mixeddata(), mixedtypes, &owner);
  EXPECT_TRUE(inspected);
  EXPECT_EQ(capture->dialogs, std::vector<QString>{"Form1"});
  EXPECT_TRUE(capture->messages.empty());
  // Gower and Jaccard, weighted 3 : 2 (by hand).
  EXPECT_NEAR(c.d[1][2], 0.4666666667, 1e-9);
  // Rows 1 and 3: Gower (3/3 + 0 + 3/6) / 3 = 0.5 and Jaccard 0.5, so (3 * 0.5 + 2 * 0.5) / 5 =
  // 0.5.
  EXPECT_NEAR(c.d[1][3], 0.5, 1e-9);
  EXPECT_NEAR(c.d[2][3], 0.6333333333, 1e-9);
  // The dialog lives for the one call.
  EXPECT_TRUE(owner.findChildren<TmixeddistForm*>().isEmpty());
}

TEST(mixeddistdialog, choiceisusedandkept) {
  scopedcapture capture;
  QWidget owner;
  capture->queue(choose({{"binaryCombo", "Dice"}}));
  call c;
  c.run(mixeddata(), mixedtypes, &owner);
  EXPECT_EQ(c.err, 0);
  EXPECT_EQ(c.bin, 1);
  // Dice of (1,1) and (0,1) is 1 - 2/3 = 1/3, so (3 * 4/9 + 2 * 1/3) / 5 = 0.4.
  EXPECT_NEAR(c.d[1][2], 0.4, 1e-9);
  EXPECT_NEAR(c.d[1][3], 0.4333333333, 1e-9);
  // The same as with Jaccard: rows 2 and 3 share no presence, so both indices give 1.
  EXPECT_NEAR(c.d[2][3], 0.6333333333, 1e-9);

  // reuse shows nothing (nothing is queued) and takes the positions as they are; mixedsim is 1 - d.
  call again = c;
  again.run(mixeddata(), mixedtypes, &owner, true, true);
  EXPECT_EQ(capture->dialogs.size(), 1u);
  EXPECT_EQ(again.err, 0);
  EXPECT_NEAR(again.d[1][2], 0.6, 1e-9);
  EXPECT_NEAR(again.d[2][3], 1 - 0.6333333333, 1e-9);
}

TEST(mixeddistdialog, closeboxendsittoo) {
  scopedcapture capture;
  QWidget owner;
  capture->queue(dialogaction([](QDialog& dialog) {
    combo(dialog, "contCombo")->setCurrentIndex(2);  // Bray-Curtis
    dialog.close();
  }));
  call c;
  c.run(mixeddata(), mixedtypes, &owner);
  EXPECT_EQ(c.cont, 2);
  // The binary box was not touched and keeps its first item, Jaccard.
  EXPECT_EQ(c.bin, 0);
  // Bray-Curtis of rows 1 and 2 over the numeric columns is 0.28, Jaccard over the binary ones 0.5.
  EXPECT_NEAR(c.d[1][2], (3 * 0.28 + 2 * 0.5) / 5, 1e-12);
}

TEST(mixeddistdialog, lowercasetypesleavenothing) {
  scopedcapture capture;
  QWidget owner;
  // Starts false and becomes true only in the action, so it also shows that the dialog opened.
  bool alldisabled = false;
  capture->queue(dialogaction([&](QDialog& dialog) {
    alldisabled = true;
    for (const char* name : {"contCombo", "ordinalCombo", "nominalCombo", "binaryCombo"})
      alldisabled = alldisabled && !combo(dialog, name)->isEnabled();
    dialog.close();
  }));
  call c;
  // Type names are matched with case: "ordinal" counts as no type at all, not even as continuous.
  c.run(mixeddata(), {"ordinal", "ordinal", "ordinal", "ordinal", "ordinal"}, &owner);
  EXPECT_TRUE(alldisabled);
  EXPECT_EQ(c.err, 1);
  EXPECT_EQ(capture->texts(), std::vector<QString>{"Error: Matrix contains too many unknowns"});
}

TEST(mixeddistdialog, failingnominalindexdropsitstype) {
  scopedcapture capture;
  QWidget owner;
  // Tajima-Nei refuses the nominal column's code 7.
  TarrayDD data = mixeddata();
  data[2][5] = 7;
  capture->queue(choose({{"nominalCombo", "Tajima-Nei"}}));
  call c;
  c.run(data, {"-", "-", "-", "Binary", "Nominal"}, &owner);
  EXPECT_EQ(c.err, 0);
  // The chosen position is kept although the index failed; only the column's share and its weight
  // drop out, making the divisor 4 instead of 5.
  EXPECT_EQ(c.nom, 3);
  EXPECT_TRUE(capture->messages.empty());
  // What is left is Gower over three columns and Jaccard over one, 3 : 1; by hand for rows 1 and 2:
  // Gower 4/9, Jaccard of (1) against (0) is 1.
  EXPECT_NEAR(c.d[1][2], (3 * 4.0 / 9 + 1) / 4, 1e-12);
}

TEST(mixeddistdialog, formcreatezeroesthecounts) {
  QWidget owner;
  TmixeddistForm form(&owner);
  EXPECT_EQ(form.numcont + form.numord + form.numnom + form.numbin, 0);
  // The second count is the ordinal one; a count of zero disables its box.
  form.counttypes({0, 2, 0, 1});
  EXPECT_EQ(form.numord, 2);
  EXPECT_FALSE(form.contCombo->isEnabled());
  EXPECT_TRUE(form.ordinalCombo->isEnabled());
  EXPECT_EQ(form.closeButton->text(), "Close");
}

}  // namespace test_mixeddist
