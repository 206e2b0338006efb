#pragma once

#include <atkmm/object.h>
#include <gtkmm/tooltip.h>

#include <string>
#include <utility>
#include <vector>

#include "src/extensions/icon_glyphs.h"
#include "src/screens/calendar/calendar_styles.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/co2_indicator.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/icon_glyph_paint.h"
#include "src/widgets/widget_theme.h"

// The parts of a dish card that draw themselves: its text and its CO2 row.
namespace mensalo {

// The text area of a dish: a button that draws the dish's rich text itself.
class DishTextButton : public CardPartButton {
 public:
  DishTextButton() : Glib::ObjectBase("MensaloDishTextButton"), layout_(*this) {
    signal_query_tooltip().connect(
        [this](int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
          if (keyboard) return false;
          auto text = layout_.tooltipAt(x, y, get_allocated_width());
          if (!text) return false;
          tooltip->set_text(*text);
          return true;
        },
        false);
  }

  const DishTextLayout& layout() const { return layout_; }

  void setSpans(std::vector<DishSpan> spans) {
    layout_.setSpans(std::move(spans));
    set_has_tooltip(layout_.hasTooltips());
    queue_resize();
  }

  void forget() { layout_.forget(); }

  void describe(const std::string& name, const std::string& description) {
    text_.set(*this, name, description);
  }

 protected:
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override {
    auto accessible = Gtk::Button::get_accessible_vfunc();
    text_.give(accessible ? accessible->gobj() : nullptr);
    return accessible;
  }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  // The card gives the text the width of its column and the text wraps anywhere: its own widths
  // are not measured, which would shape it twice more (the dearest part of a card).
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = layout_.heightForWidth(width);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    // Unwrapped, as without a width to wrap at.
    minimum = natural = layout_.heightForWidth(-1);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_style_updated() override {
    Gtk::Button::on_style_updated();
    // Font settings and the text scale reach the layout through the widget's style.
    layout_.forgetIfRestyled();
  }
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override {
    layout_.forgetIfScreenChanged();
    Gtk::Button::on_screen_changed(previous);
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // Runs without their own colour take the theme's text colour.
    setSourceColor(cr, WidgetTheme::current().colorScheme.onSurface);
    layout_.draw(cr->cobj(), get_allocated_width());
    // The focus ring over it.
    return Gtk::Button::on_draw(cr);
  }

 private:
  DishTextLayout layout_;
  a11y::LazyText text_;
};

// The CO2 row: one button that draws the info mark and the indicator, whose tip opens while the
// pointer is over the picture.
class Co2RowButton : public CardPartButton {
 public:
  static constexpr int kCo2InfoSize = 14;
  // The info mark, then 5 px, then the picture.
  static constexpr int kCo2PictureStart = kCo2InfoSize + 5;
  static constexpr int kCo2Width = 100;

  // Named by what it opens; its description tells the amount.
  Co2RowButton(double kilograms, const std::string& languageCode, std::string name)
      : Glib::ObjectBase("MensaloCo2RowButton"),
        face_(*this, kilograms, languageCode, kCo2Width),
        name_(std::move(name)) {
    face_.setOrigin(kCo2PictureStart, 0);
    face_.updateTooltipText();
    add_events(Gdk::POINTER_MOTION_MASK);
  }

  Co2IndicatorFace& face() { return face_; }

 protected:
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override {
    auto accessible = Gtk::Button::get_accessible_vfunc();
    text_.set(*this, name_, face_.tooltipMessage());
    text_.give(accessible ? accessible->gobj() : nullptr);
    return accessible;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = kCo2PictureStart + face_.pixelWidth();
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = face_.pixelHeight();
  }
  // A click cursor over the row.
  const char* cursorName() const override { return "pointer"; }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    CardPartButton::on_size_allocate(allocation);
    // The info mark leads, on the right when the text runs from right to left.
    face_.setOrigin(mirrored() ? 0 : kCo2PictureStart, 0);
    // The marker's shadow falls a little outside the row.
    const int extra = face_.shadowReach();
    set_clip(Gtk::Allocation(allocation.get_x() - extra, allocation.get_y() - extra,
                             allocation.get_width() + 2 * extra,
                             allocation.get_height() + 2 * extra));
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double glyphX =
        mirrored() ? get_allocated_width() - kCo2InfoSize / 2.0 : kCo2InfoSize / 2.0;
    paintIconGlyph(cr, icons::kInfo, kCo2InfoSize, WidgetTheme::current().colorScheme.primary,
                   glyphX, get_allocated_height() / 2.0);
    face_.draw(cr);
    return Gtk::Button::on_draw(cr);
  }
  // The tip opens when the pointer comes onto the picture, as over an indicator of its own.
  void onPointerOver(double x, double y) override {
    const bool over = face_.contains(x, y);
    if (over && !overPicture_) face_.showTooltip();
    overPicture_ = over;
  }
  void onPointerLeft() override { overPicture_ = false; }
  // A tap dismisses an open tip; the tap itself still presses the row.
  void onPointerDown() override {
    if (face_.tooltipShown()) face_.hideTooltip();
  }

 private:
  bool mirrored() const { return get_direction() == Gtk::TEXT_DIR_RTL; }

  Co2IndicatorFace face_;
  std::string name_;
  a11y::LazyText text_;
  bool overPicture_ = false;
};

}  // namespace mensalo
