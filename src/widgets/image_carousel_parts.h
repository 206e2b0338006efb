#pragma once

// The inner parts of ImageCarousel: the page strip, the page pictures, the page dots and the
// arrow buttons. Only the carousel's own source includes this.

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>
#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/services/util_service.h"
#include "src/widgets/cover_image.h"
#include "src/widgets/image_carousel.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace image_carousel_detail {

constexpr double kWideFrom = 800;
constexpr double kPageWidthPerEntry = 320;
constexpr double kDragSlop = 18;
constexpr double kDotCurrent = 12;
constexpr double kDotOther = 8;
constexpr int kDotRoom = 4;
constexpr double kArrowSize = 32;
constexpr double kArrowShadowRoom = 2;
constexpr int kArrowGlyph = 18;
constexpr int kEdgeGap = 8;
constexpr int kIndicatorBottom = 6;
constexpr char32_t kChevronLeft = 0xE5CB;
constexpr char32_t kChevronRight = 0xE5CC;

void setPointerCursor(Gtk::Widget& widget) {
  if (auto window = widget.get_window())
    window->set_cursor(Gdk::Cursor::create(widget.get_display(), "pointer"));
}

// The tap detector around one page: it takes the pointer before the page's own widgets do.
class PageTapRegion : public Gtk::EventBox {
 public:
  PageTapRegion(Gtk::Widget& carousel, std::function<void(double)> onPress,
                std::function<void(double)> onDrag, std::function<void(double)> onRelease)
      : carousel_(carousel),
        onPress_(std::move(onPress)),
        onDrag_(std::move(onDrag)),
        onRelease_(std::move(onRelease)) {
    set_name("image_carousel_page");
    set_visible_window(false);
    set_above_child(true);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
  }

 protected:
  bool on_button_press_event(GdkEventButton* event) override {
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
    onPress_(carouselX(event->x, event->y));
    return true;
  }
  bool on_motion_notify_event(GdkEventMotion* event) override {
    if ((event->state & GDK_BUTTON1_MASK) == 0) return false;
    onDrag_(carouselX(event->x, event->y));
    return true;
  }
  bool on_button_release_event(GdkEventButton* event) override {
    if (event->button != 1) return false;
    onRelease_(carouselX(event->x, event->y));
    return true;
  }

 private:
  // The page moves under the pointer while it is dragged: positions are taken in the carousel.
  double carouselX(double x, double y) {
    int cx = 0, cy = 0;
    translate_coordinates(carousel_, static_cast<int>(std::lround(x)),
                          static_cast<int>(std::lround(y)), cx, cy);
    return cx;
  }

  Gtk::Widget& carousel_;
  std::function<void(double)> onPress_, onDrag_, onRelease_;
};

std::optional<int> decodeExtent(double logical, double ratio) {
  if (logical <= 0) return std::nullopt;
  return std::max(1, static_cast<int>(std::lround(logical * ratio)));
}

bool larger(std::optional<int> wanted, std::optional<int> have) {
  return wanted && (!have || *wanted > *have);
}

}  // namespace image_carousel_detail

using namespace image_carousel_detail;

// Lays the pages side by side, each a fraction of the width, the current position centred.
class ImageCarousel::PageStrip : public Gtk::Container {
 public:
  explicit PageStrip(ImageCarousel& owner) : owner_(owner) {
    set_has_window(false);
    set_name("image_carousel_pages");
  }
  ~PageStrip() override {
    auto pages = pages_;
    pages_.clear();
    for (Gtk::Widget* page : pages)
      page->unparent();
  }

  void addPage(Gtk::Widget* page) {
    pages_.push_back(page);
    page->set_parent(*this);
  }
  void clear() {
    auto pages = pages_;
    pages_.clear();
    for (Gtk::Widget* page : pages)
      page->unparent();
    queue_resize();
  }
  const std::vector<Gtk::Widget*>& pages() const { return pages_; }

 protected:
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    auto pages = pages_;
    for (Gtk::Widget* page : pages)
      callback(page->gobj(), data);
  }
  void on_add(Gtk::Widget* widget) override { addPage(widget); }
  void on_remove(Gtk::Widget* widget) override {
    auto it = std::find(pages_.begin(), pages_.end(), widget);
    if (it == pages_.end()) return;
    pages_.erase(it);
    widget->unparent();
    queue_resize();
  }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    // The strip follows the width its owner gives it.
    minimum = 1;
    natural = 1;
    for (Gtk::Widget* page : pages_) {
      int m = 0, n = 0;
      page->get_preferred_width(m, n);
      natural = std::max(natural, n);
    }
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = 0;
    const int pageWidth = std::max(1, static_cast<int>(width * owner_.viewportFraction_));
    for (Gtk::Widget* page : pages_) {
      int m = 0, n = 0;
      page->get_preferred_height_for_width(pageWidth, m, n);
      minimum = std::max(minimum, m);
      natural = std::max(natural, n);
    }
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    for (Gtk::Widget* page : pages_) {
      int m = 0, n = 0;
      page->get_preferred_height(m, n);
      minimum = std::max(minimum, m);
      natural = std::max(natural, n);
    }
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    const double w = allocation.get_width();
    const double pageWidth = w * owner_.viewportFraction_;
    const double position = owner_.page_.value();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      const double x = (static_cast<double>(i) - position) * pageWidth + (w - pageWidth) / 2;
      const int left = static_cast<int>(std::lround(x));
      const int right = static_cast<int>(std::lround(x + pageWidth));
      int m = 0, n = 0;
      pages_[i]->get_preferred_width(m, n);
      pages_[i]->get_preferred_height_for_width(std::max(1, right - left), m, n);
      Gtk::Allocation child(allocation.get_x() + left, allocation.get_y(),
                            std::max(1, right - left), allocation.get_height());
      pages_[i]->size_allocate(child);
    }
  }

 private:
  ImageCarousel& owner_;
  std::vector<Gtk::Widget*> pages_;
};

