// The web map: a browser view showing the page of mappage, driven by one script call per request.
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include "app/helpUnit.h"
#include "app/mapcontrol.h"

namespace lumo {

namespace {

// Each point becomes a two-element list, so the script receives an array of [latitude, longitude]
// pairs in the order of the vector. An empty vector gives an empty array.
QVariantList coordlist(const std::vector<Tmapcoord>& points) {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(points.size()));
  // The inner list is wrapped in a QVariant because appending a bare QVariantList would splice its
  // elements in: two points would then give four loose numbers instead of two pairs.
  for (const Tmapcoord& p : points)
    list.append(QVariant(QVariantList{p.lat, p.lon}));
  return list;
}

// Every drawing call becomes a line of script in pending_. The text leaves for the page once
// loaded_ is set, and drawing calls inside beginupdate and endupdate are held back until the
// outermost endupdate.
class Twebmapcontrol : public Tmapcontrol {
public:
  explicit Twebmapcontrol(QWidget* parent) : Tmapcontrol(parent), box_(new QWidget(parent)) {
    box_->setObjectName(QStringLiteral("TMSFNCMaps1"));
    auto* layout = new QVBoxLayout(box_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The browser view is made on the first show of the box, not here, so a map that is never
    // shown starts no web engine.
    box_->installEventFilter(this);
  }

  QWidget* widget() override { return box_; }
  void beginupdate() override { ++depth_; }
  // Updates nest: with depth_ at 2 the first call only lowers it to 1, and the second reaches 0
  // and sends the queue. A call without a matching beginupdate does nothing, so depth_ never goes
  // negative.
  void endupdate() override {
    if (depth_ > 0 && --depth_ == 0) flush();
  }
  void clearall() override { call(QStringLiteral("clear"), {}); }
  void addmarker(Tmapcoord at, const QString& title, const Tmapicon& icon) override {
    call(QStringLiteral("marker"),
         {at.lat, at.lon, title, icon.url, icon.width, icon.height, icon.anchorx, icon.anchory});
  }
  void addcircle(Tmapcoord centre, double radius, double fillopacity, const QString& fillcolor,
                 const QString& strokecolor, double strokewidth, const QString& name) override {
    call(QStringLiteral("circle"),
         {centre.lat, centre.lon, radius, fillopacity, fillcolor, strokecolor, strokewidth, name});
  }
  void addpolygon(const std::vector<Tmapcoord>& points, double fillopacity, const QString& fillcolor,
                  const QString& strokecolor, double strokewidth) override {
    // The explicit QVariant keeps the whole coordinate list as one argument of the script call.
    call(QStringLiteral("polygon"),
         {QVariant(coordlist(points)), fillopacity, fillcolor, strokecolor, strokewidth});
  }
  void addpolyline(const std::vector<Tmapcoord>& points, const QString& strokecolor,
                   double strokewidth) override {
    call(QStringLiteral("polyline"), {QVariant(coordlist(points)), strokecolor, strokewidth});
  }
  void setzoom(int level) override { call(QStringLiteral("zoom"), {level}); }
  // Before the page has loaded the request is only remembered. It is a flag, not a count, so
  // several early requests are answered by one bounds signal.
  void requestbounds() override {
    if (!loaded_) {
      boundswanted_ = true;
      return;
    }
    askbounds();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Showing the box again after hiding it makes nothing new, since by then either view_ or
    // message_ is set.
    if (watched == box_ && event->type() == QEvent::Show && !view_ && !message_) {
      if (browserdisplay())
        makeview();
      else
        showmessage();
    }
    return Tmapcontrol::eventFilter(watched, event);
  }

private:
  void makeview() {
    view_ = new QWebEngineView(box_);
    view_->setObjectName(QStringLiteral("mapView"));
    // The page is set with a qrc base address and counts as local content, which may not load from
    // remote addresses unless this attribute is on.
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    box_->layout()->addWidget(view_);
    // Only the first successful load counts. After a failed one loaded_ stays false and the calls
    // stay queued. The queue goes out before the bounds are asked for, so the answer reflects
    // calls such as an early setzoom.
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
      if (!ok || loaded_) return;
      loaded_ = true;
      flush();
      if (boundswanted_) askbounds();
    });
    // The signal is connected before the page is set, so the end of loading cannot be missed.
    view_->setHtml(mappage(maptiletemplate(), QStringLiteral("&copy; OpenStreetMap contributors")),
                   QUrl(QStringLiteral("qrc:/map/")));
  }

  // Without a browser the map says so in its place; the window and its data stay as they are.
  void showmessage() {
    message_ = new QLabel(nobrowsertext(), box_);
    message_->setObjectName(QStringLiteral("mapMessage"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    box_->layout()->addWidget(message_);
  }

  void call(const QString& name, const QVariantList& args) {
    pending_ += mapscriptcall(name, args) + QLatin1Char('\n');
    if (depth_ == 0) flush();
  }

  // Calls made before the page has loaded wait for it.
  void flush() {
    // loaded_ is set only by the signal of view_, so past this test view_ is not null.
    if (!loaded_ || pending_.isEmpty()) return;
    view_->page()->runJavaScript(pending_);
    pending_.clear();
  }

  void askbounds() {
    boundswanted_ = false;
    // The answer arrives later, through the callback. A reply such as [59, 10, 60, 11] is emitted
    // as the corners (59, 10) and (60, 11). Anything that is not a list of four values, including
    // a script error, emits nothing.
    view_->page()->runJavaScript(mapscriptcall(QStringLiteral("bounds"), {}), [this](const QVariant& v) {
      const QVariantList b = v.toList();
      if (b.size() != 4) return;
      emit bounds(Tmapcoord{b[0].toDouble(), b[1].toDouble()}, Tmapcoord{b[2].toDouble(), b[3].toDouble()});
    });
  }

  QWidget* box_;
  // Null until the box is first shown, and it stays null where no browser can be displayed.
  QWebEngineView* view_ = nullptr;
  QLabel* message_ = nullptr;
  bool loaded_ = false, boundswanted_ = false;
  int depth_ = 0;
  // Script text not yet sent, one call per line in the order the calls were made.
  QString pending_;
};

}  // namespace

Tmapcontrol* makewebmapcontrol(QWidget* parent) { return new Twebmapcontrol(parent); }

}  // namespace lumo
