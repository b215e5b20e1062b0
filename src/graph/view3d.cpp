#include "graph/view3d.h"

#include <xcb/xcb.h>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QMatrix4x4>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QSurfaceFormat>
#include <QTimer>
#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QGeometry>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QConeMesh>
#include <Qt3DExtras/QCuboidMesh>
#include <Qt3DExtras/QCylinderMesh>
#include <Qt3DExtras/QDiffuseMapMaterial>
#include <Qt3DExtras/QDiffuseSpecularMaterial>
#include <Qt3DExtras/QSphereMesh>
#include <Qt3DExtras/QTextureMaterial>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QCameraSelector>
#include <Qt3DRender/QClearBuffers>
#include <Qt3DRender/QCullFace>
#include <Qt3DRender/QDepthTest>
#include <Qt3DRender/QDirectionalLight>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QMultiSampleAntiAliasing>
#include <Qt3DRender/QPaintedTextureImage>
#include <Qt3DRender/QRenderCapture>
#include <Qt3DRender/QRenderSettings>
#include <Qt3DRender/QRenderStateSet>
#include <Qt3DRender/QRenderSurfaceSelector>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QViewport>
#include <cstring>
#include <unordered_map>

#include "graph/grexport.h"
#include "platform/dialogs.h"

namespace lumo {

namespace {

using Qt3DCore::QEntity;

// The scene's Y points down and its Z away from the viewer; the renderer's Y points up and its Z
// towards the viewer. Turning the scene half round about X maps one onto the other.
const QMatrix4x4 flip(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);

QVector3D toscreen(const Tvec3& v) { return {float(v.x), float(-v.y), float(-v.z)}; }

QColor colour(Talphacolor c) { return QColor::fromRgba(c); }

// The object's placement in the scene: position, turn, size times scale.
QMatrix4x4 placement(const Tobject3d& o) {
  QMatrix4x4 m;
  m.translate(float(o.position.x), float(o.position.y), float(o.position.z));
  const Tmatrix3 r = rotationmatrix(o.rotation);
  const QMatrix4x4 turn{float(r[0][0]),
                        float(r[0][1]),
                        float(r[0][2]),
                        0,
                        float(r[1][0]),
                        float(r[1][1]),
                        float(r[1][2]),
                        0,
                        float(r[2][0]),
                        float(r[2][1]),
                        float(r[2][2]),
                        0,
                        0,
                        0,
                        0,
                        1};
  m *= turn;
  // A flat shape (a text's quad, a grid plane) has no depth of its own; a zero scale would leave a
  // matrix that the renderer's transform cannot take apart into a turn and a size, and the shape
  // would not be drawn at all.
  double depth = o.depth * o.scale.z;
  if (depth == 0 && (o.kind == Tshape3d::text || o.kind == Tshape3d::gridplane)) depth = 1;
  m.scale(float(o.width * o.scale.x), float(o.height * o.scale.y), float(depth));
  return m;
}

class Timagetexture : public Qt3DRender::QPaintedTextureImage {
public:
  explicit Timagetexture(const QImage& image) : image_(image) { setSize(image.size()); }
  void setimage(const QImage& image) {
    image_ = image;
    setSize(image.size());
    update();
  }

protected:
  void paint(QPainter* painter) override {
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(0, 0, image_);
  }

private:
  QImage image_;
};

Qt3DRender::QTexture2D* newtexture(const QImage& image, Qt3DCore::QNode* parent) {
  auto* t = new Qt3DRender::QTexture2D(parent);
  t->setMinificationFilter(Qt3DRender::QAbstractTexture::Linear);
  t->setMagnificationFilter(Qt3DRender::QAbstractTexture::Linear);
  t->setWrapMode(Qt3DRender::QTextureWrapMode(Qt3DRender::QTextureWrapMode::ClampToEdge));
  t->addTextureImage(new Timagetexture(image));
  return t;
}

void settextureimage(Qt3DRender::QAbstractTexture* t, const QImage& image) {
  if (auto* img = dynamic_cast<Timagetexture*>(t->textureImages().value(0))) img->setimage(image);
}

Qt3DCore::QAttribute* attribute(Qt3DCore::QGeometry* g, const QString& name, const QByteArray& data, int size,
                                uint count) {
  auto* buffer = new Qt3DCore::QBuffer(g);
  buffer->setData(data);
  auto* a = new Qt3DCore::QAttribute(g);
  a->setName(name);
  a->setAttributeType(Qt3DCore::QAttribute::VertexAttribute);
  a->setVertexBaseType(Qt3DCore::QAttribute::Float);
  a->setVertexSize(uint(size));
  a->setBuffer(buffer);
  a->setByteStride(uint(size * sizeof(float)));
  a->setCount(count);
  g->addAttribute(a);
  return a;
}

QByteArray bytes(const void* data, std::size_t n) {
  return QByteArray(static_cast<const char*>(data), qsizetype(n));
}

// A geometry of our own vertices (in the scene's axes), normals, texture coordinates and indices.
Qt3DRender::QGeometryRenderer* newgeometry(const std::vector<float>& positions,
                                           const std::vector<float>& normals,
                                           const std::vector<float>& texcoords,
                                           const std::vector<std::uint32_t>& indices,
                                           Qt3DRender::QGeometryRenderer::PrimitiveType type,
                                           Qt3DCore::QNode* parent) {
  auto* renderer = new Qt3DRender::QGeometryRenderer(parent);
  auto* g = new Qt3DCore::QGeometry(renderer);
  const uint n = uint(positions.size() / 3);
  auto* pos = attribute(g, Qt3DCore::QAttribute::defaultPositionAttributeName(),
                        bytes(positions.data(), positions.size() * sizeof(float)), 3, n);
  attribute(g, Qt3DCore::QAttribute::defaultNormalAttributeName(),
            bytes(normals.data(), normals.size() * sizeof(float)), 3, n);
  attribute(g, Qt3DCore::QAttribute::defaultTextureCoordinateAttributeName(),
            bytes(texcoords.data(), texcoords.size() * sizeof(float)), 2, n);
  auto* ib = new Qt3DCore::QBuffer(g);
  ib->setData(bytes(indices.data(), indices.size() * sizeof(std::uint32_t)));
  auto* index = new Qt3DCore::QAttribute(g);
  index->setAttributeType(Qt3DCore::QAttribute::IndexAttribute);
  index->setVertexBaseType(Qt3DCore::QAttribute::UnsignedInt);
  index->setBuffer(ib);
  index->setCount(uint(indices.size()));
  g->addAttribute(index);
  g->setBoundingVolumePositionAttribute(pos);
  renderer->setGeometry(g);
  renderer->setPrimitiveType(type);
  return renderer;
}

// A text's picture: the text in its box of 100 x 10, aligned as asked, on a transparent ground.
QImage textimage(const Tobject3d& o, Talphacolor c) {
  QImage image(1000, 100, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(80);
  p.setFont(font);
  p.setPen(colour(c));
  const int flags = Qt::AlignVCenter | (o.align == Ttextalign::left    ? Qt::AlignLeft
                                        : o.align == Ttextalign::right ? Qt::AlignRight
                                                                       : Qt::AlignHCenter);
  p.drawText(image.rect(), flags, o.text);
  return image;
}

bool translucent(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) < 255) return true;
  return false;
}

bool samematerial(const Tmaterial3d& a, const Tmaterial3d& b) {
  return a.kind == b.kind && a.ambient == b.ambient && a.diffuse == b.diffuse && a.emissive == b.emissive &&
         a.specular == b.specular && a.shininess == b.shininess && a.colour == b.colour &&
         a.texture.cacheKey() == b.texture.cacheKey();
}

}  // namespace

