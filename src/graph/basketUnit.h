// The graphics basket, created at start and kept for the whole run; graphs are collected in it.
#pragma once

#include <QWidget>

namespace lumo {

class TbasketForm : public QWidget {
  Q_OBJECT
public:
  explicit TbasketForm(QWidget* owner = nullptr);
};

}  // namespace lumo
