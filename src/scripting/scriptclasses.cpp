/*
 * Gives scripts message boxes and a small set of dialog objects that wrap Qt widgets. The two
 * registration functions hand the engine lambdas; the objects these create answer reads and calls
 * in invoke and property writes in assign, both matching member names in lower case. Wrappers hold
 * their widgets through QPointer, so a widget deleted along with its Qt parent leaves a dead
 * object instead of a dangling pointer. A button's modal result reaches its form through
 * QDialog::done, and modal dialogs run through platform::execdialog.
 */
#include "scripting/scriptclasses.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/dialogs.h"

namespace lumo {

using script::machine;
using script::resultkind;
using script::scriptfault;
using script::value;

namespace {

// Both directions go through UTF-8, which is what Qt's std::string conversions use.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// The button codes of MessageDlg and what pressing each returns.
enum { mbYes = 0, mbNo = 1, mbOK = 2, mbCancel = 3 };
// None of these is 0, because 0 stands for a dialog that has no result.
constexpr int mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

// Builds the box, runs it modally and returns the mr code of the button pressed. buttons may be an
// array of codes, a single code or unassigned.
int messagedlg(const QString& text, int type, const value& buttons) {
  static const char* captions[] = {"Warning", "Error", "Information", "Confirm"};
  static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                 QStyle::SP_MessageBoxInformation,
                                                 QStyle::SP_MessageBoxQuestion};
  std::vector<int64_t> codes;
  if (buttons.isarray())
    for (auto& v : buttons.array()->items())
      codes.push_back(script::tointeger(v));
  else if (!buttons.isunassigned())
    codes.push_back(script::tointeger(buttons));
  // Flags rather than a list, so duplicates merge and codes outside 0 to 3 drop out: 0, 1, 1, 9
  // gives Yes and No. If nothing remains, OK is offered, so the box has at least one button.
  bool want[4] = {false, false, false, false};
  for (int64_t c : codes)
    if (c >= 0 && c < 4) want[c] = true;
  if (!want[0] && !want[1] && !want[2] && !want[3]) want[mbOK] = true;