struct Tview3d::Trenderer {
  Qt3DExtras::Qt3DWindow* window = nullptr;
  QWidget* container = nullptr;
  bool shown = false;  // the window was shown, and its engine took the entities
  QEntity* root = nullptr;
  Qt3DRender::QRenderCapture* capture = nullptr;
  Qt3DRender::QDirectionalLight* light = nullptr;
  Qt3DRender::QGeometryRenderer *sphere = nullptr, *cube = nullptr, *cone = nullptr, *cylinder = nullptr,
                                *quad = nullptr, *grid = nullptr;

  struct Tmaterialcopy {
    Tmaterial3d seen;
    Qt3DRender::QMaterial* material = nullptr;
    Qt3DRender::QAbstractTexture* texture = nullptr;
  };
  std::vector<Tmaterialcopy> materials;
  struct Tmeshcopy {
    const float* data = nullptr;
    std::size_t size = 0;
    Qt3DRender::QGeometryRenderer* renderer = nullptr;
    QMatrix4x4 fit;  // stretches the mesh's extent onto a unit box about the origin
  };
  std::vector<Tmeshcopy> meshes;
  struct Tentitycopy {
    Tobject3d seen;
    QEntity* entity = nullptr;
    Qt3DCore::QTransform* transform = nullptr;
    Qt3DRender::QGeometryRenderer* geometry = nullptr;
    Qt3DRender::QMaterial* material = nullptr;
    // Texts and grid planes have a material of their own.
    Qt3DRender::QMaterial* own = nullptr;
    Qt3DRender::QAbstractTexture* owntexture = nullptr;
    Talphacolor owncolour = 0;
    int materialindex = -2;
    bool fresh = true;
  };
  std::unordered_map<int, Tentitycopy> entities;

