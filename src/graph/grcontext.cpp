#include "graph/grcontext.h"

#include "graph/graphprefUnit.h"

#include <QColor>
#include <QPainter>

namespace lumo {

namespace {

// Only a Bbitmap carries a bitmap into a copy. A QImage copy is shared until one side changes it,
// so the copy owns its image without duplicating the pixels.
std::unique_ptr<grobject> copyobject(const grobject& source) {
  auto o = std::make_unique<grobject>(source);
  if (o->otyp != otype::Bbitmap) o->bitmap = QImage();
  return o;
}

} // namespace

QImage makethumbnail(const QImage& source) {
  const QSize size(thumbnailsize, thumbnailsize);
  if (!source.isNull() && source.size() == size) return source;
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::white);
  if (!source.isNull()) {
    QImage scaled = source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage((thumbnailsize - scaled.width()) / 2, (thumbnailsize - scaled.height()) / 2, scaled);
  }
  return out;
}

grcontextP newgraph(const QImage& bitmap, QWidget* paintbox, QWidget* owner) {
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
  return grc;
}

void cleargraph(grcontextP grc) {
  if (!grc) return;
  // Each object releases its bitmap reference, point lists, matrix and text with itself.
  grc->grobjects.clear();
  for (auto* list : {grc->xlabelstringlist.get(), grc->ylabelstringlist.get(), grc->legendstringlist.get()})
    if (list) list->clear();
  grc->legendcolors = TarrayCol();
  grc->ylabelcolors = TarrayCol();
  grc->xlabelpos = TarrayD();
}

void freegraph(grcontextP& grc) {
  if (!grc) return;
  cleargraph(grc);
  if (grc->prefForm) {
    grc->prefForm->close();
    delete grc->prefForm.data();
  }
  delete grc; // with it the string lists, the thumbnail and the files (closed if open)
  grc = nullptr;
}

void copygraph(grcontextP grc, grcontextP& copy) {
  auto* c = new grcontext;
  c->name = grc->name;
  c->thumbnail = makethumbnail(grc->thumbnail);
  c->height = grc->height;
  c->width = grc->width;
  c->xscalestart = grc->xscalestart;
  c->yscalestart = grc->yscalestart;
  c->ellipselevel = grc->ellipselevel;
  c->symbolsize = grc->symbolsize;
  c->xscaleend = grc->xscaleend;
  c->yscaleend = grc->yscaleend;
  c->doublescalefact = grc->doublescalefact;
  c->colorscalemin = grc->colorscalemin;
  c->colorscalemax = grc->colorscalemax;
  c->scalex = grc->scalex;
  c->scaley = grc->scaley;
  c->xlabeloffset = grc->xlabeloffset;
  c->repel = grc->repel;
  c->M = grc->M;
  c->N = grc->N;
  c->vertfontrotation = grc->vertfontrotation;
  c->mintick = grc->mintick;
  c->mintick2 = grc->mintick2;
  c->penwidth = grc->penwidth;
  c->colorscheme = grc->colorscheme;
  c->discretecolorscheme = grc->discretecolorscheme;
  c->fontsize = grc->fontsize;
  c->xlabels = grc->xlabels;
  c->ylabels = grc->ylabels;
  c->grid = grc->grid;
  c->axes = grc->axes;
  c->centerAx = grc->centerAx;
  c->colors = grc->colors;
  c->polargrid = grc->polargrid;
  c->colorscale = grc->colorscale;
  c->ternary = grc->ternary;
  c->legend = grc->legend;
  c->absolutex = grc->absolutex;
  c->absolutey = grc->absolutey;
  c->negativex = grc->negativex;
  c->negativey = grc->negativey;
  c->linearizey = grc->linearizey;
  c->pointsymbols = grc->pointsymbols;
  c->filledpoly = grc->filledpoly;
  c->frame = grc->frame;
  c->blue = grc->blue;
  c->nohorizaxis = grc->nohorizaxis;
  c->novertaxis = grc->novertaxis;
  c->doublescale = grc->doublescale;
  c->flipaxes = grc->flipaxes;
  c->svg = grc->svg;
  c->pdf = grc->pdf;
  c->logx = grc->logx;
  c->logy = grc->logy;
  c->fixedlabels = grc->fixedlabels;
  c->scrollbox = grc->scrollbox;
  c->invertgradient = grc->invertgradient;
  c->reversex = grc->reversex;
  c->equalscales = grc->equalscales;
  c->xlabeltext = grc->xlabeltext;
  c->ylabeltext = grc->ylabeltext;
  c->title = grc->title;
  c->ternarylabel1 = grc->ternarylabel1;
  c->ternarylabel2 = grc->ternarylabel2;
  c->ternarylabel3 = grc->ternarylabel3;
  c->font = grc->font;
  c->framecol = lightblue;
  c->legendcolors = grc->legendcolors;
  c->ylabelcolors = grc->ylabelcolors;
  c->xlabelpos = grc->xlabelpos;
  // The copy outlives the window whose replot the callback is, and a copy has no preferences
  // window that could call it: it is left empty rather than kept dangling.
  copyobjects(c, grc->grobjects);
  copy = c;
}

void copyobjects(grcontextP grc, const Tgrobjectlist& list) {
  grc->grobjects.reserve(grc->grobjects.size() + list.size());
  for (const auto& o : list)
    grc->grobjects.push_back(copyobject(*o));
}

grobject* addobject(grcontextP grc, otype kind, double x1, double y1, double x2, double y2, std::int32_t tag,
                    Talphacolor color) {
  auto o = std::make_unique<grobject>();
  o->otyp = kind;
  o->x1 = x1;
  o->y1 = y1;
  o->x2 = x2;
  o->y2 = y2;
  o->tag = tag;
  o->Color = color;
  grc->grobjects.push_back(std::move(o));
  return grc->grobjects.back().get();
}

void adddot(grcontextP grc, double x, double y, std::int32_t tag, Talphacolor color) {
  addobject(grc, otype::Dot, x, y, x, y, tag, color);
}

void addimage(grcontextP grc, double x, double y, std::int32_t tag, std::int32_t image, Talphacolor color) {
  addobject(grc, otype::Image, x, y, x, y, tag, color)->symbol = image;
}

} // namespace lumo
