/*
 * Turns an amount of CO₂ into one of five levels and shows it as a marker on a scale, with the
 * exact amount in a popover. The static helpers do the sums and the texts; the face holds
 * geometry, painting and popover for an owner widget; the indicator is a widget around one face
 * and adds size, input and the accessible name. An amount without a level switches all of this
 * off: the face then has no size, draws nothing and opens no popover. Finished pictures go through
 * a shared cache, so their keys must cover whatever changes the pixels.
 */
#include "src/widgets/co2_indicator.h"

#include <atk/atk.h>
#include <gdkmm/cursor.h>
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
#include "src/widgets/picture_cache.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// One level of the scale. `upTo` is the highest amount in kilograms that still belongs to it,
// `german` is the name used when no localizations are at hand, and `name` is the getter called on
// them otherwise.
struct LevelInfo {
  double upTo;
  const char* german;
  std::uint32_t argb;
  std::string (AppLocalizations::*name)() const;
};

// The bounds must rise from row to row, because the search takes the first row that fits; the
// infinite last bound catches the rest.
const LevelInfo kLevels[5] = {
    {0.676, "Sehr gering", 0xFF1F9C63, &AppLocalizations::screen_calendar_co2_footprint_level_1},
    {0.9, "Gering", 0xFF54AF3F, &AppLocalizations::screen_calendar_co2_footprint_level_2},
    {1.35, "Mittel", 0xFFFFBD00, &AppLocalizations::screen_calendar_co2_footprint_level_3},
    {1.8, "Hoch", 0xFFFF7A2A, &AppLocalizations::screen_calendar_co2_footprint_level_4},
    {INFINITY, "Sehr hoch", 0xFFEE1B22, &AppLocalizations::screen_calendar_co2_footprint_level_5},
};

// Levels count from 1 and rows from 0. A level outside the range falls to the nearest end: 0 gives
// the first row, 9 the last.
const LevelInfo& infoFor(int level) {
  return kLevels[std::clamp(level, 1, 5) - 1];
}

const Color kShadow{0x66000000};

// An artwork rendered at a size, once for the process: a page shows the same scale and the same
// few markers dozens of times, and rendering an SVG costs far more than painting its pixels.
Cairo::RefPtr<Cairo::ImageSurface> renderedAsset(const std::string& asset, int width, int height,
                                                 int scale) {
  // Size and scale are passed beside the key, so the name of the asset is enough to tell artworks
  // apart. If the artwork does not load, the callback paints nothing.
  return cachedPicture("asset " + asset, std::max(1, width), std::max(1, height), scale,
                       [&](const Cairo::RefPtr<Cairo::Context>& pc) {
                         ui::SvgPicture picture;
                         if (picture.load(ui::assetPath(asset))) {
                           picture.render(pc->cobj(), width, height, ui::BoxFit::fill,
                                          ui::Alignment::center());
                         }
                       });
}

void paintAsset(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& asset, int x, int y,
                int width, int height, int scale) {
  if (width <= 0 || height <= 0) return;
  // The offset puts the picture's top left corner at (x, y); without it the pattern would start at
  // the context's origin and the rectangle would show the wrong part.
  cr->set_source(renderedAsset(asset, width, height, scale), x, y);
  cr->rectangle(x, y, width, height);
  cr->fill();
}

}  // namespace

// None, NaN, infinity, zero and negative amounts all count as no value; the level and the dish
// total both rest on this test.
bool Co2Indicator::hasDisplayableValue(std::optional<double> value) {
  return value && std::isfinite(*value) && *value > 0;
}

std::optional<double> Co2Indicator::totalKilogramsForDish(std::optional<double> co2Per100g,
                                                          std::optional<double> dishWeight) {
  if (!hasDisplayableValue(co2Per100g) || !hasDisplayableValue(dishWeight)) return std::nullopt;
  // A kilogram holds ten portions of 100 g, so the weight counts in kilograms: 0.3 kg per 100 g
  // and a weight of 0.4 give 1.2 kg.
  return *co2Per100g * *dishWeight * 10;
}