  void build();
  void update(Tscene3d& scene, QSize size);
  void updatematerial(Tmaterialcopy& copy, const Tmaterial3d& m);
  Qt3DRender::QMaterial* newmaterial(const Tmaterial3d& m, Qt3DRender::QAbstractTexture*& texture);
  void updateentity(Tentitycopy& e, const Tobject3d& o, Tscene3d& scene, bool force);
};

void Tview3d::Trenderer::build() {
  using namespace Qt3DRender;
  root = new QEntity;
  auto* selector = new QRenderSurfaceSelector;
  auto* viewport = new QViewport(selector);
  auto* cameraselector = new QCameraSelector(viewport);
  cameraselector->setCamera(window->camera());
  auto* clear = new QClearBuffers(cameraselector);
  clear->setBuffers(QClearBuffers::ColorDepthBuffer);
  clear->setClearColor(Qt::white);
  auto* states = new QRenderStateSet(clear);
  auto* cull = new QCullFace(states);
  cull->setMode(QCullFace::Back);
  auto* depth = new QDepthTest(states);
  depth->setDepthFunction(QDepthTest::LessOrEqual);
  states->addRenderState(cull);
  states->addRenderState(depth);
  // Edges, rods and grid lines smoothed by the window's multisampled buffer.
  states->addRenderState(new QMultiSampleAntiAliasing(states));
  capture = new QRenderCapture(states);
  window->setActiveFrameGraph(selector);
  // A frame is drawn only when something changed (the scene, the camera, the window's size) or a
  // picture is asked for: drawn always, an open view kept close to half a core busy while nobody
  // touched it.
  window->renderSettings()->setRenderPolicy(QRenderSettings::OnDemand);

  auto* lightentity = new QEntity(root);
  light = new QDirectionalLight(lightentity);
  lightentity->addComponent(light);

  // Unit shapes shared by every object of their kind; the transform gives each its size.
  auto* s = new Qt3DExtras::QSphereMesh(root);
  s->setRadius(0.5f);
  s->setRings(16);
  s->setSlices(24);
  sphere = s;
  cube = new Qt3DExtras::QCuboidMesh(root);
  auto* c = new Qt3DExtras::QConeMesh(root);
  c->setTopRadius(0);
  c->setBottomRadius(0.5f);
  c->setLength(1);
  c->setSlices(24);
  cone = c;
  auto* y = new Qt3DExtras::QCylinderMesh(root);
  y->setRadius(0.5f);
  y->setLength(1);
  y->setSlices(16);
  cylinder = y;
  // A text's quad faces the viewer (-Z) with its picture upright (-Y up); a picture's first row is
  // at texture coordinate 0.
  quad = newgeometry({-0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0, -0.5f, -0.5f, 0},
                     {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}, {0, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 2, 2, 3, 0},
                     QGeometryRenderer::Triangles, root);
  // A grid plane's lines, every 0.1 of the unit square in its X-Y plane.
  std::vector<float> gp, gn, gt;
  std::vector<std::uint32_t> gi;
  for (int k = 0; k <= 10; ++k) {
    const float u = -0.5f + 0.1f * float(k);
    for (float v : {u, -0.5f, 0.0f, u, 0.5f, 0.0f, -0.5f, u, 0.0f, 0.5f, u, 0.0f})
      gp.push_back(v);
  }
  gn.assign(gp.size(), 0);
  gt.assign(gp.size() / 3 * 2, 0);
  for (std::uint32_t i = 0; i < gp.size() / 3; ++i)
    gi.push_back(i);
  grid = newgeometry(gp, gn, gt, gi, QGeometryRenderer::Lines, root);
  window->setRootEntity(root);
}

