// What a user's work meets over a day: the largest sheet the program holds is saved and read back,
// a file too large is refused before it is held, a save onto a full disk keeps the earlier file and
// says why, and a file that is not read leaves the sheet as it was.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <cerrno>

#include "platform/savefile.h"
#include "sheet/undohistory.h"
#include "support/sheetfiletest.h"

using namespace lumo;

namespace test_keepwork {

class keepwork : public test::sheetfiletest {
protected:
  std::vector<QString> shown() { return wb.messages().texts(); }
  // The state of the document that a file not read must leave as it was.
  struct Tdocument {
    int rows, cols;
    QString first, last, title;
    bool dirty;
    int states, at;
  };
  Tdocument document() {
    return {grid().rowcount(),
            grid().colcount(),
            cell(4, 3),
            cell(grid().colcount() - 1, grid().rowcount() - 1),
            mf().windowTitle(),
            mf().dirtyflag,
            int(mf().undostatelist.count()),
            mf().undopt};
  }
  void expectunchanged(const Tdocument& d, const char* what) {
    EXPECT_EQ(grid().rowcount(), d.rows) << what;
    EXPECT_EQ(grid().colcount(), d.cols) << what;
    EXPECT_EQ(cell(4, 3), d.first) << what;
    EXPECT_EQ(cell(grid().colcount() - 1, grid().rowcount() - 1), d.last) << what;
    EXPECT_EQ(mf().windowTitle(), d.title) << what;
    EXPECT_EQ(mf().dirtyflag, d.dirty) << what;
    EXPECT_EQ(mf().undostatelist.count(), d.states) << what;
    EXPECT_EQ(mf().undopt, d.at) << what;
  }
  void importwindowclick(const char* button) {
    auto* importwindow = mf().findChild<TimportfileForm*>();
    ASSERT_TRUE(importwindow);
    importwindow->findChild<QPushButton*>(button)->click();
    wb.processevents();
  }
};

// A 10^5 x 100 table from a text file, saved as a native file, opens again whole: the readers, the
// import and the sheet share one limit. (It once was refused: the native reader held half as many
// cells as the import.)
TEST_F(keepwork, largestsheetsavedreopens) {
  constexpr int nrows = 100000, ncols = 100;
  QByteArray text = "name";
  for (int c = 1; c <= ncols; ++c)
    text += "\tv" + QByteArray::number(c);
  text += "\r\n";
  for (int r = 1; r <= nrows; ++r) {
    text += "r" + QByteArray::number(r);
    for (int c = 1; c <= ncols; ++c)
      text += '\t' + QByteArray::number((r * 7 + c) % 1000);
    text += "\r\n";
  }
  wb.open(file(text, "big.txt"));
  importwindowclick("okButton");
  ASSERT_TRUE(shown().empty()) << shown()[0].toStdString();
  ASSERT_EQ(grid().rowcount(), nrows + 3);
  EXPECT_EQ(cell(103, 100002), QString::number((100000 * 7 + 100) % 1000));

  const QString native = path("big.dat");
  ASSERT_EQ(mf().writeLumo(native), 0);
  mf().MenuNewClick();
  wb.open(native);
  ASSERT_TRUE(shown().empty()) << shown()[0].toStdString();
  EXPECT_EQ(mf().windowTitle(), "big.dat");
  EXPECT_EQ(cell(4, 2), "v1");
  EXPECT_EQ(cell(103, 2), "v100");
  EXPECT_EQ(cell(3, 100002), "r100000");
  EXPECT_EQ(cell(4, 3), QString::number((7 + 1) % 1000));
  EXPECT_EQ(cell(103, 100002), QString::number((100000 * 7 + 100) % 1000));
}

// A text file whose line count alone passes the limit is refused from one pass over its bytes,
// before it is decoded or cut, and the sheet stays.
TEST_F(keepwork, textfiletoolargeisrefusedunread) {
  wb.typeincell(4, 3, "mine");
  const Tdocument before = document();
  // 700,000 lines: 700,001 rows of the start layout's 30 columns at the least.
  wb.open(file(QByteArray(700000, '\n'), "tall.txt"));
  EXPECT_EQ(shown(),
            std::vector<QString>({"Error: The spreadsheet holds at most 20,000,000 cells; the file has "
                                  "21,000,030"}));
  EXPECT_FALSE(mf().findChild<TimportfileForm*>());
  expectunchanged(before, "tall");
}

// Cancel in the import, a binary file, a file no reader takes and one a reader stops on leave the
// sheet, its undo history and its changed flag, with a message for each file not read.
TEST_F(keepwork, filenotreadleavesthesheet) {
  wb.typeincell(4, 3, "mine");
  wb.typeincell(6, 8, "last");
  const Tdocument before = document();

  wb.open(file("1\t2\r\n", "t.txt"));
  importwindowclick("cancelButton");
  EXPECT_TRUE(shown().empty());
  expectunchanged(before, "cancel");

  wb.open(file(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "picture.png"));
  EXPECT_EQ(shown(), std::vector<QString>({"Error: \"picture.png\" is not a text file"}));
  EXPECT_FALSE(mf().findChild<TimportfileForm*>());
  expectunchanged(before, "binary");

  wb.messages().clear();
  wb.open(file("#NEXUS\nbegin data;\n dimensions ntax=2 nchar=x;\nend;\n", "bad.nex"));
  EXPECT_EQ(shown().size(), 1u);
  expectunchanged(before, "refused");
}

// CR alone ends a line as CR LF and LF do, in the native file (once an empty sheet without a
// message) and in the text import.
TEST_F(keepwork, carriagereturnsalone) {
  wb.open(file(":\t\t\t-\t-\t\r\t\t\ta\tb\t\rBlack\tDot\tr1\t1\t2\t\rBlack\tDot\tr2\t3\t4\t\r", "cr.dat"));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(row(2, 4, 5), std::vector<QString>({"a", "b"}));
  EXPECT_EQ(row(4, 3, 5), std::vector<QString>({"r2", "3", "4"}));
  wb.open(file("x\ta\tb\rr1\t1\t2\rr2\t3\t4", "cr.txt"));
  importwindowclick("okButton");
  EXPECT_EQ(row(2, 4, 5), std::vector<QString>({"a", "b"}));
  EXPECT_EQ(row(4, 3, 5), std::vector<QString>({"r2", "3", "4"}));
}

// A file system that fills up: a small tmpfs where one can be mounted (as root), else the same
// failure injected where the save flushes. Every writer then reports the system's reason with the
// file name, keeps the earlier file byte for byte and leaves the changed flag set.
class fulldisk : public keepwork {
protected:
  void SetUp() override {
    folder = path("small");
    ASSERT_TRUE(QDir().mkpath(folder));
    mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
    RecordProperty("fullfilesystem", mounted ? "tmpfs" : "injected");
  }
  void TearDown() override {
    platform::setsavefault({});
    if (mounted) ::umount(QFile::encodeName(folder).constData());
  }
  // Leaves no room on the mounted file system: a filler takes what is free.
  void fill() {
    if (!mounted) {
      platform::setsavefault([](qint64) { return ENOSPC; });
      return;
    }
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
  }
  QString folder;
  bool mounted = false;
};

// The writers of the File menu, each with a file name of its kind.
const struct {
  const char* name;
  int (TmainForm::*writer)(const QString&);
} writers[] = {{"s.dat", &TmainForm::writeLumo},  {"s.nex", &TmainForm::writeNexus},
               {"s.tps", &TmainForm::writeTPS},   {"s.nts", &TmainForm::writeNTSYS},
               {"s.fas", &TmainForm::writeFASTA}, {"s.txt", &TmainForm::writeText},
               {"s.xls", &TmainForm::writeExcel}};

// Writes a good file of each kind into folder from a small table, then changes a cell so that a
// save that went through would show; the earlier files' bytes.
std::vector<QByteArray> earlierfiles(test::workbench& wb, TmainForm& mf, const QString& folder) {
  for (int r = 3; r < 13; ++r)
    for (int c = 4; c < 8; ++c)
      mf.grid().setcell(c, r, QString::number(r * 10 + c));
  wb.selectcells(4, 3, 7, 12);
  std::vector<QByteArray> earlier;
  for (const auto& w : writers) {
    EXPECT_EQ((mf.*w.writer)(folder + '/' + w.name), 0) << w.name;
    earlier.push_back(test::readfile(folder + '/' + w.name));
  }
  mf.grid().setcell(4, 3, "999");
  return earlier;
}

// Every writer fails with the reason and the file name, keeps the earlier file byte for byte and
// the changed flag, and leaves no temporary file in the folder.
void expectfailedsaves(test::workbench& wb, TmainForm& mf, const QString& folder,
                       const std::vector<QByteArray>& earlier, const QString& reason, const char* what) {
  for (std::size_t k = 0; k < std::size(writers); ++k) {
    const auto& w = writers[k];
    wb.messages().clear();
    mf.dirtyflag = true;
    const QString target = folder + '/' + w.name;
    EXPECT_EQ((mf.*w.writer)(target), 1) << what << ' ' << w.name;
    EXPECT_EQ(wb.messages().texts(),
              std::vector<QString>({"Error: Could not save \"" + target + "\": " + reason}))
        << what << ' ' << w.name;
    EXPECT_EQ(test::readfile(target), earlier[k]) << what << ' ' << w.name;
    EXPECT_TRUE(mf.dirtyflag) << what << ' ' << w.name;
  }
  QStringList names = QDir(folder).entryList(QDir::Files);
  names.removeAll("filler");
  EXPECT_EQ(names.size(), static_cast<qsizetype>(std::size(writers)))
      << what << ": " << names.join(' ').toStdString();
}

TEST_F(fulldisk, failedsavekeepstheearlierfile) {
  const std::vector<QByteArray> earlier = earlierfiles(wb, mf(), folder);
  // The new contents are small enough to fit any write buffer: the failure shows at the flush.
  fill();
  expectfailedsaves(wb, mf(), folder, earlier, "No space left on device", "full");
}

// Root may write anywhere; the rights that let it are put aside for the test (from the effective
// set only, so they come back after), and the folder's and the file's modes then hold for root too.
class scopedwithoutoverride {
public:
  scopedwithoutoverride() {
    if (::syscall(SYS_capget, &header_, data_) != 0) return;
    saved_[0] = data_[0];
    saved_[1] = data_[1];
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      data_[cap / 32].effective &= ~(1u << (cap % 32));
    dropped_ = ::syscall(SYS_capset, &header_, data_) == 0;
  }
  ~scopedwithoutoverride() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  scopedwithoutoverride(const scopedwithoutoverride&) = delete;
  scopedwithoutoverride& operator=(const scopedwithoutoverride&) = delete;

private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data_[2]{}, saved_[2]{};
  bool dropped_ = false;
};

// A folder the user may not write to, and a file there the user may not write: the save is refused
// with the system's "Permission denied" and the earlier file stays. (A read-only file was once
// replaced all the same, since the new file is renamed over it.)
TEST_F(keepwork, unwritablefolderandfile) {
  const QString folder = path("locked");
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::vector<QByteArray> earlier = earlierfiles(wb, mf(), folder);
  const auto readonly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const auto folderrights = readonly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  {
    scopedwithoutoverride asuser;
    ASSERT_TRUE(QFile::setPermissions(folder, folderrights));
    expectfailedsaves(wb, mf(), folder, earlier, "Permission denied", "folder");
    ASSERT_TRUE(QFile::setPermissions(folder, folderrights | QFileDevice::WriteOwner));
    for (const auto& w : writers)
      ASSERT_TRUE(QFile::setPermissions(folder + '/' + w.name, readonly));
    expectfailedsaves(wb, mf(), folder, earlier, "Permission denied", "file");
  }
  for (const auto& w : writers)
    QFile::setPermissions(folder + '/' + w.name, readonly | QFileDevice::WriteOwner);
}

// A save to a symbolic link writes the file it leads to, through a chain of links, relative or
// absolute, and to a link whose file is not yet made; the links stay links. A save that fails, and
// one onto a read-only file, leave the file the link leads to byte for byte. (A save once put a new
// file in the link's place and left the old contents behind it.)
TEST_F(keepwork, savethroughsymboliclinks) {
  const QString real = path("real"), links = path("links"), plain = path("plain");
  for (const QString& f : {real, links, plain})
    ASSERT_TRUE(QDir().mkpath(f));
  const std::vector<QByteArray> earlier = earlierfiles(wb, mf(), real);
  // What each writer makes of the changed sheet, written to a plain file.
  std::vector<QByteArray> expected;
  for (const auto& w : writers) {
    ASSERT_EQ((mf().*w.writer)(plain + '/' + w.name), 0) << w.name;
    expected.push_back(test::readfile(plain + '/' + w.name));
  }
  ASSERT_NE(expected[0], earlier[0]);
  // links/s.dat -> ../real/s.dat, links/via-s.dat -> links/s.dat (absolute), links/new-s.dat ->
  // fresh-s.dat (nothing there yet), links/lost-s.dat -> a folder that does not exist, and
  // links/loop-s.dat -> itself.
  auto link = [](const QString& target, const QString& name) {
    ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
  };
  for (const auto& w : writers) {
    const QString name = QString::fromLatin1(w.name);
    link("../real/" + name, links + '/' + name);
    link(links + '/' + name, links + "/via-" + name);
    link("fresh-" + name, links + "/new-" + name);
    link("../nowhere/" + name, links + "/lost-" + name);
    link("loop-" + name, links + "/loop-" + name);
  }
  auto expectlink = [](const QString& name, const QString& target, const char* what) {
    EXPECT_TRUE(QFileInfo(name).isSymLink()) << what << ' ' << name.toStdString();
    EXPECT_EQ(QFileInfo(name).symLinkTarget(), QFileInfo(target).absoluteFilePath()) << what;
  };

  // A failed save, through the chain, names the link and keeps the file behind it.
  platform::setsavefault([](qint64) { return ENOSPC; });
  for (std::size_t k = 0; k < std::size(writers); ++k) {
    const QString name = links + "/via-" + writers[k].name;
    wb.messages().clear();
    EXPECT_EQ((mf().*writers[k].writer)(name), 1) << writers[k].name;
    EXPECT_EQ(shown(),
              std::vector<QString>({"Error: Could not save \"" + name + "\": No space left on device"}));
    EXPECT_EQ(test::readfile(real + '/' + writers[k].name), earlier[k]) << writers[k].name;
    expectlink(name, links + '/' + writers[k].name, "failed");
  }
  platform::setsavefault({});

  // A read-only file behind a link is refused as the file itself would be.
  {
    scopedwithoutoverride asuser;
    const auto readonly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (std::size_t k = 0; k < std::size(writers); ++k) {
      const QString target = real + '/' + writers[k].name, name = links + '/' + writers[k].name;
      ASSERT_TRUE(QFile::setPermissions(target, readonly));
      wb.messages().clear();
      EXPECT_EQ((mf().*writers[k].writer)(name), 1) << writers[k].name;
      EXPECT_EQ(shown(), std::vector<QString>({"Error: Could not save \"" + name + "\": Permission denied"}));
      EXPECT_EQ(test::readfile(target), earlier[k]) << writers[k].name;
      ASSERT_TRUE(QFile::setPermissions(target, readonly | QFileDevice::WriteOwner));
    }
  }

  for (std::size_t k = 0; k < std::size(writers); ++k) {
    const auto& w = writers[k];
    const QString name = QString::fromLatin1(w.name);
    wb.messages().clear();
    EXPECT_EQ((mf().*w.writer)(links + "/via-" + name), 0) << w.name;
    EXPECT_EQ(test::readfile(real + '/' + name), expected[k]) << w.name;
    expectlink(links + '/' + name, real + '/' + name, "saved");
    expectlink(links + "/via-" + name, links + '/' + name, "saved");

    EXPECT_EQ((mf().*w.writer)(links + "/new-" + name), 0) << w.name;
    EXPECT_EQ(test::readfile(links + "/new-" + name), expected[k]) << w.name;
    expectlink(links + "/new-" + name, links + "/fresh-" + name, "new");
    EXPECT_EQ(test::readfile(links + "/fresh-" + name), expected[k]) << w.name;

    for (const auto& [stem, reason] : {std::pair{"/lost-", "No such file or directory"},
                                       std::pair{"/loop-", "Too many levels of symbolic links"}}) {
      wb.messages().clear();
      EXPECT_EQ((mf().*w.writer)(links + stem + name), 1) << w.name;
      EXPECT_EQ(shown(),
                std::vector<QString>({"Error: Could not save \"" + links + stem + name + "\": " + reason}));
    }
  }
  // No temporary file is left beside the files or the links.
  for (const QString& f : {real, links})
    for (const QString& entry : QDir(f).entryList(QDir::AllEntries | QDir::System | QDir::Hidden))
      EXPECT_FALSE(entry.endsWith(".tmp")) << entry.toStdString();
}

}  // namespace test_keepwork
