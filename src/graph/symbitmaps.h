// The eight image symbols "Image 1" to "Image 8": pictures loaded from files that rows can use as
// their plot symbol. One table for the whole program, read by the spreadsheet's row headers, the
// graphs and the data file; an unloaded slot holds an empty image.
#pragma once

#include <QImage>
#include <array>

namespace lumo {

class Tsymbitmaps {
public:
  static constexpr int count = 8;
  // Slots 1 to 8; any other number throws rangeerror.
  QImage& operator[](int slot);
  const QImage& operator[](int slot) const;
  // Every slot empty again.
  void clear();

private:
  std::array<QImage, count> images_;
};

Tsymbitmaps& symbitmaps();

}  // namespace lumo