Qt3DRender::QMaterial* Tview3d::Trenderer::newmaterial(const Tmaterial3d& m,
                                                       Qt3DRender::QAbstractTexture*& texture) {
  texture = nullptr;
  if (m.kind == Tmaterialkind::lit) {
    // A lit material whose diffuse colour is a picture takes the diffuse-map material: the general
    // lit material given a texture for its diffuse colour renders black here.
    if (!m.texture.isNull()) {
      auto* mapped = new Qt3DExtras::QDiffuseMapMaterial(root);
      texture = newtexture(m.texture, mapped);
      mapped->setDiffuse(texture);
      return mapped;
    }
    return new Qt3DExtras::QDiffuseSpecularMaterial(root);
  }
  auto* t = new Qt3DExtras::QTextureMaterial(root);
  QImage image = m.texture;
  if (m.kind == Tmaterialkind::colour || image.isNull()) {
    image = QImage(1, 1, QImage::Format_ARGB32);
    image.fill(colour(m.kind == Tmaterialkind::colour ? m.colour : 0xFFFFFFFF));
  }
  texture = newtexture(image, t);
  t->setTexture(texture);
  return t;
}

void Tview3d::Trenderer::updatematerial(Tmaterialcopy& copy, const Tmaterial3d& m) {
  if (copy.material && copy.seen.kind == m.kind && (copy.texture != nullptr) == !m.texture.isNull() &&
      samematerial(copy.seen, m))
    return;
  const bool sameshape = copy.material && copy.seen.kind == m.kind &&
                         (m.kind != Tmaterialkind::lit || (copy.texture != nullptr) == !m.texture.isNull());
  if (!sameshape) {
    // Entities that show the old material are pointed at the new one below.
    if (copy.material) copy.material->deleteLater();
    copy.material = newmaterial(m, copy.texture);
  }
  if (auto* lit = qobject_cast<Qt3DExtras::QDiffuseSpecularMaterial*>(copy.material)) {
    lit->setAmbient(colour(m.ambient));
    lit->setSpecular(colour(m.specular));
    lit->setShininess(float(m.shininess));
    lit->setDiffuse(colour(m.diffuse));
  } else if (auto* mapped = qobject_cast<Qt3DExtras::QDiffuseMapMaterial*>(copy.material)) {
    mapped->setAmbient(colour(m.ambient));
    mapped->setSpecular(colour(m.specular));
    mapped->setShininess(float(m.shininess));
    if (sameshape) settextureimage(copy.texture, m.texture);
  } else if (auto* t = qobject_cast<Qt3DExtras::QTextureMaterial*>(copy.material)) {
    QImage image = m.texture;
    if (m.kind == Tmaterialkind::colour || image.isNull()) {
      image = QImage(1, 1, QImage::Format_ARGB32);
      image.fill(colour(m.kind == Tmaterialkind::colour ? m.colour : 0xFFFFFFFF));
    }
    if (sameshape) settextureimage(copy.texture, image);
    t->setAlphaBlendingEnabled(translucent(image));
  }
  copy.seen = m;
}

