/*
 * Governs the life of a graph: making, emptying and freeing it, copying it, and saving and
 * restoring it around a change. A graph owns its objects through its list, and addobject tells
 * graphwatch before it appends to that list. A registry behind a lock keeps a serial number and
 * two marks for each graph from newgraph until freegraph; copies and snapshots are not entered.
 * Copying, saving and restoring share one settings routine and add the name, pictures, string
 * lists and objects as each needs them. A long series can be held as one set object, which
 * setelement unfolds into single dots or lines.
 */
#include "graph/grcontext.h"

#include "graph/graphprefUnit.h"
#include "graph/grwatch.h"

#include <QColor>
#include <QPainter>
#include <mutex>
#include <unordered_map>

namespace lumo {

namespace {

// Only a Bbitmap carries a bitmap into a copy. A QImage copy is shared until one side changes it,
// so the copy owns its image without duplicating the pixels.
std::unique_ptr<grobject> copyobject(const grobject& source) {
  auto o = std::make_unique<grobject>(source);
  if (o->otyp != otype::Bbitmap) o->bitmap = QImage();
  return o;
}

// Every setting a basket copy takes, and the colours of the labels.
void copysettings(const grcontext& from, grcontext& to) {
  // copygraph, snapshotgraph and restoregraph all rely on this list, so a setting added to
  // grcontext needs a line here, or copies lose it and a restore does not put it back. Name,
  // pictures, string lists and objects are left to the callers; the paint box and the preferences
  // window stay with their graph.
  to.height = from.height;
  to.width = from.width;
  to.xscalestart = from.xscalestart;
  to.yscalestart = from.yscalestart;
  to.ellipselevel = from.ellipselevel;
  to.symbolsize = from.symbolsize;
  to.xscaleend = from.xscaleend;
  to.yscaleend = from.yscaleend;
  to.doublescalefact = from.doublescalefact;
  to.colorscalemin = from.colorscalemin;
  to.colorscalemax = from.colorscalemax;
  to.scalex = from.scalex;
  to.scaley = from.scaley;
  to.xlabeloffset = from.xlabeloffset;
  to.repel = from.repel;
  to.M = from.M;
  to.N = from.N;
  to.vertfontrotation = from.vertfontrotation;
  to.mintick = from.mintick;
  to.mintick2 = from.mintick2;
  to.penwidth = from.penwidth;
  to.colorscheme = from.colorscheme;
  to.discretecolorscheme = from.discretecolorscheme;
  to.fontsize = from.fontsize;
  to.xlabels = from.xlabels;
  to.ylabels = from.ylabels;
  to.grid = from.grid;
  to.axes = from.axes;
  to.centerAx = from.centerAx;
  to.colors = from.colors;
  to.polargrid = from.polargrid;
  to.colorscale = from.colorscale;
  to.ternary = from.ternary;
  to.legend = from.legend;
  to.absolutex = from.absolutex;
  to.absolutey = from.absolutey;
  to.negativex = from.negativex;
  to.negativey = from.negativey;
  to.linearizey = from.linearizey;
  to.pointsymbols = from.pointsymbols;
  to.filledpoly = from.filledpoly;
  to.frame = from.frame;
  to.blue = from.blue;
  to.nohorizaxis = from.nohorizaxis;
  to.novertaxis = from.novertaxis;
  to.doublescale = from.doublescale;
  to.flipaxes = from.flipaxes;
  to.svg = from.svg;
  to.pdf = from.pdf;
  to.logx = from.logx;
  to.logy = from.logy;
  to.fixedlabels = from.fixedlabels;
  to.scrollbox = from.scrollbox;
  to.invertgradient = from.invertgradient;
  to.reversex = from.reversex;
  to.equalscales = from.equalscales;
  to.marginleft = from.marginleft;
  to.margintop = from.margintop;
  to.marginright = from.marginright;
  to.marginbottom = from.marginbottom;
  to.xlabeltext = from.xlabeltext;
  to.ylabeltext = from.ylabeltext;
  to.title = from.title;
  to.ternarylabel1 = from.ternarylabel1;
  to.ternarylabel2 = from.ternarylabel2;
  to.ternarylabel3 = from.ternarylabel3;
  to.font = from.font;
  to.legendcolors = from.legendcolors;
  to.groupkeys = from.groupkeys;
  to.ylabelcolors = from.ylabelcolors;
  to.xlabelpos = from.xlabelpos;
  to.framecol = from.framecol;
}

struct graphrecord {
  // 0 stands for no graph: newgraph counts up before it assigns, so the first graph gets 1.
  std::uint64_t serial = 0;
  unsigned mark = 0;
  unsigned picturemark = 0;
};

// The graphs newgraph made and freegraph has not freed.
std::mutex registrylock;
// Keyed by address. A new graph may receive the address of a freed one, but its new serial tells
// the two apart.
std::unordered_map<grcontextP, graphrecord> registry;
std::uint64_t lastserial = 0;

}  // namespace

std::uint64_t graphserial(grcontextP grc) {
  // The pointer is looked up and not followed, so asking about a graph already freed is allowed.
  std::lock_guard hold(registrylock);
  const auto at = registry.find(grc);
  return at == registry.end() ? 0 : at->second.serial;
}

namespace {

unsigned& markof(grcontextP grc, unsigned graphrecord::*which) {
  // Callers get a reference in either case. For an unregistered graph it is this shared variable,
  // set back to 0 at each such lookup, so a mark written there does not last.
  static unsigned none = 0;
  std::lock_guard hold(registrylock);
  const auto at = registry.find(grc);
  if (at == registry.end()) return none = 0;
  // The reference is used after the lock is gone. unordered_map keeps references to its entries
  // valid as it grows, so this one holds until freegraph erases the entry.
  return at->second.*which;
}

}  // namespace

unsigned& graphoutputmark(grcontextP grc) { return markof(grc, &graphrecord::mark); }
unsigned& graphpicturemark(grcontextP grc) { return markof(grc, &graphrecord::picturemark); }

QImage makethumbnail(const QImage& source) {
  const QSize size(thumbnailsize, thumbnailsize);
  // QImage shares its pixels, so handing back a picture of the right size copies none.
  if (!source.isNull() && source.size() == size) return source;
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::white);
  if (!source.isNull()) {
    // A source twice as wide as it is high fills the width and half the height, leaving a quarter
    // of the square white above and below.
    QImage scaled = source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage((thumbnailsize - scaled.width()) / 2, (thumbnailsize - scaled.height()) / 2, scaled);
  }
  return out;
}

