#include "src/widgets/co2_indicator.h"

#include <atk/atk.h>
#include <gdkmm/cursor.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "mensalo/ui/asset_path.h"
#include "mensalo/ui/svg_image.h"
#include "src/extensions/display_language.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

struct LevelInfo {
  double upTo;
  const char* german;
  std::uint32_t argb;
  std::string (AppLocalizations::*name)() const;
};

const LevelInfo kLevels[5] = {
    {0.676, "Sehr gering", 0xFF1F9C63, &AppLocalizations::screen_calendar_co2_footprint_level_1},
    {0.9, "Gering", 0xFF54AF3F, &AppLocalizations::screen_calendar_co2_footprint_level_2},
    {1.35, "Mittel", 0xFFFFBD00, &AppLocalizations::screen_calendar_co2_footprint_level_3},
    {1.8, "Hoch", 0xFFFF7A2A, &AppLocalizations::screen_calendar_co2_footprint_level_4},
    {INFINITY, "Sehr hoch", 0xFFEE1B22, &AppLocalizations::screen_calendar_co2_footprint_level_5},
};

const LevelInfo& infoFor(int level) {
  return kLevels[std::clamp(level, 1, 5) - 1];
}

const Color kShadow{0x66000000};

// A picture drawn at exactly the size it is given, whatever the artwork's own size.
class SizedSvg : public ui::SvgImage {
 public:
  SizedSvg(const std::string& asset, int width, int height) : width_(width), height_(height) {
    setSource(ui::assetPath(asset));
    setFit(ui::BoxFit::fill);
  }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = width_;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = height_;
  }

 private:
  int width_;
  int height_;
};

// The marker's box: rounded, with a soft drop shadow that falls a little outside it and over the
// scale below.
class MarkerBox : public Gtk::EventBox {
 public:
  explicit MarkerBox(Co2Indicator::Geometry geometry) : g_(geometry) {
    set_visible_window(false);
    set_name("co2SelectedLevelShadow");
  }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::EventBox::on_size_allocate(allocation);
    const int extra = static_cast<int>(std::ceil(0.2 * g_.markerHeight));
    set_clip(Gtk::Allocation(allocation.get_x() - extra, allocation.get_y() - extra,
                             allocation.get_width() + 2 * extra,
                             allocation.get_height() + 2 * extra));
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double radius = 0.11 * g_.markerWidth;
    const double blur = 0.12 * g_.markerHeight;
    const double spread = 0.01 * g_.markerWidth;
    const double dy = 0.035 * g_.markerHeight;
    const double w = get_allocated_width(), h = get_allocated_height();
    // Rings that widen and fade stand in for a Gaussian blur.
    constexpr int kRings = 6;
    for (int i = kRings; i >= 1; --i) {
      const double grow = spread + blur * i / kRings;
      roundedRectPath(cr, -grow, dy - grow, w + 2 * grow, h + 2 * grow, radius + grow);
      setSourceColor(cr, kShadow.withAlpha(kShadow.alpha() / (kRings + 2)));
      cr->fill();
    }
    cr->save();
    roundedRectPath(cr, 0, 0, w, h, radius);
    cr->clip();
    Gtk::EventBox::on_draw(cr);
    cr->restore();
    return true;
  }

 private:
  Co2Indicator::Geometry g_;
};

}  // namespace

bool Co2Indicator::hasDisplayableValue(std::optional<double> value) {
  return value && std::isfinite(*value) && *value > 0;
}

std::optional<double> Co2Indicator::totalKilogramsForDish(std::optional<double> co2Per100g,
                                                          std::optional<double> dishWeight) {
  if (!hasDisplayableValue(co2Per100g) || !hasDisplayableValue(dishWeight)) return std::nullopt;
  return *co2Per100g * *dishWeight * 10;
}

