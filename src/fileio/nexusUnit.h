// NEXUS files: the DATA, CHARACTERS and TAXA blocks into the spreadsheet, the TREES block into the
// tree collection, and the writer of both. The Newick writer also serves the native data file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <stdexcept>
#include <vector>

#include "numlib/trees.h"
#include "sheet/gridmodel.h"

namespace lumo {

// A read error: the reading stops and the message is shown as the application's error.
class nexuserror : public std::runtime_error {
public:
  explicit nexuserror(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A NEXUS file read character by character, with the one current character that every routine
// below shares: the character read last and not yet consumed. It is decoded as every text file is:
// by its byte-order mark, else as UTF-8 when the whole file is well-formed UTF-8, else in the
// program's code page.
class Tnexusfile {
public:
  // Throws nexuserror when the file cannot be opened.
  explicit Tnexusfile(const QString& fname);

  QChar ch;             // the current character
  bool ended = false;   // there is no current character: the file has been read to its end
  bool quoted = false;  // the last token was a quoted one

  void next();  // the next character of the file becomes current
  qint64 bytesleft() const { return size_ - consumed_; }

private:
  enum class Tdecoding { undecided, cp1252, utf8, utf16 };
  void fill();

  QFile file_;
  QString text_;  // the piece read last, decoded
  qsizetype at_ = 0;
  qint64 size_ = 0, consumed_ = 0;
  // Until a byte above 0x7F comes the file reads the same either way, so the decision (a pass over
  // the rest of the file) waits for one: a file that is not NEXUS at all is never read whole.
  Tdecoding decoding_ = Tdecoding::undecided;
  QStringDecoder decoder_;
};

QString NextToken(Tnexusfile& f);
void SkipToSemicolon(Tnexusfile& f);
// The current character is "[": skips to the matching "]", brackets nested, and makes the
// character after it current.
void SkipComment(Tnexusfile& f);
// The next character that is not inside a comment becomes current.
void NonCommentFileCharacter(Tnexusfile& f);

// What a NEXUS file is read into.
struct Tnexustarget {
  Tgridmodel& grid;
  Ttreelist*& forest;                    // replaced by the trees of a TREES block
  std::vector<QString>& translatenames;  // the numbers of a TRANSLATE command: 0 .. 9999, more for more taxa
};

bool isnexusFile(const QString& fname);
// Reads the file into the target and returns 0; a malformed file throws nexuserror (or the
// conversion error) after closing the file and the grid's update bracket, leaving what was read.
// Shows "Polymorphisms not supported" once after a file with state sets.
int ReadNexusFile(const QString& fname, Tnexustarget target);

// One subtree in Newick notation. A leaf's taxon is the first data row named by its label (after
// translation when translated is set), else the label as a number; it must be a data row.
nodeP readtreenode(Tnexusfile& f, nodeP parent, int nchar, bool translated, const Tgridmodel& grid,
                   const std::vector<QString>& translatenames);

// One subtree in Newick notation, appended to out: plain for NEXUS (leaves by taxon number, lengths
// with a decimal point), spaced for the native data file (leaves by their row names, lengths with
// the program's decimal separator).
void writenexusnode(QString& out, const nodeT* node, bool spaced, const Tgridmodel& grid);

// A taxon or character name as a NEXUS file holds it: quoted (an inner quote doubled) when it is
// empty or holds a blank or NEXUS punctuation, so that it reads back as one name.
QString nexusname(const QString& name);

// A taxon name in a data matrix: blanks as underscores, as the matrix readers of other programs
// take no blank in a name; quoted when it holds an underscore (which unquoted reads as a blank) or
// punctuation, and then with its blanks as they are.
QString nexusmatrixname(const QString& name);
// One line of a data matrix (without its line end): the name, a TAB, then the values; discrete
// states run together with nothing between them, continuous values each followed by a blank.
QString nexusmatrixrow(const QString& name, const std::vector<QString>& values, bool continuous);
// A TAXA block naming the taxa (CR LF lines, "end;" included).
QString nexustaxablock(const std::vector<QString>& names);
// The TRANSLATE command of a TREES block numbering the names from 1 (CR LF lines).
QString nexustranslate(const std::vector<QString>& names);
// "  tree NAME = [&U] NEWICK;" ([&R] for a rooted tree) with its CR LF.
QString nexustreeline(const QString& name, const QString& newick, bool rooted);

// Writes the used block and the trees; 0 on success, 1 after showing the failure.
int writeNexus(const QString& filename, const Tgridmodel& grid, const Ttreelist* forest);

}  // namespace lumo
