/*
 * Records shapes in world metres and rasterises them with Cairo only when WritePng is called. The
 * constructor fixes the mapping from world to pixels (scale, left edge, top edge, image size)
 * once; the Add methods copy their input into one list of variants, and WritePng walks that list
 * in order, so later shapes cover earlier ones. Shapes outside the area are accepted and clipped
 * by the surface. WritePng leaves the list untouched, so more shapes can be added and the picture
 * written again.
 */
#include "engine/render/top_down_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/storage/write_file.h"

namespace Holdout {

namespace {

constexpr float kMarginMetres = 2.0f;

struct PolygonShape {
  std::vector<Vector3> outline;
  Rgba fill, stroke;
  float strokePixels;
};
struct CircleShape {
  Vector3 center;
  float radius;
  Rgba fill, stroke;
};
struct PathShape {
  std::vector<Vector3> points;
  Rgba color;
  float width;
};
struct MarkerShape {
  Vector3 at;
  Rgba color;
  std::string label;
};
struct PointShape {
  Vector3 at;
  Rgba color;
  float radius;
};
struct LabelShape {
  Vector3 at;
  std::string text;
  Rgba color;
};
using Shape = std::variant<PolygonShape, CircleShape, PathShape, MarkerShape, PointShape, LabelShape>;

void Source(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

}  // namespace

struct TopDownPicture::Impl {
  float minX = 0, maxZ = 0, scale = 1;
  int width = 1, height = 1;
  Rgba background;
  std::vector<Shape> shapes;

