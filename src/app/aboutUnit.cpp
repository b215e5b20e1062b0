/*
 * Shows the about box: a rich text label with the version and a link to the manual, and over it a
 * disc whose icon fades in. The constructor builds the widgets and the animation once, and execute
 * fills in the text and restarts the fade each time it is called.
 */
#include "app/aboutUnit.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

#include "app/helpUnit.h"
#include "app/programicon.h"

namespace lumo {

namespace {

// The program has no web site; the link opens the manual that comes with it.
const QString manuallink = QStringLiteral("index.html");

// Paints a red ellipse over its whole area, a circle when the widget is square, with the 64 pixel
// icon centred on it; at a width of 97 the icon starts at (97 - 64) / 2 = 16.
class Tdisc : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawEllipse(rect());
    QPixmap icon = programiconpixmap(64);
    p.drawPixmap((width() - 64) / 2, (height() - 64) / 2, icon);
  }
};

// %1 occurs twice and both places get the version; %2 is the link's target, which reaches openhelp
// as the page.
QString abouttext() {
  const QString version = QStringLiteral(LUMO_VERSION);
  return QStringLiteral(
             "<p style=\"margin:0\"><b><span style=\"font-size:18pt\">Lumo %1</span></b></p>"
             "<p>Statistics and data analysis for the sciences<br>"
             "<a href=\"%2\">The Lumo manual</a></p>"
             "<p>Written by the Lumo project.</p>"
             "<p>To cite the program:<br>The Lumo project. Lumo,<br>version %1.</p>")
      .arg(version, manuallink);
}

}  // namespace

TaboutForm::TaboutForm(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  setObjectName(QStringLiteral("aboutForm"));
  setWindowTitle(QStringLiteral("About"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(433, 265);

  HTMLText = new QLabel(this);
  HTMLText->setObjectName(QStringLiteral("HTMLText"));
  HTMLText->setGeometry(16, 8, 401, 217);
  HTMLText->setTextFormat(Qt::RichText);
  HTMLText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // With external links off, a click emits linkActivated instead of opening a browser.
  HTMLText->setOpenExternalLinks(false);
  // The help window outlives the box: it belongs to the box's owner.
  connect(HTMLText, &QLabel::linkActivated, this,
          [this](const QString& page) { openhelp(parentWidget() ? parentWidget() : this, page); });
  HTMLText->setTextInteractionFlags(Qt::TextBrowserInteraction);

  // A child of the label, so its position counts from the label's corner and it is drawn over the
  // text.
  Circle1 = new Tdisc(HTMLText);
  Circle1->setObjectName(QStringLiteral("Circle1"));
  Circle1->setGeometry(280, 72, 97, 97);
  auto* opacity = new QGraphicsOpacityEffect(Circle1);
  opacity->setOpacity(0);
  Circle1->setGraphicsEffect(opacity);
  // Animates the effect's opacity property, not the widget, over ten seconds.
  FloatAnimation1 = new QPropertyAnimation(opacity, "opacity", this);
  FloatAnimation1->setObjectName(QStringLiteral("FloatAnimation1"));
  FloatAnimation1->setStartValue(0.0);
  FloatAnimation1->setEndValue(1.0);
  FloatAnimation1->setDuration(10000);

  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  closeButton->setGeometry(172, 232, 93, 24);
  connect(closeButton, &QPushButton::clicked, this, &TaboutForm::closeButtonClick);
}

// The fade is stopped and the opacity reset before show, so a box that is already open starts
// again from transparent.
void TaboutForm::execute() {
  HTMLText->setText(abouttext());
  FloatAnimation1->stop();
  // The cast relies on the constructor having installed this kind of effect.
  static_cast<QGraphicsOpacityEffect*>(Circle1->graphicsEffect())->setOpacity(0);
  show();
  FloatAnimation1->start();
  raise();
  activateWindow();
}

void TaboutForm::closeButtonClick() { close(); }

}  // namespace lumo