void Tview3d::Trenderer::updateentity(Tentitycopy& e, const Tobject3d& o, Tscene3d& scene, bool force) {
  const Tobject3d& s = e.seen;
  const bool moved = e.fresh || s.position.x != o.position.x || s.position.y != o.position.y ||
                     s.position.z != o.position.z || s.rotation.x != o.rotation.x ||
                     s.rotation.y != o.rotation.y || s.rotation.z != o.rotation.z || s.scale.x != o.scale.x ||
                     s.scale.y != o.scale.y || s.scale.z != o.scale.z || s.width != o.width ||
                     s.height != o.height || s.depth != o.depth || s.mesh != o.mesh || force;
  if (e.fresh || s.visible != o.visible) e.entity->setEnabled(o.visible);
  if (moved) {
    QMatrix4x4 m = placement(o);
    switch (o.kind) {
    case Tshape3d::mesh:
      if (o.mesh >= 0 && o.mesh < int(meshes.size())) m *= meshes[o.mesh].fit;
      m = flip * m;
      break;
    case Tshape3d::text:
      // Set with the camera (update): a text faces the viewer.
      break;
    case Tshape3d::gridplane:
      m = flip * m;
      break;
    default:
      // Qt's own shapes are made in the renderer's axes.
      m = flip * m * flip;
    }
    if (o.kind != Tshape3d::text) e.transform->setMatrix(m);
  }
  // The geometry.
  Qt3DRender::QGeometryRenderer* g = nullptr;
  switch (o.kind) {
  case Tshape3d::sphere:
    g = sphere;
    break;
  case Tshape3d::cube:
    g = cube;
    break;
  case Tshape3d::cone:
    g = cone;
    break;
  case Tshape3d::cylinder:
    g = cylinder;
    break;
  case Tshape3d::text:
    g = quad;
    break;
  case Tshape3d::gridplane:
    g = grid;
    break;
  case Tshape3d::mesh:
    g = o.mesh >= 0 && o.mesh < int(meshes.size()) ? meshes[o.mesh].renderer : nullptr;
    break;
  case Tshape3d::dummy:
    break;
  }
  if (g != e.geometry) {
    if (e.geometry) e.entity->removeComponent(e.geometry);
    if (g) e.entity->addComponent(g);
    e.geometry = g;
  }
  // The material.
  Qt3DRender::QMaterial* mat = nullptr;
  if (o.kind == Tshape3d::text || o.kind == Tshape3d::gridplane) {
    Talphacolor c = o.linecolour;
    if (o.kind == Tshape3d::text) {
      c = 0xFF000000;
      if (o.material >= 0 && o.material < int(scene.materials.size())) {
        const Tmaterial3d& tm = scene.materials[o.material];
        c = tm.kind == Tmaterialkind::colour ? tm.colour : tm.diffuse;
      }
    } else {
      const int alpha = int(qAlpha(c) * o.opacity + 0.5);
      c = (c & 0x00FFFFFF) | Talphacolor(std::clamp(alpha, 0, 255)) << 24;
    }
    const bool redo =
        !e.own || c != e.owncolour || (o.kind == Tshape3d::text && (s.text != o.text || s.align != o.align));
    if (redo) {
      const QImage image = o.kind == Tshape3d::text ? textimage(o, c) : [c] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.fill(colour(c));
        return i;
      }();
      if (!e.own) {
        auto* t = new Qt3DExtras::QTextureMaterial(e.entity);
        e.owntexture = newtexture(image, t);
        t->setTexture(e.owntexture);
        t->setAlphaBlendingEnabled(true);
        e.own = t;
      } else {
        settextureimage(e.owntexture, image);
      }
      e.owncolour = c;
    }
    mat = e.own;
  } else if (o.material >= 0 && o.material < int(materials.size())) {
    mat = materials[o.material].material;
  }
  if (mat != e.material) {
    if (e.material) e.entity->removeComponent(e.material);
    if (mat) e.entity->addComponent(mat);
    e.material = mat;
  }
  e.seen = o;
  e.fresh = false;
}