grcontextP newgraph(const QImage& bitmap, QWidget* paintbox, QWidget* owner) {
  // The caller owns the graph and ends it with freegraph, which also removes the window and the
  // registry entry made here.
  auto* grc = new grcontext;
  grc->bitmap = bitmap;
  grc->paintbox = paintbox;
  grc->ellipselevel = 95;
  grc->symbolsize = 1.5;
  grc->xscaleend = 1;
  grc->yscaleend = 1;
  grc->repel = 10;
  grc->vertfontrotation = 90;
  grc->mintick = 11;
  grc->mintick2 = 11;
  grc->penwidth = 1;
  grc->fontsize = 11;
  grc->axes = true;
  grc->colors = true;
  grc->frame = true;
  grc->font = QStringLiteral("Arial");
  grc->framecol = lightblue;
  auto* pref = new TgraphprefForm(owner);
  pref->mygrc = grc;
  grc->prefForm = pref;
  // Entered last, once the graph and its window are set up.
  std::lock_guard hold(registrylock);
  registry[grc] = {++lastserial, 0, 0};
  return grc;
}

void cleargraph(grcontextP grc) {
  if (!grc) return;
  // The watcher is told first, while the objects are still there to be saved.
  if (graphwatch.willchange) graphwatch.willchange(grc, Tgraphchange::clearing);
  // Each object releases its bitmap reference, point lists, matrix and text with itself.
  grc->grobjects.clear();
  // The lists are emptied and kept, and one not yet created stays null. Scales, margins, titles
  // and other settings are left as they are.
  for (auto* list : {grc->xlabelstringlist.get(), grc->ylabelstringlist.get(), grc->legendstringlist.get()})
    if (list) list->clear();
  grc->legendcolors = TarrayCol();
  grc->groupkeys.clear();
  grc->ylabelcolors = TarrayCol();
  grc->xlabelpos = TarrayD();
}

