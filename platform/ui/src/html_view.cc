#include "mensalo/ui/html_view.h"

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>

#include "html_container.h"

namespace mensalo::ui {
namespace {

std::shared_ptr<litehtml::document> doc(const std::shared_ptr<void>& p) {
  return std::static_pointer_cast<litehtml::document>(p);
}

// The author rules travel in a style element ahead of the text, so the text's own inline
// styles still win.
std::string wrap(const std::string& html, const std::string& css) {
  std::string safeCss = css;
  for (size_t at = safeCss.find("</"); at != std::string::npos; at = safeCss.find("</", at)) {
    safeCss.replace(at, 2, "<\\/");
  }
  return "<style>" + safeCss + "</style>" + html;
}

}  // namespace

HtmlRenderer::HtmlRenderer() : container_(std::make_unique<HtmlContainer>()) {}

HtmlRenderer::~HtmlRenderer() {
  // The document calls back into the container while it is torn down.
  document_.reset();
}

void HtmlRenderer::setContent(const std::string& html, const std::string& css) {
  document_.reset();
  width_ = -1;
  height_ = 0;
  std::string text = wrap(html, css);
  document_ =
      litehtml::document::createFromUTF8(text.c_str(), container_.get(), &container_->context());
}

int HtmlRenderer::layout(int width) {
  if (!document_) return 0;
  width = std::max(width, 1);
  if (width == width_) return height_;
  container_->setViewport(width, 0);
  doc(document_)->render(width);
  width_ = width;
  height_ = doc(document_)->height();
  return height_;
}

void HtmlRenderer::paint(cairo_t* cr, int clipX, int clipY, int clipWidth, int clipHeight) {
  if (!document_ || width_ < 0) return;
  litehtml::position clip(clipX, clipY, clipWidth, clipHeight);
  doc(document_)->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
}

std::optional<std::string> HtmlRenderer::click(int x, int y) {
  if (!document_ || width_ < 0) return std::nullopt;
  litehtml::position::vector redraw;
  container_->takeClickedUrl();
  doc(document_)->on_lbutton_down(x, y, x, y, redraw);
  doc(document_)->on_lbutton_up(x, y, x, y, redraw);
  std::string url = container_->takeClickedUrl();
  if (url.empty()) return std::nullopt;
  return url;
}

std::string HtmlRenderer::hover(int x, int y) {
  if (!document_ || width_ < 0) return {};
  litehtml::position::vector redraw;
  container_->set_cursor("");
  doc(document_)->on_mouse_over(x, y, x, y, redraw);
  return container_->cursor();
}

const std::vector<std::string>& HtmlRenderer::refusedImages() const {
  return container_->refusedImages();
}

HtmlView::HtmlView() {
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
             Gdk::LEAVE_NOTIFY_MASK);
}

HtmlView::~HtmlView() = default;

void HtmlView::setHtml(const std::string& html) {
  html_ = html;
  rebuild();
}

void HtmlView::setStylesheet(const std::string& css) {
  css_ = css;
  rebuild();
}

void HtmlView::setBaseUrl(const std::string& url) {
  baseUrl_ = url;
}

void HtmlView::setLinkHandler(std::function<void(const std::string&)> handler) {
  linkHandler_ = std::move(handler);
}

void HtmlView::rebuild() {
  renderer_.setContent(html_, css_);
  queue_resize();
  queue_draw();
}

int HtmlView::heightForWidth(int width) {
  return renderer_.layout(width);
}

std::string HtmlView::resolve(const std::string& href) const {
  if (baseUrl_.empty() || href.empty() || href[0] == '#') return href;
  GError* error = nullptr;
  char* resolved = g_uri_resolve_relative(baseUrl_.c_str(), href.c_str(), G_URI_FLAGS_NONE, &error);
  if (resolved == nullptr) {
    if (error != nullptr) g_error_free(error);
    return href;
  }
  std::string result = resolved;
  g_free(resolved);
  return result;
}

bool HtmlView::tapAt(int x, int y) {
  renderer_.layout(get_allocated_width() > 1 ? get_allocated_width() : renderer_.laidOutWidth());
  std::optional<std::string> url = renderer_.click(x, y);
  if (!url) return false;
  if (linkHandler_) linkHandler_(resolve(*url));
  return true;
}

Gtk::SizeRequestMode HtmlView::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void HtmlView::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  natural = 1;
}

void HtmlView::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = renderer_.layout(width);
}

void HtmlView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = renderer_.layout(std::max(1, renderer_.laidOutWidth()));
}

bool HtmlView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  renderer_.layout(get_allocated_width());
  double x1, y1, x2, y2;
  cr->get_clip_extents(x1, y1, x2, y2);
  renderer_.paint(cr->cobj(), static_cast<int>(x1), static_cast<int>(y1),
                  static_cast<int>(x2 - x1) + 1, static_cast<int>(y2 - y1) + 1);
  return true;
}

bool HtmlView::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  pressAt_ = {static_cast<int>(event->x), static_cast<int>(event->y)};
  return true;
}

bool HtmlView::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !pressAt_) return false;
  auto [x, y] = *pressAt_;
  pressAt_.reset();
  // A drag that ends elsewhere is no tap.
  if (std::abs(x - static_cast<int>(event->x)) > 8 ||
      std::abs(y - static_cast<int>(event->y)) > 8) {
    return true;
  }
  tapAt(x, y);
  return true;
}

bool HtmlView::on_motion_notify_event(GdkEventMotion* event) {
  std::string cursor = renderer_.hover(static_cast<int>(event->x), static_cast<int>(event->y));
  if (cursor != cursor_ && get_window()) {
    cursor_ = cursor;
    get_window()->set_cursor(cursor == "pointer" ? Gdk::Cursor::create(get_display(), "pointer")
                                                 : Glib::RefPtr<Gdk::Cursor>());
  }
  return false;
}

}  // namespace mensalo::ui