std::optional<int> Co2Indicator::levelForValue(std::optional<double> kilograms) {
  if (!hasDisplayableValue(kilograms)) return std::nullopt;
  for (int level = 1; level <= 5; ++level) {
    // Bounds are inclusive: 0.9 is still level 2, while 0.91 is level 3.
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
    // An unusable tag is formatted as English, and that formatter is stored under the tag itself,
    // so the parse is not repeated for the next amount.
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
  // A failed format leaves the text empty, and "0" takes its place. Otherwise 1.256 becomes "1.26"
  // in English and "1,26" in German, and 1.5 keeps its single decimal.
  if (U_FAILURE(status) || out.empty()) out = "0";
  return out + " kg";
}

std::string Co2Indicator::tooltipMessageForValue(const std::optional<std::string>& localeName,
                                                 double kilograms) {
  return formatKilograms(localeName, kilograms) + " CO\u2082";
}

// Scales the artwork's measures to the wanted width. The marker's centre moves by one field width
// per level from the centre of the first field, and half the marker's width leads from there to
// its left edge. The results stay fractional; rounding to pixels comes later, when the face uses
// them.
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

// ---- Co2IndicatorFace ----

Co2IndicatorFace::Co2IndicatorFace(Gtk::Widget& owner, double kilograms,
                                   std::optional<std::string> localeName, double width)
    : owner_(owner),
      kilograms_(kilograms),
      localeName_(std::move(localeName)),
      width_(width),
      level_(Co2Indicator::levelForValue(kilograms)) {
  // Without a level the geometry is not computed, so the size getters test the level before they
  // read it.
  if (level_) geometry_ = Co2Indicator::geometryFor(width_, *level_);
}

Co2IndicatorFace::~Co2IndicatorFace() {
  hideTimer_.cancel();
  // GTK may have destroyed the popover already, with the window it was shown in.
  if (popoverObject_ != nullptr) {
    // The weak pointer refers to a field of this object, so it must go before the object does. The
    // field keeps its value, which the destroy call below still needs.
    g_object_remove_weak_pointer(G_OBJECT(popoverObject_),
                                 reinterpret_cast<gpointer*>(&popoverObject_));
    gtk_widget_destroy(GTK_WIDGET(popoverObject_));
  }
}

int Co2IndicatorFace::pixelWidth() const {
  // Rounded up, so that a fractional width such as 99.2 gets 100 pixels and loses nothing at its
  // edge.
  return level_ ? static_cast<int>(std::ceil(width_)) : 0;
}

int Co2IndicatorFace::pixelHeight() const {
  return level_ ? static_cast<int>(std::ceil(geometry_.markerHeight)) : 0;
}

// The margin the shadow needs around the picture. The widest ring reaches down by 0.12 + 0.035 of
// the marker's height plus 1% of its width: at a height of 50 that is 7.75 and a small spread,
// against a margin of 10. Larger shadow values in the painting need a larger factor here.
int Co2IndicatorFace::shadowReach() const {
  return level_ ? static_cast<int>(std::ceil(0.2 * geometry_.markerHeight)) : 0;
}

// The origin shifts hit test, marker area and drawing, but is not part of the cached picture, so
// moving the face renders nothing anew.
void Co2IndicatorFace::setOrigin(int x, int y) {
  x_ = x;
  y_ = y;
}

Gdk::Rectangle Co2IndicatorFace::markerArea() const {
  return Gdk::Rectangle(x_ + static_cast<int>(std::lround(geometry_.markerLeft)), y_,
                        static_cast<int>(std::lround(geometry_.markerWidth)), pixelHeight());
}

bool Co2IndicatorFace::contains(double x, double y) const {
  // The right and bottom edges are excluded, so of two faces side by side only one claims a point
  // on their border.
  return level_ && x >= x_ && x < x_ + pixelWidth() && y >= y_ && y < y_ + pixelHeight();
}

void Co2IndicatorFace::paintPicture(const Cairo::RefPtr<Cairo::Context>& cr, int scale) const {
  const int w = pixelWidth();
  const int scaleHeight = static_cast<int>(std::lround(geometry_.scaleHeight));
  // The scale, stretched to the width and centred on the marker's height.
  paintAsset(cr, std::string(Co2Indicator::kAssetFolder) + "/co2.svg", 0,
             static_cast<int>(std::lround((geometry_.markerHeight - scaleHeight) / 2)), w,
             scaleHeight, scale);

  // The marker's box: rounded, with a soft drop shadow that falls a little outside it and over
  // the scale below.
  cr->save();
  const Gdk::Rectangle box = markerArea();
  // The marker's area includes the face's origin, while the picture is painted from 0; taking the
  // origin off again keeps the cached pixels independent of the place.
  cr->translate(box.get_x() - x_, 0);
  const double mw = box.get_width(), mh = box.get_height();
  const double radius = 0.11 * geometry_.markerWidth;
  const double blur = 0.12 * geometry_.markerHeight;
  const double spread = 0.01 * geometry_.markerWidth;
  const double dy = 0.035 * geometry_.markerHeight;
  // Rings that widen and fade stand in for a Gaussian blur.
  constexpr int kRings = 6;
  // The rings are filled shapes that lie over one another: the outermost edge gets one layer, the
  // area next to the box all six, so the shadow darkens inwards. Each layer has an eighth of the
  // shadow's alpha.
  for (int i = kRings; i >= 1; --i) {
    const double grow = spread + blur * i / kRings;
    roundedRectPath(cr, -grow, dy - grow, mw + 2 * grow, mh + 2 * grow, radius + grow);
    setSourceColor(cr, kShadow.withAlpha(kShadow.alpha() / (kRings + 2)));
    cr->fill();
  }
  roundedRectPath(cr, 0, 0, mw, mh, radius);
  // Cuts the marker's artwork to the rounded corners. It comes after the rings, which would
  // otherwise be cut off too, and the restore below lifts it.
  cr->clip();
  paintAsset(cr, Co2Indicator::selectedAssetPath(*level_), 0, 0, box.get_width(), box.get_height(),
             scale);
  cr->restore();
}

void Co2IndicatorFace::draw(const Cairo::RefPtr<Cairo::Context>& cr) const {
  if (!level_) return;
  // The whole picture (scale, shadow, marker) is composed once per level, size and screen scale
  // for the process: a page draws dozens of indicators, and each of their parts would be a
  // drawing operation of its own on every frame.
  const int scale = std::max(1, owner_.get_scale_factor());
  // The picture gets this margin on each side and is placed that much further up and left, so the
  // scale still starts at the origin: with a reach of 3, a face 100 wide is cached 106 wide and
  // painted at x_ - 3.
  const int reach = shadowReach();
  const int w = pixelWidth() + 2 * reach;
  const int h = pixelHeight() + 2 * reach;
  // The exact width belongs in the key: 99.2 and 99.8 both take 100 pixels, yet their markers may
  // be rounded to different places.
  const std::string key = "co2-indicator " + std::to_string(*level_) + " " + std::to_string(width_);
  paintCachedPicture(cr, key, w, h, scale, x_ - reach, y_ - reach,
                     [&](const Cairo::RefPtr<Cairo::Context>& pc) {
                       pc->translate(reach, reach);
                       paintPicture(pc, scale);
                     });
}

const std::string& Co2IndicatorFace::updateTooltipText() {
  if (!level_) return tooltipMessage_;
  // A locale given at construction wins; otherwise the language is looked up from the owner on
  // each call, so the text can change when the owner moves.
  tooltipMessage_ = Co2Indicator::tooltipMessageForValue(
      localeName_ ? localeName_ : std::optional(Co2Indicator::localeTagOf(owner_)), kilograms_);
  if (popoverObject_ != nullptr && popoverLabel_ != nullptr)
    popoverLabel_->set_text(tooltipMessage_);
  return tooltipMessage_;
}

void Co2IndicatorFace::showTooltip() {
  // For a widget outside a window, get_toplevel() returns the topmost ancestor or the widget
  // itself, so the second test is what tells whether there is a window to open the popover in.
  if (!level_ || owner_.get_toplevel() == nullptr || !owner_.get_toplevel()->get_is_toplevel()) {
    return;
  }
  // GTK destroyed the popover along with its window and the weak pointer was cleared. The two C++
  // pointers now dangle and must be reset before a new popover is built.
  if (popover_ != nullptr && popoverObject_ == nullptr) {
    popover_ = nullptr;
    popoverLabel_ = nullptr;
  }
  if (popover_ == nullptr) {
    popover_ = Gtk::make_managed<Gtk::Popover>(owner_);
    popoverObject_ = popover_->gobj();
    // GLib sets the field to null when the popover dies, which makes it the one pointer that tells
    // whether the others may be used.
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
    // GTK can close the popover without hideTooltip(), so the flag follows the signal as well.
    popover_->signal_closed().connect([this] { open_ = false; });
    popoverLabel_ = Gtk::make_managed<Gtk::Label>(tooltipMessage_);
    popoverLabel_->set_name("co2TooltipText");
    popoverLabel_->property_margin() = 6;
    popover_->add(*popoverLabel_);
    popoverLabel_->show();
  }
  // Above the marker, wherever its owner has placed the picture by now.
  popover_->set_pointing_to(markerArea());
  popoverLabel_->set_text(tooltipMessage_);
  popover_->popup();
  open_ = true;
  hideTimer_.start(Co2Indicator::kTooltipMs, [this] { hideTooltip(); });
}

void Co2IndicatorFace::hideTooltip() {
  hideTimer_.cancel();
  // Cleared before the popdown, so tooltipShown() is false at once even if the popover still fades
  // out.
  open_ = false;
  if (popoverObject_ != nullptr) popover_->popdown();
}

bool Co2IndicatorFace::tooltipShown() const {
  // Open from its popup to its popdown, whether or not a fade still shows it.
  return popoverObject_ != nullptr && open_;
}

// ---- Co2Indicator ----

Co2Indicator::Co2Indicator(double kilograms, std::optional<std::string> localeName, double width,
                           bool showTooltipOnHover)
    : Glib::ObjectBase("MensaloCo2Indicator"),
      face_(std::make_unique<Co2IndicatorFace>(*this, kilograms, std::move(localeName), width)),
      showTooltipOnHover_(showTooltipOnHover) {
  set_name("co2Indicator");
  set_has_window(false);
  if (!face_->level()) {
    // Keeps a parent's show_all() from bringing the empty indicator back. The early return also
    // leaves out the events and the tooltip text, which need a level.
    set_no_show_all(true);
    hide();
    return;
  }
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
  add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK);
  updateTooltipText();
  // The language comes from the place in the widget tree, so the text is made again once the
  // indicator gets a parent or changes it.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { updateTooltipText(); });
}