void freegraph(grcontextP& grc) {
  if (!grc) return;
  // A graph on its way out is nothing a failed command could put back.
  grc->paintbox = nullptr;
  cleargraph(grc);
  if (grc->prefForm) {
    // The window holds the graph in mygrc, so it goes while the graph still exists.
    grc->prefForm->close();
    delete grc->prefForm.data();
  }
  {
    // The entry goes before the memory does: after the delete another newgraph could get the same
    // address, and this erase would remove its entry.
    std::lock_guard hold(registrylock);
    registry.erase(grc);
  }
  delete grc;  // with it the string lists, the thumbnail and the files (closed if open)
  grc = nullptr;
}

void copygraph(grcontextP grc, grcontextP& copy) {
  // The copy gets no registry entry, so graphserial gives 0 for it. The caller owns it, and
  // whatever copy pointed at before is not freed here.
  auto* c = new grcontext;
  c->name = grc->name;
  c->thumbnail = makethumbnail(grc->thumbnail);
  copysettings(*grc, *c);
  // Must follow copysettings, which has just brought over the source's frame colour.
  c->framecol = lightblue;
  // The copy outlives the window whose replot the callback is, and a copy has no preferences
  // window that could call it: it is left empty rather than kept dangling.
  copyobjects(c, grc->grobjects);
  copy = c;
}

Tgraphsnapshot snapshotgraph(grcontextP grc, Tsnapshotobjects objects) {
  Tgraphsnapshot snapshot;
  snapshot.state = std::make_unique<grcontext>();
  grcontext* s = snapshot.state.get();
  copysettings(*grc, *s);
  s->name = grc->name;
  s->bitmap = grc->bitmap;
  s->thumbnail = grc->thumbnail;
  switch (objects) {
  case Tsnapshotobjects::copy:
    copyobjects(s, grc->grobjects);
    break;
  case Tsnapshotobjects::take:
    // The objects themselves move, so pointers to them stay valid, but the graph has none until it
    // is refilled or restored.
    s->grobjects = std::move(grc->grobjects);
    break;
  case Tsnapshotobjects::none:
    // Notes just the places of the Txt objects, by index, so the list must keep its order until
    // the restore.
    snapshot.objects = false;
    for (std::size_t i = 0; i < grc->grobjects.size(); ++i) {
      const grobject& o = *grc->grobjects[i];
      if (o.otyp == otype::Txt) snapshot.labels.push_back({i, o.x1, o.y1});
    }
    break;
  }
  auto copylist = [](const std::unique_ptr<QStringList>& from, std::unique_ptr<QStringList>& to) {
    // A null list stays null in the snapshot, which putback reads as a list to remove.
    if (from) to = std::make_unique<QStringList>(*from);
  };
  copylist(grc->xlabelstringlist, s->xlabelstringlist);
  copylist(grc->ylabelstringlist, s->ylabelstringlist);
  copylist(grc->legendstringlist, s->legendstringlist);
  return snapshot;
}

void restoregraph(grcontextP grc, Tgraphsnapshot& snapshot) {
  // Settings, pictures and string lists are copied out of the snapshot, but its objects are moved,
  // so it can give them back once.
  grcontext& saved = *snapshot.state;
  copysettings(saved, *grc);
  grc->name = saved.name;
  grc->bitmap = saved.bitmap;
  grc->thumbnail = saved.thumbnail;
  if (snapshot.objects) {
    // The assignment destroys the objects the graph holds now, and pointers to them end with it.
    grc->grobjects = std::move(saved.grobjects);
  } else {
    // The objects are the saved graph's own again by now (a save of them, made later, is put back
    // first), so the places go back by position in the list.
    for (const auto& place : snapshot.labels)
      if (place.index < grc->grobjects.size() && grc->grobjects[place.index]->otyp == otype::Txt) {
        // Index and type are tested first, so a place that no longer belongs to a label is passed
        // over.
        grc->grobjects[place.index]->x1 = place.x1;
        grc->grobjects[place.index]->y1 = place.y1;
      }
  }
  // The windows hold no pointer into the lists, so a list the command created may go again.
  auto putback = [](std::unique_ptr<QStringList>& from, std::unique_ptr<QStringList>& to) {
    if (!from) {
      to.reset();
    } else if (to) {
      *to = *from;
    } else {
      to = std::make_unique<QStringList>(*from);
    }
  };
  putback(saved.xlabelstringlist, grc->xlabelstringlist);
  putback(saved.ylabelstringlist, grc->ylabelstringlist);
  putback(saved.legendstringlist, grc->legendstringlist);
}

