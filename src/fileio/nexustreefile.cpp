#include "fileio/nexustreefile.h"

#include <QByteArray>

#include "fileio/filetext.h"
#include "numlib/codepage.h"
#include "numlib/numtext.h"

namespace lumo {

std::string nexustreeframe(std::string_view treetext) {
  std::string s = "#NEXUS\r\nbegin trees;\r\n\r\nutree LUMO_cluster=\r\n";
  s += treetext;
  s += ";\r\n\r\nend;\r\n";
  return s;
}

std::string nexuslength(double x) { return formatgeneral(x, 4, 2, '.'); }

QString savenexustree(const QString& filename, std::string_view treetext) {
  return savefilebytes(filename, encodetext(QString::fromStdString(nexustreeframe(treetext))));
}

}  // namespace lumo
