#include "fileio/nexustreefile.h"

#include <QByteArray>

#include "fileio/filetext.h"
#include "fileio/nexusUnit.h"
#include "numlib/codepage.h"
#include "numlib/numtext.h"

namespace lumo {

std::string nexustreeleaf(std::vector<std::string>& names, const std::string& name) {
  names.push_back(name);
  return std::to_string(names.size());
}

std::string nexustreeframe(const std::vector<std::string>& names, std::string_view treetext, bool rooted) {
  // Names go through the translate table: tree readers that take a quoted name in a tree text
  // apart at its blanks read it whole there.
  std::vector<QString> taxa;
  for (const std::string& n : names)
    taxa.push_back(QString::fromStdString(n));
  const QString text = QStringLiteral("#NEXUS\r\n") + nexustaxablock(taxa) +
                       QStringLiteral("begin trees;\r\n") + nexustranslate(taxa) +
                       nexustreeline(QStringLiteral("LUMO_cluster"), QString::fromUtf8(treetext), rooted) +
                       QStringLiteral("end;\r\n");
  return text.toStdString();
}

std::string nexuslength(double x) { return formatgeneral(x, 4, 2, '.'); }

QString savenexustree(const QString& filename, const std::vector<std::string>& names,
                      std::string_view treetext, bool rooted) {
  return savefilebytes(filename, encodetext(QString::fromStdString(nexustreeframe(names, treetext, rooted))));
}

}  // namespace lumo
