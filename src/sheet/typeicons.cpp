/*
 * Maps a column's type text to an icon name, and that name to a small pixmap, both through one
 * constant table. For "Ordinal", typeiconname gives "o_blue", and typeicon turns that into a drawn
 * letter O, kept for later calls. The type list stands apart and also holds "-", which has no row
 * in the table.
 */
#include "sheet/typeicons.h"

#include <QFont>
#include <QHash>
#include <QPainter>

namespace lumo {

namespace {

struct typeinfo {
  const char* type;
  const char* icon;
  char letter;
};

// A new row also needs its entry in columntypes and typeiconnames, whose sizes are fixed.
constexpr typeinfo iconic[] = {{"Group", "g_blue", 'G'},
                               {"Ordinal", "o_blue", 'O'},
                               {"Nominal", "n_blue", 'N'},
                               {"Binary", "b_blue", 'B'},
                               {"String", "s_blue", 'S'}};

QPixmap drawicon(char letter) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x20, 0x50, 0xC8));
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font = p.font();
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(image.rect(), Qt::AlignCenter, QString(QChar(letter)));
  // Painting has to end before the image is converted.
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace

const std::array<QString, 6>& columntypes() {
  static const std::array<QString, 6> types = {QStringLiteral("-"),       QStringLiteral("Group"),
                                               QStringLiteral("Ordinal"), QStringLiteral("Nominal"),
                                               QStringLiteral("Binary"),  QStringLiteral("String")};
  return types;
}

bool iscolumntype(const QString& s) {
  // The match is exact, letter case included: "group" is no type.
  for (const QString& t : columntypes())
    if (t == s) return true;
  return false;
}

const std::array<QString, 5>& typeiconnames() {
  static const std::array<QString, 5> names = {QLatin1String(iconic[0].icon), QLatin1String(iconic[1].icon),
                                               QLatin1String(iconic[2].icon), QLatin1String(iconic[3].icon),
                                               QLatin1String(iconic[4].icon)};
  return names;
}

QString typeiconname(const QString& typetext) {
  for (const typeinfo& t : iconic)
    if (typetext == QLatin1String(t.type)) return QLatin1String(t.icon);
  return {};
}

QPixmap typeicon(const QString& name) {
  // The cache has no lock and holds pixmaps, so calls belong on the GUI thread; unknown names are
  // not stored.
  static QHash<QString, QPixmap> cache;
  auto it = cache.constFind(name);
  if (it != cache.constEnd()) return *it;
  for (const typeinfo& t : iconic)
    if (name == QLatin1String(t.icon)) return *cache.insert(name, drawicon(t.letter));
  return {};
}

}  // namespace lumo