std::optional<int> Co2Indicator::levelForValue(std::optional<double> kilograms) {
  if (!hasDisplayableValue(kilograms)) return std::nullopt;
  for (int level = 1; level <= 5; ++level) {
    if (*kilograms <= kLevels[level - 1].upTo) return level;
  }
  return 5;
}

std::string Co2Indicator::levelNameForLevel(int level, const AppLocalizations* l10n) {
  const LevelInfo& info = infoFor(level);
  return l10n != nullptr ? (l10n->*info.name)() : std::string(info.german);
}

Color Co2Indicator::levelColorForLevel(int level) {
  return Color(infoFor(level).argb);
}

std::string Co2Indicator::selectedAssetPath(int level) {
  return std::string(kAssetFolder) + "/co2-" + std::to_string(std::clamp(level, 1, 5)) + ".svg";
}

std::string Co2Indicator::formatKilograms(const std::optional<std::string>& localeName,
                                          double kilograms) {
  std::string tag = localeName.value_or("");
  if (tag.empty()) tag = displayLanguage();
  // A page shows dozens of amounts in one language: each language's formatter is made once.
  static std::map<std::string, icu::number::LocalizedNumberFormatter> formatters;
  auto known = formatters.find(tag);
  if (known == formatters.end()) {
    UErrorCode localeStatus = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, localeStatus);
    if (U_FAILURE(localeStatus)) locale = icu::Locale("en");
    // The pattern "0.##": at least one integer digit, at most two decimals, no grouping.
    known = formatters
                .emplace(tag, icu::number::NumberFormatter::withLocale(locale)
                                  .precision(icu::number::Precision::maxFraction(2))
                                  .grouping(UNUM_GROUPING_OFF))
                .first;
  }
  UErrorCode status = U_ZERO_ERROR;
  auto formatted = known->second.formatDouble(kilograms, status);
  std::string out;
  if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(out);
  if (U_FAILURE(status) || out.empty()) out = "0";
  return out + " kg";
}

std::string Co2Indicator::tooltipMessageForValue(const std::optional<std::string>& localeName,
                                                 double kilograms) {
  return formatKilograms(localeName, kilograms) + " CO\u2082";
}

Co2Indicator::Geometry Co2Indicator::geometryFor(double width, int level) {
  Geometry g;
  g.scaleHeight = width * kScaleHeight / kScaleWidth;
  g.markerHeight = kMarkerHeightFactor * g.scaleHeight;
  g.markerWidth = kMarkerAspect * g.markerHeight;
  g.markerLeft =
      width * (kFirstFieldCentre + (std::clamp(level, 1, 5) - 1) * kFieldWidth) / kScaleWidth -
      g.markerWidth / 2;
  return g;
}

std::string Co2Indicator::localeTagOf(const Gtk::Widget& context) {
  return displayLanguageOf(context);
}

Co2Indicator::Co2Indicator(double kilograms, std::optional<std::string> localeName, double width,
                           bool showTooltipOnHover)
    : kilograms_(kilograms),
      localeName_(std::move(localeName)),
      width_(width),
      showTooltipOnHover_(showTooltipOnHover),
      level_(levelForValue(kilograms)) {
  set_name("co2Indicator");
  set_visible_window(false);
  if (!level_) {
    set_no_show_all(true);
    hide();
    return;
  }
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
  add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK);
  geometry_ = geometryFor(width_, *level_);
  const int w = static_cast<int>(std::ceil(width_));
  const int h = static_cast<int>(std::ceil(geometry_.markerHeight));
  set_size_request(w, h);

  fixed_ = Gtk::make_managed<Gtk::Fixed>();
  auto* scale = Gtk::make_managed<SizedSvg>(std::string(kAssetFolder) + "/co2.svg", w,
                                            static_cast<int>(std::lround(geometry_.scaleHeight)));
  scale->set_name("co2ScaleAsset");
  fixed_->put(*scale, 0,
              static_cast<int>(std::lround((geometry_.markerHeight - geometry_.scaleHeight) / 2)));

  auto* box = Gtk::make_managed<MarkerBox>(geometry_);
  auto* marker = Gtk::make_managed<SizedSvg>(
      selectedAssetPath(*level_), static_cast<int>(std::lround(geometry_.markerWidth)), h);
  marker->set_name("co2SelectedLevel_" + std::to_string(*level_));
  box->add(*marker);
  fixed_->put(*box, static_cast<int>(std::lround(geometry_.markerLeft)), 0);
  marker_ = box;
  add(*fixed_);
  fixed_->show_all();

  updateTooltipText();
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { updateTooltipText(); });
}