void Tview3d::Trenderer::update(Tscene3d& scene, QSize size) {
  // Materials by their place in the scene's list.
  while (materials.size() > scene.materials.size()) {
    if (materials.back().material) materials.back().material->deleteLater();
    materials.pop_back();
  }
  materials.resize(scene.materials.size());
  for (std::size_t i = 0; i < materials.size(); ++i)
    updatematerial(materials[i], scene.materials[i]);
  // Meshes, made again only when their vertices are others.
  while (meshes.size() > scene.meshes.size()) {
    if (meshes.back().renderer) meshes.back().renderer->deleteLater();
    meshes.pop_back();
  }
  meshes.resize(scene.meshes.size());
  std::vector<bool> meshchanged(meshes.size());
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const Tmesh3d& m = scene.meshes[i];
    Tmeshcopy& c = meshes[i];
    if (c.renderer && c.data == m.positions.data() && c.size == m.positions.size()) continue;
    if (c.renderer) c.renderer->deleteLater();
    // Each triangle once more in the other turn, so that the surface is seen, lit the same, from both
    // sides.
    std::vector<std::uint32_t> both(m.indices);
    both.reserve(m.indices.size() * 2);
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
      both.insert(both.end(), {m.indices[t], m.indices[t + 2], m.indices[t + 1]});
    c.renderer = newgeometry(m.positions, m.normals, m.texcoords, both,
                             Qt3DRender::QGeometryRenderer::Triangles, root);
    std::array<float, 3> lo, hi;
    m.bounds(lo, hi);
    c.fit = QMatrix4x4();
    c.fit.scale(hi[0] > lo[0] ? 1 / (hi[0] - lo[0]) : 1, hi[1] > lo[1] ? 1 / (hi[1] - lo[1]) : 1,
                hi[2] > lo[2] ? 1 / (hi[2] - lo[2]) : 1);
    c.fit.translate(-(lo[0] + hi[0]) / 2, -(lo[1] + hi[1]) / 2, -(lo[2] + hi[2]) / 2);
    c.data = m.positions.data();
    c.size = m.positions.size();
    meshchanged[i] = true;
  }
  // Objects: the removed ones go, the new ones come, the others change where they differ.
  std::unordered_map<int, bool> present;
  present.reserve(scene.objects.size());
  for (const Tobject3d& o : scene.objects)
    present[o.id] = true;
  for (auto it = entities.begin(); it != entities.end();) {
    if (!present.count(it->first)) {
      delete it->second.entity;
      it = entities.erase(it);
    } else {
      ++it;
    }
  }
  for (const Tobject3d& o : scene.objects) {
    auto [it, added] = entities.try_emplace(o.id);
    Tentitycopy& e = it->second;
    if (added) {
      e.entity = new QEntity(root);
      e.transform = new Qt3DCore::QTransform(e.entity);
      e.entity->addComponent(e.transform);
    }
    // A mesh made again may have another extent, so its object is placed again.
    const bool force =
        o.kind == Tshape3d::mesh && o.mesh >= 0 && o.mesh < int(meshchanged.size()) && meshchanged[o.mesh];
    updateentity(e, o, scene, force);
  }
  // Camera and light.
  Qt3DRender::QCamera* camera = window->camera();
  camera->setFieldOfView(float(scene.camera.angle));
  camera->setAspectRatio(size.height() > 0 ? float(size.width()) / float(size.height()) : 1);
  camera->setNearPlane(0.01f);
  camera->setFarPlane(1000);
  Tvec3 target;
  if (const Tobject3d* t = scene.find(scene.camera.target)) target = t->position;
  camera->setPosition(toscreen(scene.camera.position));
  camera->setUpVector({0, 1, 0});
  camera->setViewCenter(toscreen(target));
  // Texts turn with the camera, so that each is read upright and unmirrored from every side, its
  // aligned edge at its anchor.
  const Tcameraaxes axes = cameraaxes(scene);
  const QMatrix4x4 facing(float(axes.right.x), float(axes.down.x), float(axes.forward.x), 0,  //
                          float(axes.right.y), float(axes.down.y), float(axes.forward.y), 0,  //
                          float(axes.right.z), float(axes.down.z), float(axes.forward.z), 0,  //
                          0, 0, 0, 1);
  for (const Tobject3d& o : scene.objects) {
    if (o.kind != Tshape3d::text) continue;
    const auto it = entities.find(o.id);
    if (it == entities.end()) continue;
    const double w = o.width * o.scale.x, side = o.align == Ttextalign::left    ? 0.5 * w
                                                 : o.align == Ttextalign::right ? -0.5 * w
                                                                                : 0;
    const Tvec3 a = textanchor(o);
    QMatrix4x4 m;
    m.translate(float(a.x + side * axes.right.x), float(a.y + side * axes.right.y),
                float(a.z + side * axes.right.z));
    m *= facing;
    m.scale(float(w), float(o.height * o.scale.y), 1);
    it->second.transform->setMatrix(flip * m);
  }
  light->setColor(colour(scene.light.colour));
  light->setWorldDirection(toscreen(rotate(rotationmatrix(scene.light.rotation), {0, 0, 1})));
}

Tview3d::Tview3d(QWidget* parent) : QWidget(parent), r_(std::make_unique<Trenderer>()) {
  setMinimumSize(50, 50);
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  // The 3-D window makes its own format (multisampled, with depth and stencil) the application's
  // default, which every later window drawn through OpenGL then takes: the map's browser window
  // then held some 20 MB of buffers with the driver, never returned, at each opening. The default
  // is given back; this window keeps its own.
  const QSurfaceFormat before = QSurfaceFormat::defaultFormat();
  r_->window = new Qt3DExtras::Qt3DWindow;
  QSurfaceFormat::setDefaultFormat(before);
  QSurfaceFormat format = r_->window->format();
  format.setSamples(4);
  r_->window->setFormat(format);
  r_->window->installEventFilter(this);
  r_->build();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  r_->container = QWidget::createWindowContainer(r_->window, this);
  layout->addWidget(r_->container);
}