  double X(Vector3 p) const { return (p.x - minX) * scale; }
  // Cairo's y grows downwards, so z is flipped: with maxZ 12 and scale 10, z = 7 lands on row 50.
  double Y(Vector3 p) const { return (maxZ - p.z) * scale; }
};

TopDownPicture::TopDownPicture(const Bounds& area, float pixelsPerMetre, int maxPixels, Rgba background)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  // Replaces a NaN or infinite limit, which would otherwise spread into the scale and image size.
  const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  const float lx = finite(area.min().x, 0.0f) - kMarginMetres, hx = finite(area.max().x, 1.0f) + kMarginMetres;
  const float lz = finite(area.min().z, 0.0f) - kMarginMetres, hz = finite(area.max().z, 1.0f) + kMarginMetres;
  // At least one metre each way keeps the divisions below from meeting zero or a negative size.
  const float w = std::max(hx - lx, 1.0f), h = std::max(hz - lz, 1.0f);
  const float limit = static_cast<float>(std::clamp(maxPixels, 16, 16384));
  float scale = std::isfinite(pixelsPerMetre) && pixelsPerMetre > 0.0f ? pixelsPerMetre : 10.0f;
  // The tighter side decides: 1000 m at 10 px/m with a limit of 4096 drops to 4.096 px/m, used for
  // both axes so that nothing is distorted.
  scale = std::min({scale, limit / w, limit / h});
  m.minX = lx;
  // Taken from h and not hz, because h may have been raised to the minimum.
  m.maxZ = lz + h;
  m.scale = scale;
  m.width = std::max(1, static_cast<int>(std::ceil(w * scale)));
  m.height = std::max(1, static_cast<int>(std::ceil(h * scale)));
  m.background = background;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TopDownPicture::~TopDownPicture() = default;
// A moved-from picture has a null impl_; only assign to it or destroy it.
TopDownPicture::TopDownPicture(TopDownPicture&&) noexcept = default;
TopDownPicture& TopDownPicture::operator=(TopDownPicture&&) noexcept = default;

int TopDownPicture::width() const { return impl_->width; }
int TopDownPicture::height() const { return impl_->height; }

void TopDownPicture::AddPolygon(std::span<const Vector3> outline, Rgba fill, Rgba stroke, float strokePixels) {
  // WritePng reads outline[0] unchecked and relies on this; two points remain valid and draw as a
  // line.
  if (outline.size() < 2) return;
  impl_->shapes.emplace_back(PolygonShape{{outline.begin(), outline.end()}, fill, stroke, strokePixels});
}

void TopDownPicture::AddCircle(Vector3 center, float radiusMetres, Rgba fill, Rgba stroke) {
  impl_->shapes.emplace_back(CircleShape{center, radiusMetres, fill, stroke});
}

void TopDownPicture::AddPath(std::span<const Vector3> points, Rgba color, float widthPixels) {
  if (points.size() < 2) return;
  impl_->shapes.emplace_back(PathShape{{points.begin(), points.end()}, color, widthPixels});
}

void TopDownPicture::AddMarker(Vector3 at, Rgba color, const std::string& label) {
  impl_->shapes.emplace_back(MarkerShape{at, color, label});
}

void TopDownPicture::AddPoint(Vector3 at, Rgba color, float radiusPixels) {
  impl_->shapes.emplace_back(PointShape{at, color, radiusPixels});
}

void TopDownPicture::AddLabel(Vector3 at, const std::string& text, Rgba color) {
  impl_->shapes.emplace_back(LabelShape{at, text, color});
}

bool TopDownPicture::WritePng(const std::string& path, std::string& error) const {
  const Impl& m = *impl_;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m.width, m.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot make a ") + std::to_string(m.width) + " x " + std::to_string(m.height) +
            " picture: " + cairo_status_to_string(cairo_surface_status(surface));
    // Cairo returns an error surface instead of null, and that too must be destroyed.
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  Source(cr, m.background);
  cairo_paint(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12.0);
  auto fillAndStroke = [&](Rgba fill, Rgba stroke, double width) {
    Source(cr, fill);
    // Preserve keeps the path for the stroke that follows; a plain fill would clear it.
    cairo_fill_preserve(cr);
    Source(cr, stroke);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  for (const Shape& shape : m.shapes) {
    if (const auto* p = std::get_if<PolygonShape>(&shape)) {
      cairo_move_to(cr, m.X(p->outline[0]), m.Y(p->outline[0]));
      for (std::size_t i = 1; i < p->outline.size(); ++i) cairo_line_to(cr, m.X(p->outline[i]), m.Y(p->outline[i]));
      cairo_close_path(cr);
      fillAndStroke(p->fill, p->stroke, p->strokePixels);
    } else if (const auto* c = std::get_if<CircleShape>(&shape)) {
      // Without a new sub-path the arc would be joined by a line to the current point, which text
      // drawn before leaves behind.
      cairo_new_sub_path(cr);
      cairo_arc(cr, m.X(c->center), m.Y(c->center), std::max(0.5, static_cast<double>(c->radius) * m.scale), 0,
                2 * M_PI);
      fillAndStroke(c->fill, c->stroke, 1.0);
    } else if (const auto* l = std::get_if<PathShape>(&shape)) {
      cairo_move_to(cr, m.X(l->points[0]), m.Y(l->points[0]));
      for (std::size_t i = 1; i < l->points.size(); ++i) cairo_line_to(cr, m.X(l->points[i]), m.Y(l->points[i]));
      Source(cr, l->color);
      cairo_set_line_width(cr, l->width);
      cairo_stroke(cr);
    } else if (const auto* k = std::get_if<MarkerShape>(&shape)) {
      // Arm length in pixels: the cross stays 12 px wide at any scale.
      const double x = m.X(k->at), y = m.Y(k->at), s = 6.0;
      Source(cr, k->color);
      cairo_set_line_width(cr, 2.0);
      cairo_move_to(cr, x - s, y - s);
      cairo_line_to(cr, x + s, y + s);
      cairo_move_to(cr, x - s, y + s);
      cairo_line_to(cr, x + s, y - s);
      cairo_stroke(cr);
      if (!k->label.empty()) {
        cairo_move_to(cr, x + s + 2, y - 2);
        cairo_show_text(cr, k->label.c_str());
      }
    } else if (const auto* d = std::get_if<PointShape>(&shape)) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, m.X(d->at), m.Y(d->at), d->radius, 0, 2 * M_PI);
      Source(cr, d->color);
      cairo_fill(cr);
    } else if (const auto* t = std::get_if<LabelShape>(&shape)) {
      Source(cr, t->color);
      // The point is the left end of the text's baseline, not its middle.
      cairo_move_to(cr, m.X(t->at), m.Y(t->at));
      cairo_show_text(cr, t->text.c_str());
    }
  }
  // The surface has its own reference count, so it outlives the context for encoding.
  cairo_destroy(cr);
  // Encoded in memory, then written like every other output: the reason of
  // a failed write is the system's, not the encoder's.
  std::string png;
  const cairo_status_t encoded = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo may call this repeatedly with successive chunks, hence the append.
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  // Released before the status check so that both outcomes free it.
  cairo_surface_destroy(surface);
  if (encoded != CAIRO_STATUS_SUCCESS) {
    error = path + ": cannot encode the picture (" + cairo_status_to_string(encoded) + ")";
    return false;
  }
  return WriteFileReplacing(path, png, error);
}

}  // namespace Holdout