  QDialog d;
  // An unknown type gets an empty title and no icon, which also keeps the index inside the two
  // four-entry tables.
  const bool known = type >= 0 && type < 4;
  d.setWindowTitle(QLatin1String(known ? captions[type] : ""));
  auto* outer = new QVBoxLayout(&d);
  auto* top = new QHBoxLayout;
  if (known) {
    auto* icon = new QLabel(&d);
    icon->setPixmap(d.style()->standardIcon(icons[type]).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* label = new QLabel(text, &d);
  label->setObjectName(QStringLiteral("message"));
  top->addWidget(label, 1);
  outer->addLayout(top);
  auto* row = new QHBoxLayout;
  row->addStretch();
  // Fixes the order of the buttons on screen, whatever order the script listed them in. Each code
  // also indexes want and results, so the mb codes and both arrays must change together.
  static const std::pair<int, const char*> order[] = {
      {mbYes, "Yes"}, {mbNo, "No"}, {mbOK, "OK"}, {mbCancel, "Cancel"}};
  static const int results[] = {mrYes, mrNo, mrOk, mrCancel};
  for (auto& [code, caption] : order) {
    if (!want[code]) continue;
    auto* b = new QPushButton(QLatin1String(caption), &d);
    b->setObjectName(QLatin1String(caption));
    const int r = results[code];
    // r is captured by value because it ends with this pass of the loop; d can be held by
    // reference because the buttons are its children and go with it.
    QObject::connect(b, &QPushButton::clicked, &d, [&d, r] { d.done(r); });
    row->addWidget(b);
  }
  outer->addLayout(row);
  const int r = platform::execdialog(d);
  // Closed without a button: as Cancel where there is one.
  return r == 0 && want[mbCancel] ? mrCancel : r;
}

// An object that stands for a widget of the script's own.
class widgetobject : public script::scriptobject {
public:
  // Null once Qt has deleted the widget, as the subclasses answer from a QPointer.
  virtual QWidget* widget() const = 0;
  bool alive() const override { return !freed && widget() != nullptr; }
  // Deleting a widget deletes its Qt children too, so releasing a form also ends the controls
  // placed on it, and their wrappers then report that they are no longer alive.
  void release() override { delete widget(); }

protected:
  value size(const std::string& m) const {
    return value(int64_t(m == "width" ? widget()->width() : widget()->height()));
  }
  // Returns false for any other member, so assign can try it last and raise the unknown-member
  // fault itself. resize takes both dimensions, hence the unchanged one is read back from the
  // widget.
  bool setsize(const std::string& m, const value& v) {
    if (m == "width")
      widget()->resize(int(script::tointeger(v)), widget()->height());
    else if (m == "height")
      widget()->resize(widget()->width(), int(script::tointeger(v)));
    else
      return false;
    return true;
  }
};

// Turns an owner or parent argument into its wrapper; unassigned means none and gives null. The
// alive check comes before callers use widget(), which would be null for a dead object. The
// pointer is not owning: the script value keeps the object.
widgetobject* asparent(const value& v) {
  if (v.isunassigned()) return nullptr;
  auto* w = v.isobject() ? dynamic_cast<widgetobject*>(v.object().get()) : nullptr;
  if (!w) throw scriptfault("The owner or parent must be a form or a control");
  if (!w->alive()) throw scriptfault("Object has been freed");
  return w;
}

// A dialog window of its own even when it has an owner, which then only decides when Qt deletes
// it. Destroying the wrapper does not delete the window; release or the end of the owner does.
class formobject : public widgetobject {
public:
  explicit formobject(QWidget* owner) : d_(new QDialog(owner, Qt::Dialog)) { d_->resize(320, 240); }
  std::string classname() const override { return "TscriptForm"; }
  QWidget* widget() const override { return d_.data(); }

  value invoke(const std::string& m, std::vector<value>& args) override {
    if (!args.empty()) unknownmember(m);
    if (m == "caption") return value(ss(d_->windowTitle()));
    if (m == "width" || m == "height") return size(m);
    if (m == "modalresult") return value(int64_t(d_->result()));
    if (m == "show") {
      d_->show();
      return value();
    }
    if (m == "showmodal") {
      // Drops the result of an earlier run, so modalresult does not report an old answer while the
      // form is open again.
      d_->setResult(0);
      return value(int64_t(platform::execdialog(*d_)));
    }
    if (m == "close") {
      // Closing counts as Cancel and leaves 2 in modalresult. A form that is not visible is
      // skipped, so the result it already has is kept.
      if (d_->isVisible()) d_->done(mrCancel);
      return value();
    }
    unknownmember(m);
  }

  void assign(const std::string& m, const value& v) override {
    if (m == "caption") {
      d_->setWindowTitle(qs(script::textform(v)));
    } else if (m == "modalresult") {
      // A non-zero value closes the form with that result, so assigning 6 ends it as Yes would; 0
      // only clears the result and leaves the form open.
      const int r = int(script::tointeger(v));
      if (r != 0)
        d_->done(r);
      else
        d_->setResult(0);
    } else if (!setsize(m, v)) {
      unknownmember(m);
    }
  }

private:
  QPointer<QDialog> d_;
};

// A live view of a widget's place, not a snapshot: reads ask the widget and writes move it at
// once, in coordinates relative to its Qt parent. It does not own the widget, so release has
// nothing to delete.
class positionobject : public script::scriptobject {
public:
  explicit positionobject(QWidget* w) : w_(w) {}
  std::string classname() const override { return "TPosition"; }
  bool alive() const override { return w_ != nullptr; }
  void release() override {}
  value invoke(const std::string& m, std::vector<value>& args) override {
    if (args.empty() && m == "x") return value(int64_t(w_->x()));
    if (args.empty() && m == "y") return value(int64_t(w_->y()));
    unknownmember(m);
  }
  void assign(const std::string& m, const value& v) override {
    const int c = int(script::tointeger(v));
    if (m == "x")
      w_->move(c, w_->y());
    else if (m == "y")
      w_->move(w_->x(), c);
    else
      unknownmember(m);
  }

private:
  QPointer<QWidget> w_;
};

enum class controlkind { button, edit, label, checkbox };

// One class for all four control kinds. k_ decides which Qt widget the constructor makes and which
// members exist beyond the common ones. Until the script assigns a parent, the widget stays hidden
// under the owner it was made with.
class controlobject : public widgetobject {
public:
  controlobject(controlkind k, QWidget* owner, const char* name) : k_(k), name_(name), holder_(owner) {
    switch (k) {
    case controlkind::button: {
      auto* b = new QPushButton(owner);
      // In a dialog Qt makes push buttons auto-default, and Enter pressed in an edit field would
      // then click one of them.
      b->setAutoDefault(false);
      // The window is looked up at the click, so the button acts on the form it sits on by then. A
      // button whose modalresult was never set reads 0 and closes nothing.
      QObject::connect(b, &QPushButton::clicked, b, [b] {
        // A button with a modal result closes its form with it.
        const int r = b->property("modalresult").toInt();
        if (auto* d = qobject_cast<QDialog*>(b->window()); d && r != 0) d->done(r);
      });
      w_ = b;
      break;
    }
    case controlkind::edit:
      w_ = new QLineEdit(owner);
      break;
    case controlkind::label:
      w_ = new QLabel(owner);
      break;
    case controlkind::checkbox:
      w_ = new QCheckBox(owner);
      break;
    }
    w_->resize(k == controlkind::edit ? 100 : 80, 22);
    // Shown once it has a parent, as the control of a form is.
    w_->hide();
  }
  std::string classname() const override { return name_; }
  QWidget* widget() const override { return w_.data(); }

  value invoke(const std::string& m, std::vector<value>& args) override {
    if (!args.empty()) unknownmember(m);
    if (m == "parent") return parent_;
    // A new object on each read, but all of them refer to the same widget, so writing x or y
    // through any of them moves the control.
    if (m == "position") return value(script::objectptr(std::make_shared<positionobject>(w_.data())));
    if (m == "width" || m == "height") return size(m);
    // Answers what the script asked for, not what is on screen: a control without a parent reports
    // true while it is hidden.
    if (m == "visible") return value(visible_);
    if (m == "enabled") return value(w_->isEnabled());
    if (m == "text") return value(ss(text()));
    if (m == "modalresult" && k_ == controlkind::button)
      return value(int64_t(w_->property("modalresult").toInt()));
    if (m == "ischecked" && k_ == controlkind::checkbox)
      return value(static_cast<QCheckBox*>(w_.data())->isChecked());
    unknownmember(m);
  }

  void assign(const std::string& m, const value& v) override {
    if (m == "parent") {
      // Resolved before anything changes, so an invalid parent raises its fault and leaves the
      // control where it was.
      widgetobject* p = asparent(v);
      w_->setParent(p ? p->widget() : holder_.data());
      parent_ = p ? v : value();
      // Must follow setParent, which hides the widget. Without a parent the control goes back to
      // its first owner and stays hidden, whatever visible_ says.
      w_->setVisible(p && visible_);
    } else if (m == "visible") {
      // Remembered even without a parent; the parent assignment applies it later.
      visible_ = script::toboolean(v);
      if (!parent_.isunassigned()) w_->setVisible(visible_);
    } else if (m == "enabled") {
      w_->setEnabled(script::toboolean(v));
    } else if (m == "text") {
      settext(qs(script::textform(v)));
    } else if (m == "modalresult" && k_ == controlkind::button) {
      w_->setProperty("modalresult", int(script::tointeger(v)));
    } else if (m == "ischecked" && k_ == controlkind::checkbox) {
      static_cast<QCheckBox*>(w_.data())->setChecked(script::toboolean(v));
    } else if (!setsize(m, v)) {
      unknownmember(m);
    }
  }

private:
  // The static casts here and in settext hold because k_ is set once, in the constructor, together
  // with the widget of that type.
  QString text() const {
    switch (k_) {
    case controlkind::button:
      return static_cast<QPushButton*>(w_.data())->text();
    case controlkind::edit:
      return static_cast<QLineEdit*>(w_.data())->text();
    case controlkind::label:
      return static_cast<QLabel*>(w_.data())->text();
    case controlkind::checkbox:
      return static_cast<QCheckBox*>(w_.data())->text();
    }
    return {};
  }
  void settext(const QString& t) {
    switch (k_) {
    case controlkind::button:
      static_cast<QPushButton*>(w_.data())->setText(t);
      break;
    case controlkind::edit:
      static_cast<QLineEdit*>(w_.data())->setText(t);
      break;
    case controlkind::label:
      static_cast<QLabel*>(w_.data())->setText(t);
      break;
    case controlkind::checkbox:
      static_cast<QCheckBox*>(w_.data())->setText(t);
      break;
    }
  }

  controlkind k_;
  std::string name_;
  // The owner from construction, which takes the widget back when the script sets parent to
  // unassigned.
  QPointer<QWidget> holder_;
  QPointer<QWidget> w_;
  value parent_;
  bool visible_ = true;
};

}  // namespace

void addscriptdialogs(script::engine& e) {
  e.defineroutine("ShowMessage", 1, resultkind::none,
                  [](machine& m) { platform::showinformation(qs(m.argstring(0))); });
  e.defineroutine("MessageDlg", 4, resultkind::integer, [](machine& m) {
    m.setresult(value(int64_t(messagedlg(qs(m.argstring(0)), int(m.arginteger(1)), m.arg(2)))));
  });
  // The mt values are positions in the caption and icon tables of messagedlg, so the two must be
  // kept in step.
  const std::pair<const char*, int> constants[] = {
      {"mtWarning", 0}, {"mtError", 1}, {"mtInformation", 2},   {"mtConfirmation", 3}, {"mbYes", mbYes},
      {"mbNo", mbNo},   {"mbOK", mbOK}, {"mbCancel", mbCancel}, {"mrYes", mrYes},      {"mrNo", mrNo}};
  for (auto& [name, v] : constants)
    e.addconstant(name, value(v));
}

// Registers the form and the four controls, each created with one argument, its owner. The holder
// is captured as a QPointer: should it be destroyed before the engine, a later ownerless window
// gets a null parent instead of a dangling one.
void addscriptclasses(script::engine& e, QWidget* holder) {
  QPointer<QWidget> h(holder);
  auto ownerof = [h](machine& m) -> QWidget* {
    widgetobject* o = asparent(m.arg(0));
    return o ? o->widget() : h.data();
  };
  e.defineclass("TscriptForm", 1, [ownerof](machine& m) -> script::objectptr {
    return std::make_shared<formobject>(ownerof(m));
  });
  const std::pair<const char*, controlkind> controls[] = {{"TButton", controlkind::button},
                                                          {"TEdit", controlkind::edit},
                                                          {"TLabel", controlkind::label},
                                                          {"TCheckBox", controlkind::checkbox}};
  for (auto& [name, kind] : controls) {
    // The init captures copy kind and name out of the structured binding, whose loop variables are
    // gone when the engine calls this. name points to a string literal, so the pointer itself
    // stays valid.
    e.defineclass(name, 1, [ownerof, kind = kind, name = name](machine& m) -> script::objectptr {
      return std::make_shared<controlobject>(kind, ownerof(m), name);
    });
  }
}

}  // namespace lumo