Co2Indicator::~Co2Indicator() = default;

std::optional<int> Co2Indicator::level() const {
  return face_->level();
}

const std::string& Co2Indicator::tooltipMessage() const {
  return face_->tooltipMessage();
}

const Co2Indicator::Geometry& Co2Indicator::geometry() const {
  return face_->geometry();
}

void Co2Indicator::showTooltip() {
  face_->showTooltip();
}

void Co2Indicator::hideTooltip() {
  face_->hideTooltip();
}

bool Co2Indicator::tooltipShown() const {
  return face_->tooltipShown();
}

void Co2Indicator::updateTooltipText() {
  if (!face_->level()) return;
  const std::string& message = face_->updateTooltipText();
  // Screen readers get the same sentence as the popover, even if that never opens.
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj())))
    atk_object_set_name(accessible, message.c_str());
}

void Co2Indicator::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = face_->pixelWidth();
}

void Co2Indicator::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = face_->pixelHeight();
}

void Co2Indicator::on_realize() {
  // A widget without a window of its own marks itself realized and draws in its parent's window.
  // Pointer events need a window, so a separate input window is created over the indicator.
  set_realized(true);
  set_window(get_parent_window());
  // A click cursor while over the indicator.
  input_.create(*this,
                GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK |
                    GDK_BUTTON_RELEASE_MASK,
                "pointer");
}

