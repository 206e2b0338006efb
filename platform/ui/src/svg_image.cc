#include "mensalo/ui/svg_image.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <map>
#include <string>

namespace mensalo::ui {

namespace {

// Parsed documents by file and style sheet: a list can show the same picture dozens of times,
// and a handle is only read once loaded. Program files only, so they are kept for the process.
std::map<std::string, RsvgHandle*>& parsedDocuments() {
  static auto* documents = new std::map<std::string, RsvgHandle*>();
  return *documents;
}

}  // namespace

SvgPicture::~SvgPicture() {
  if (handle_ != nullptr) g_object_unref(handle_);
}

bool SvgPicture::load(const std::string& file, const std::string& stylesheet) {
  if (handle_ != nullptr) {
    g_object_unref(handle_);
    handle_ = nullptr;
  }
  const std::string key = file + '\n' + stylesheet;
  auto& documents = parsedDocuments();
  if (auto found = documents.find(key); found != documents.end()) {
    handle_ = static_cast<RsvgHandle*>(g_object_ref(found->second));
    return true;
  }
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
  if (handle == nullptr) {
    if (error != nullptr) g_error_free(error);
    return false;
  }
  if (!stylesheet.empty() &&
      !rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(stylesheet.data()),
                                  stylesheet.size(), &error)) {
    if (error != nullptr) g_error_free(error);
    g_object_unref(handle);
    return false;
  }
  rsvg_handle_set_dpi(handle, 96);
  handle_ = handle;
  documents[key] = static_cast<RsvgHandle*>(g_object_ref(handle));
  return true;
}

double SvgPicture::intrinsicWidth() const {
  double w = 0, h = 0;
  if (handle_ == nullptr || !rsvg_handle_get_intrinsic_size_in_pixels(handle_, &w, &h)) {
    RsvgRectangle viewport{0, 0, 100, 100}, ink, logical;
    if (handle_ != nullptr &&
        rsvg_handle_get_geometry_for_layer(handle_, nullptr, &viewport, &ink, &logical, nullptr)) {
      return logical.width;
    }
    return 0;
  }
  return w;
}

double SvgPicture::intrinsicHeight() const {
  double w = 0, h = 0;
  if (handle_ == nullptr || !rsvg_handle_get_intrinsic_size_in_pixels(handle_, &w, &h)) {
    RsvgRectangle viewport{0, 0, 100, 100}, ink, logical;
    if (handle_ != nullptr &&
        rsvg_handle_get_geometry_for_layer(handle_, nullptr, &viewport, &ink, &logical, nullptr)) {
      return logical.height;
    }
    return 0;
  }
  return h;
}

void SvgPicture::render(cairo_t* cr, double boxW, double boxH, BoxFit fit, Alignment a) const {
  if (handle_ == nullptr || boxW <= 0 || boxH <= 0) return;
  double w = intrinsicWidth(), h = intrinsicHeight();
  if (w <= 0 || h <= 0) {
    w = boxW;
    h = boxH;
  }
  double sx = 1, sy = 1;
  switch (fit) {
    case BoxFit::contain:
      sx = sy = std::min(boxW / w, boxH / h);
      break;
    case BoxFit::cover:
      sx = sy = std::max(boxW / w, boxH / h);
      break;
    case BoxFit::fill:
      sx = boxW / w;
      sy = boxH / h;
      break;
    case BoxFit::fitWidth:
      sx = sy = boxW / w;
      break;
    case BoxFit::fitHeight:
      sx = sy = boxH / h;
      break;
    case BoxFit::none:
      break;
    case BoxFit::scaleDown:
      sx = sy = std::min(1.0, std::min(boxW / w, boxH / h));
      break;
  }
  double dw = w * sx, dh = h * sy;
  RsvgRectangle viewport{(boxW - dw) * a.x, (boxH - dh) * a.y, dw, dh};
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, boxW, boxH);
  cairo_clip(cr);
  if (fit == BoxFit::fill) {
    // The document keeps its aspect ratio; stretch it by scaling the whole context.
    cairo_translate(cr, viewport.x, viewport.y);
    cairo_scale(cr, sx, sy);
    RsvgRectangle natural{0, 0, w, h};
    rsvg_handle_render_document(handle_, cr, &natural, nullptr);
  } else {
    rsvg_handle_render_document(handle_, cr, &viewport, nullptr);
  }
  cairo_restore(cr);
}

SvgImage::SvgImage() = default;

bool SvgImage::setSource(const std::string& file, const std::string& stylesheet) {
  const double oldWidth = picture_.intrinsicWidth(), oldHeight = picture_.intrinsicHeight();
  file_ = file;
  stylesheet_ = stylesheet;
  bool ok = picture_.load(file, stylesheet);
  // A recoloured picture keeps its size; only a new size needs a new layout.
  if (picture_.intrinsicWidth() != oldWidth || picture_.intrinsicHeight() != oldHeight) {
    queue_resize();
  }
  queue_draw();
  return ok;
}

void SvgImage::setFit(BoxFit fit) {
  fit_ = fit;
  queue_draw();
}

void SvgImage::setAlignment(Alignment alignment) {
  alignment_ = alignment;
  queue_draw();
}

bool SvgImage::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  picture_.render(cr->cobj(), get_allocated_width(), get_allocated_height(), fit_, alignment_);
  return true;
}

void SvgImage::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = static_cast<int>(picture_.intrinsicWidth());
}

void SvgImage::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = static_cast<int>(picture_.intrinsicHeight());
}

}  // namespace mensalo::ui