// The picture of one page with cover fitting: the entry's image, else the placeholder.
class ImageCarousel::PageImage : public Gtk::DrawingArea {
 public:
  PageImage(std::shared_ptr<const std::vector<std::uint8_t>> bytes, double imageHeight)
      : bytes_(std::move(bytes)) {
    set_name("image_carousel_image");
    if (imageHeight > 0) set_size_request(-1, static_cast<int>(std::lround(imageHeight)));
  }

  void setDecodeSize(std::optional<int> width, std::optional<int> height) {
    // Decoded once per entry change at the displayed size; a smaller layout keeps its picture.
    const bool needed = !loaded_ || larger(width, width_) || larger(height, height_);
    width_ = width;
    height_ = height;
    if (!needed) return;
    loaded_ = true;
    placeholder_ = !(bytes_ && !bytes_->empty() && image_.loadBytes(*bytes_, width_, {}));
    if (placeholder_) {
      // Bytes that are no picture show the placeholder too.
      image_.loadAsset(kPlaceholderAsset, height_ ? std::nullopt : width_, height_);
    }
    set_name(placeholder_ ? "image_carousel_placeholder" : "image_carousel_image");
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    image_.paint(cr, 0, 0, get_allocated_width(), get_allocated_height());
    return true;
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  CoverImage image_;
  bool loaded_ = false;
  bool placeholder_ = true;
  std::optional<int> width_, height_;
};

// One page dot: 12 across for the current page, 8 for the others, the size animated.
class ImageCarousel::Dot : public Gtk::DrawingArea {
 public:
  Dot(ImageCarousel& owner, int index, bool current)
      : owner_(owner),
        index_(index),
        diameter_(*this, kDotMs, AnimationCurve::linear, [this]() { resize(); }) {
    set_name("image_carousel_dot");
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    diameter_.jumpTo(current ? kDotCurrent : kDotOther);
  }
  void setCurrent(bool current) { diameter_.setTarget(current ? kDotCurrent : kDotOther); }

 protected:
  void on_realize() override {
    Gtk::DrawingArea::on_realize();
    setPointerCursor(*this);
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double d = diameter_.value();
    cr->arc(get_allocated_width() / 2.0, get_allocated_height() / 2.0, d / 2, 0, 2 * M_PI);
    setSourceColor(cr, WidgetTheme::current().colorScheme.onPrimary);
    cr->fill();
    return true;
  }
  bool on_button_press_event(GdkEventButton* event) override { return event->button == 1; }
  bool on_button_release_event(GdkEventButton* event) override {
    if (event->button != 1) return false;
    owner_.goToIndex(index_);
    return true;
  }

 private:
  void resize() {
    const int width = static_cast<int>(std::lround(diameter_.value())) + 2 * kDotRoom;
    int w = 0, h = 0;
    get_size_request(w, h);
    if (w != width) set_size_request(width, static_cast<int>(kDotCurrent));
    queue_draw();
  }

  ImageCarousel& owner_;
  int index_;
  AnimatedValue diameter_;
};

// A raised round button with a chevron.
class ImageCarousel::ArrowButton : public Gtk::EventBox {
 public:
  ArrowButton(bool next, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    set_name(next ? "image_carousel_next" : "image_carousel_previous");
    set_visible_window(false);
    set_above_child(true);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    auto* stack = Gtk::make_managed<Gtk::Overlay>();
    auto* face = Gtk::make_managed<Gtk::DrawingArea>();
    const int side = static_cast<int>(kArrowSize + 2 * kArrowShadowRoom);
    face->set_size_request(side, side);
    face->signal_draw().connect([face](const Cairo::RefPtr<Cairo::Context>& cr) {
      const double c = face->get_allocated_width() / 2.0;
      const double r = kArrowSize / 2;
      // Elevation 2: a soft shadow a little below the face.
      for (int i = 2; i >= 1; --i) {
        cr->arc(c, c + 1, r + i * 0.75, 0, 2 * M_PI);
        cr->set_source_rgba(0, 0, 0, 0.10 / i);
        cr->fill();
      }
      cr->arc(c, c, r, 0, 2 * M_PI);
      setSourceColor(cr, WidgetTheme::current().colorScheme.surfaceContainer.withAlpha(230));
      cr->fill();
      return true;
    });
    stack->add(*face);
    glyph_ = Gtk::make_managed<ui::IconGlyph>(next ? kChevronRight : kChevronLeft, kArrowGlyph);
    glyph_->set_halign(Gtk::ALIGN_CENTER);
    glyph_->set_valign(Gtk::ALIGN_CENTER);
    stack->add_overlay(*glyph_);
    stack->show_all();
    add(*stack);
    restyle();
  }
  void restyle() {
    glyph_->setColor(toRgba(WidgetTheme::current().colorScheme.primary));
    queue_draw();
  }

 protected:
  void on_realize() override {
    Gtk::EventBox::on_realize();
    setPointerCursor(*this);
  }
  bool on_button_press_event(GdkEventButton* event) override {
    pressed_ = event->button == 1;
    return true;
  }
  bool on_button_release_event(GdkEventButton* event) override {
    if (event->button != 1 || !pressed_) return true;
    pressed_ = false;
    if (onTap_) onTap_();
    return true;
  }

 private:
  std::function<void()> onTap_;
  ui::IconGlyph* glyph_ = nullptr;
  bool pressed_ = false;
};

}  // namespace mensalo