void Co2Indicator::on_unrealize() {
  // The input window goes first, while the widget is still realized.
  input_.destroy(*this);
  Gtk::Widget::on_unrealize();
}

void Co2Indicator::on_map() {
  Gtk::Widget::on_map();
  // The input window follows the mapping: shown after the widget is mapped and hidden before it is
  // unmapped, so it takes no events for an indicator that is not on screen.
  input_.show();
}

void Co2Indicator::on_unmap() {
  input_.hide();
  Gtk::Widget::on_unmap();
}

void Co2Indicator::on_size_allocate(Gtk::Allocation& allocation) {
  // The base handler is not called, so the allocation has to be stored here and the input window
  // moved along with it.
  set_allocation(allocation);
  input_.place(allocation);
  // The marker's shadow falls a little outside the indicator.
  const int extra = face_->shadowReach();
  // GTK clips drawing to the allocation unless told otherwise, which would cut the shadow. With a
  // reach of 3, an allocation at 10 and 100 wide gets a clip at 7 and 106 wide.
  set_clip(Gtk::Allocation(allocation.get_x() - extra, allocation.get_y() - extra,
                           allocation.get_width() + 2 * extra,
                           allocation.get_height() + 2 * extra));
}

bool Co2Indicator::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  face_->draw(cr);
  return true;
}

bool Co2Indicator::on_enter_notify_event(GdkEventCrossing* event) {
  if (showTooltipOnHover_) showTooltip();
  return Gtk::Widget::on_enter_notify_event(event);
}

bool Co2Indicator::on_button_press_event(GdkEventButton*) {
  // A tap dismisses an open tip; the tap itself still reaches what holds the indicator.
  if (tooltipShown()) hideTooltip();
  return false;
}

}  // namespace mensalo