void copyobjects(grcontextP grc, const Tgrobjectlist& list) {
  // Appends to what grc already holds, without calling graphwatch; reserving room for both lets
  // the list grow once.
  grc->grobjects.reserve(grc->grobjects.size() + list.size());
  for (const auto& o : list)
    grc->grobjects.push_back(copyobject(*o));
}

grobject* addobject(grcontextP grc, otype kind, double x1, double y1, double x2, double y2, std::int32_t tag,
                    Talphacolor color) {
  // Called before the append, so a watcher can still save the state without the new object.
  if (graphwatch.willchange) graphwatch.willchange(grc, Tgraphchange::objects);
  auto o = std::make_unique<grobject>();
  o->otyp = kind;
  o->x1 = x1;
  o->y1 = y1;
  o->x2 = x2;
  o->y2 = y2;
  o->tag = tag;
  o->Color = color;
  grc->grobjects.push_back(std::move(o));
  // The list holds pointers, so this address stays valid while more objects are added, until the
  // object itself is removed.
  return grc->grobjects.back().get();
}

void adddot(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Dot, x, y, x, y, tag, color);
}

namespace grcontextsets {

grobject* addset(grcontextP grc, otype kind, std::vector<double> x, std::vector<double> y, std::int32_t tag,
                 Talphacolor color) {
  // Read before the vectors are moved away. A set's own coordinates are its first point, or 0 when
  // it is empty.
  const double x1 = x.empty() ? 0 : x[0], y1 = y.empty() ? 0 : y[0];
  grobject* o = addobject(grc, kind, x1, y1, x1, y1, tag, color);
  // -1 stands for the graph's pen width, and setelement passes it on to each element.
  o->width = -1;
  o->pointlistx = std::move(x);
  o->pointlisty = std::move(y);
  return o;
}

}  // namespace grcontextsets

grobject* adddotset(grcontextP grc, std::vector<double> x, std::vector<double> y, std::int32_t tag,
                    Talphacolor color) {
  return grcontextsets::addset(grc, otype::Dotset, std::move(x), std::move(y), tag, color);
}

grobject* addlineset(grcontextP grc, std::vector<double> x, std::vector<double> y, std::int32_t tag,
                     Talphacolor color) {
  return grcontextsets::addset(grc, otype::Lineset, std::move(x), std::move(y), tag, color);
}

std::size_t setelements(const grobject& set) {
  // The shorter list counts, so no element reads past either one. A line takes two entries and an
  // odd last one is left out: 7 entries make 3 lines.
  const std::size_t n = std::min(set.pointlistx.size(), set.pointlisty.size());
  return set.otyp == otype::Lineset ? n / 2 : n;
}

void setelement(const grobject& set, std::size_t k, grobject& o) {
  // o is filled in place, so one object can serve for every element in a loop; fields not set here
  // keep what they had. k must be below setelements(set), as the lists are read unchecked.
  o.Color = set.Color;
  o.fillColor = set.fillColor;
  o.style = set.style;
  o.tag = set.tag;
  o.width = set.width;
  if (set.otyp == otype::Lineset) {
    o.otyp = otype::Line;
    // Line k joins entries 2k and 2k + 1: for k = 2 these are 4 and 5.
    o.x1 = set.pointlistx[2 * k];
    o.y1 = set.pointlisty[2 * k];
    o.x2 = set.pointlistx[2 * k + 1];
    o.y2 = set.pointlisty[2 * k + 1];
  } else {
    o.otyp = otype::Dot;
    // Both ends are set, or an o used before for a line would keep its old second point.
    o.x1 = o.x2 = set.pointlistx[k];
    o.y1 = o.y2 = set.pointlisty[k];
  }
}

void addimage(grcontextP grc, double x, double y, std::int32_t tag, std::int32_t image, Talphacolor color) {
  // symbol carries the image number, which addsymbol counts from 1.
  addobject(grc, otype::Image, x, y, x, y, tag, color)->symbol = image;
}

}  // namespace lumo
