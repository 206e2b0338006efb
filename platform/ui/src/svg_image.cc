/*
 * Loads an SVG picture, scales it into a box and shows it as a widget. Loading tries the shared
 * store of parsed documents first, then the program's own parser, and last the picture loaders, so
 * a loaded picture holds either a document or a file name with its pixel size. Drawing follows the
 * same split: a document is replayed as vectors, while the other file is decoded again on each
 * draw. The widget keeps one picture and passes its allocation, fit and alignment to it.
 */
#include "mensalo/ui/svg_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "svg_document.h"

namespace mensalo::ui {

namespace {

// Read documents by file and style sheet: a list can show the same picture dozens of times.
// Program files only, so they are kept for the process.
std::map<std::string, std::shared_ptr<const svg::Document>>& readDocuments() {
  // Allocated once and never deleted, so no destructor runs at exit. The map has no lock: loads
  // must not overlap on different threads.
  static auto* documents = new std::map<std::string, std::shared_ptr<const svg::Document>>();
  return *documents;
}

std::string fileText(const std::string& file) {
  gchar* contents = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &size, nullptr)) return {};
  std::string text(contents, size);
  g_free(contents);
  return text;
}

}  // namespace

SvgPicture::~SvgPicture() = default;

// The old picture is dropped first, so a failed load leaves both intrinsic sizes at 0. Only parsed
// documents are stored; a refused file is read and parsed again on the next load.
bool SvgPicture::load(const std::string& file, const std::string& stylesheet) {
  document_.reset();
  otherFile_.clear();
  otherWidth_ = otherHeight_ = 0;
  // The newline separates the parts: without it, "a" with "bc" and "ab" with "c" would share an
  // entry.
  const std::string key = file + '\n' + stylesheet;
  auto& documents = readDocuments();
  if (auto found = documents.find(key); found != documents.end()) {
    document_ = found->second;
    return true;
  }
  const std::string text = fileText(file);
  // An unreadable file and an empty one both end here.
  if (text.empty()) return false;
  if (auto document = svg::Document::parse(text, stylesheet)) {
    document_ = std::make_shared<const svg::Document>(std::move(*document));
    documents[key] = document_;
    return true;
  }
  // Beyond what the program's own renderer draws: the picture loaders' renderer rasterises it at
  // the size it is drawn at (without a style sheet's recolouring).
  int width = 0, height = 0;
  if (gdk_pixbuf_get_file_info(file.c_str(), &width, &height) == nullptr || width <= 0 ||
      height <= 0) {
    return false;
  }
  otherFile_ = file;
  otherWidth_ = width;
  otherHeight_ = height;
  return true;
}

double SvgPicture::intrinsicWidth() const {
  return document_ ? document_->width() : otherWidth_;
}

double SvgPicture::intrinsicHeight() const {
  return document_ ? document_->height() : otherHeight_;
}

void SvgPicture::render(cairo_t* cr, double boxW, double boxH, BoxFit fit, Alignment a) const {
  if (!loaded() || boxW <= 0 || boxH <= 0) return;
  double w = intrinsicWidth(), h = intrinsicHeight();
  // Without a usable size the box stands in for it, which makes every scale 1.
  if (w <= 0 || h <= 0) {
    w = boxW;
    h = boxH;
  }
  double sx = 1, sy = 1;
  // A 200 x 100 picture in a 100 x 100 box has the ratios 0.5 and 1: contain takes 0.5 and draws
  // 100 x 50, cover takes 1 and draws 200 x 100.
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
  const double dw = w * sx, dh = h * sy;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, boxW, boxH);
  cairo_clip(cr);
  // The alignment shares out the free space, which is negative when the picture overflows: width
  // 200 in a box of 100 with a.x 0.5 shifts by -50, and the clip trims both sides equally.
  cairo_translate(cr, (boxW - dw) * a.x, (boxH - dh) * a.y);
  if (document_) {
    cairo_scale(cr, sx, sy);
    document_->render(cr);
  } else {
    // Rasterised for the device pixels it covers.
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &scaleX, &scaleY);
    const int pixelsW = std::max(1, static_cast<int>(std::ceil(dw * scaleX)));
    const int pixelsH = std::max(1, static_cast<int>(std::ceil(dh * scaleY)));
    // FALSE lets the proportions change, since the fit has already settled them.
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(otherFile_.c_str(), pixelsW, pixelsH,
                                                              FALSE, nullptr)) {
      // Undoes the rounding up: 10.3 units at device scale 2 become 21 pixels, scaled by 10.3 /
      // 21.
      cairo_scale(cr, dw / pixelsW, dh / pixelsH);
      gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
      cairo_paint(cr);
      g_object_unref(pixbuf);
    }
  }
  cairo_restore(cr);
}

SvgImage::SvgImage() {
  // Drawn into its parent's window; it takes no input of its own.
  set_has_window(false);
}

bool SvgImage::setSource(const std::string& file, const std::string& stylesheet) {
  // Read before the load, which resets them.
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
  // The fraction is cut off, so 24.7 asks for 24; the minimum of 0 lets a layout shrink the
  // picture freely.
  natural = static_cast<int>(picture_.intrinsicWidth());
}

void SvgImage::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = static_cast<int>(picture_.intrinsicHeight());
}

}  // namespace mensalo::ui