Tview3d::~Tview3d() {
  if (!r_->window) return;
  // The window hands its entities (its own root, the scene, every texture's image) to its engine,
  // which frees them, only when it is first shown: a view never shown, a tab never looked at, frees
  // them here once the window is gone.
  std::vector<Qt3DCore::QNode*> trees;
  if (!r_->shown) {
    auto top = [](Qt3DCore::QNode* n) {
      while (n && n->parentNode())
        n = n->parentNode();
      return n;
    };
    for (Qt3DCore::QNode* n : {static_cast<Qt3DCore::QNode*>(r_->root),
                               static_cast<Qt3DCore::QNode*>(r_->window->renderSettings()),
                               static_cast<Qt3DCore::QNode*>(r_->window->activeFrameGraph())})
      if (Qt3DCore::QNode* t = top(n); t && std::find(trees.begin(), trees.end(), t) == trees.end())
        trees.push_back(t);
  }
  r_->window->removeEventFilter(this);
  // While the window still exists: the frame graph takes itself off the window's events.
  for (Qt3DCore::QNode* t : trees)
    delete t;
  delete r_->container;  // and the window with it
}

bool Tview3d::rendering() const { return r_->window != nullptr; }

void Tview3d::repaint3d() {
  if (r_->window) r_->update(scene, size());
}

bool Tview3d::eventFilter(QObject* watched, QEvent* event) {
  if (r_->window && watched == r_->window && event->type() == QEvent::Show) r_->shown = true;
  // A window of the X server shows what was on the screen under it until the renderer draws its
  // first frame, a second or more after it is shown: the previous tab, say. With a white
  // background of its own the server clears it as soon as it is mapped.
  if (r_->window && watched == r_->window && event->type() == QEvent::PlatformSurface &&
      static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
      xcb_connection_t* c = x11->connection();
      const std::uint32_t white = xcb_setup_roots_iterator(xcb_get_setup(c)).data->white_pixel;
      xcb_change_window_attributes(c, xcb_window_t(r_->window->winId()), XCB_CW_BACK_PIXEL, &white);
      xcb_flush(c);
    }
  return QWidget::eventFilter(watched, event);
}

void Tview3d::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (r_->window) r_->window->camera()->setAspectRatio(height() > 0 ? float(width()) / float(height()) : 1);
}

QImage Tview3d::capture() {
  if (!r_->window) return {};
  repaint3d();
  auto once = [this] {
    Qt3DRender::QRenderCaptureReply* reply = r_->capture->requestCapture();
    QEventLoop loop;
    QObject::connect(reply, &Qt3DRender::QRenderCaptureReply::completed, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!reply->isComplete()) loop.exec();
    QImage image = reply->isComplete() ? reply->image() : QImage();
    reply->deleteLater();
    return image;
  };
  // The renderer takes in the scene's changes a frame or so after they are made, so the frame of a
  // first request may still show the scene before them; the next one shows it as it stands.
  if (once().isNull()) return {};
  // The renderer reads the frame back from OpenGL, whose rows run from the bottom up: the picture
  // comes upside down (texts read upside down, a peak points to the floor) unless turned here.
  QImage picture = once().convertToFormat(QImage::Format_RGB32).mirrored(false, true);
  if (!captureoverlay.isNull() && !picture.isNull()) {
    QPainter p(&picture);
    p.drawImage(QPointF(picture.width() - captureoverlay.width() - 3, 3), captureoverlay);
  }
  return picture;
}

void Tview3d::copytoclipboard() {
  const QImage image = capture();
  if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && !image.isNull())
    clipboard->setImage(image);
}

void Tview3d::savejpg() {
  const QString path = platform::getsavefilename(QStringLiteral("Save JPG image"), QStringLiteral("*.jpg"));
  if (path.isEmpty()) return;
  // The dialog adds the default extension to a name typed without one.
  QString file = path;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".jpg");
  const QImage image = capture();
  QString error;
  if (image.isNull())
    platform::showerror(QStringLiteral("Could not write %1").arg(file));
  else if (!writebitmapfile(image, file, error))
    platform::showerror(error);
}

}  // namespace lumo