Co2Indicator::~Co2Indicator() {
  hideTimer_.cancel();
  // GTK may have destroyed the popover already, with the window it was shown in.
  if (popoverObject_ != nullptr) {
    g_object_remove_weak_pointer(G_OBJECT(popoverObject_),
                                 reinterpret_cast<gpointer*>(&popoverObject_));
    gtk_widget_destroy(GTK_WIDGET(popoverObject_));
  }
}

void Co2Indicator::updateTooltipText() {
  if (!level_) return;
  tooltipMessage_ = tooltipMessageForValue(
      localeName_ ? localeName_ : std::optional(localeTagOf(*this)), kilograms_);
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj())))
    atk_object_set_name(accessible, tooltipMessage_.c_str());
  if (popoverObject_ != nullptr && popoverLabel_ != nullptr)
    popoverLabel_->set_text(tooltipMessage_);
}

void Co2Indicator::showTooltip() {
  if (!level_ || marker_ == nullptr || get_toplevel() == nullptr ||
      !get_toplevel()->get_is_toplevel()) {
    return;
  }
  if (popover_ != nullptr && popoverObject_ == nullptr) {
    popover_ = nullptr;
    popoverLabel_ = nullptr;
  }
  if (popover_ == nullptr) {
    popover_ = Gtk::make_managed<Gtk::Popover>(*marker_);
    popoverObject_ = popover_->gobj();
    g_object_add_weak_pointer(G_OBJECT(popoverObject_),
                              reinterpret_cast<gpointer*>(&popoverObject_));
    popover_->set_name("co2Tooltip");
    popover_->set_position(Gtk::POS_TOP);
    popover_->set_modal(false);
    popover_->add_events(Gdk::BUTTON_PRESS_MASK);
    popover_->signal_button_press_event().connect([this](GdkEventButton*) {
      hideTooltip();
      return true;
    });
    popoverLabel_ = Gtk::make_managed<Gtk::Label>(tooltipMessage_);
    popoverLabel_->set_name("co2TooltipText");
    popoverLabel_->property_margin() = 6;
    popover_->add(*popoverLabel_);
    popoverLabel_->show();
  }
  popoverLabel_->set_text(tooltipMessage_);
  popover_->popup();
  hideTimer_.start(kTooltipMs, [this] { hideTooltip(); });
}

void Co2Indicator::hideTooltip() {
  hideTimer_.cancel();
  if (popoverObject_ != nullptr) popover_->popdown();
}

bool Co2Indicator::tooltipShown() const {
  return popoverObject_ != nullptr && popover_->get_visible();
}

bool Co2Indicator::on_enter_notify_event(GdkEventCrossing* event) {
  // The window below is the parent's: the pointer shape changes only while over the indicator.
  if (level_ && get_window())
    get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
  if (showTooltipOnHover_) showTooltip();
  return Gtk::EventBox::on_enter_notify_event(event);
}

bool Co2Indicator::on_button_press_event(GdkEventButton* event) {
  // A tap dismisses an open tip; the tap itself still reaches the row that holds the indicator.
  if (tooltipShown()) hideTooltip();
  return Gtk::EventBox::on_button_press_event(event);
}

bool Co2Indicator::on_leave_notify_event(GdkEventCrossing* event) {
  if (level_ && get_window()) get_window()->set_cursor();
  return Gtk::EventBox::on_leave_notify_event(event);
}

}  // namespace mensalo
