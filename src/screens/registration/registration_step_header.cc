/*
 * Draws the wizard's progress as a sideways scrolling row of chip buttons joined by bars that fill
 * up as steps are passed. Data enters through update(), which makes new widgets only when the
 * number of steps changes and otherwise restyles the existing ones. A tap does not move anything
 * here: it reports the chip's index to the callback, and the header follows when update() and
 * scrollToStep() are called. The widgets are managed by their containers, while the chip and
 * connector records keep plain pointers to them.
 */
#include "src/screens/registration/registration_step_header.h"
#include "src/widgets/discard_widget.h"

#include <atk/atk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "mensalo/ui/icon_glyph.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr std::int64_t kAnimationMs = 300;
constexpr int kConnectorWidth = 50;
constexpr int kConnectorHeight = 4;

}  // namespace

// Plain pointers to managed widgets, so a record is of use only until the next rebuild() discards
// the row's children.
struct RegistrationStepHeader::Chip {
  Gtk::Button* button = nullptr;
  ui::IconGlyph* icon = nullptr;
  Gtk::Label* title = nullptr;
};

// Kept behind a unique_ptr because the draw and animation callbacks hold its address, which must
// not move when the vector grows.
struct RegistrationStepHeader::Connector {
  Gtk::DrawingArea* area = nullptr;
  std::unique_ptr<AnimatedValue> fill;
  Color color;
};

RegistrationStepHeader::RegistrationStepHeader(std::function<void(int)> onTap)
    : onTap_(std::move(onTap)) {
  set_name("registration_step_header");
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  set_propagate_natural_height(true);
  row_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row_->property_margin() = 8;
  add(*row_);
  scroll_ =
      std::make_unique<AnimatedValue>(*this, kAnimationMs, AnimationCurve::easeInOut,
                                      [this]() { get_hadjustment()->set_value(scroll_->value()); });
  show_all();
}

RegistrationStepHeader::~RegistrationStepHeader() = default;

// Puts a connector before each chip but the first, so connectors_[i] joins chip i to chip i + 1:
// three steps give chips 0 to 2 and connectors 0 and 1. Titles, colours and sensitivity are left
// to update(), which must run afterwards.
void RegistrationStepHeader::rebuild(std::size_t count) {
  discardChildren(*row_);
  chips_.clear();
  connectors_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      auto connector = std::make_unique<Connector>();
      connector->area = Gtk::make_managed<Gtk::DrawingArea>();
      connector->area->set_name("registration_step_connector_" + std::to_string(i - 1));
      connector->area->set_size_request(kConnectorWidth, kConnectorHeight);
      connector->area->set_valign(Gtk::ALIGN_CENTER);
      Connector* raw = connector.get();
      connector->fill =
          std::make_unique<AnimatedValue>(*connector->area, kAnimationMs, AnimationCurve::easeInOut,
                                          [raw]() { raw->area->queue_draw(); });
      connector->area->signal_draw().connect([raw](const Cairo::RefPtr<Cairo::Context>& cr) {
        const double w = raw->area->get_allocated_width();
        const double h = raw->area->get_allocated_height();
        roundedRectPath(cr, 0, 0, w, h, h / 2);
        setSourceColor(cr, WidgetTheme::current().colorScheme.onSurface.withAlpha(31));
        cr->fill();
        const double filled = std::clamp(raw->fill->value(), 0.0, 1.0) * w;
        if (filled > 0) {
          // The radius shrinks with a short bar so that its rounded ends still fit: at height 4 a
          // bar 25 wide gets radius 2, a bar 2 wide gets radius 1.
          roundedRectPath(cr, 0, 0, filled, h, std::min(h / 2, filled / 2));
          setSourceColor(cr, raw->color);
          cr->fill();
        }
        return true;
      });
      row_->pack_start(*connector->area, false, false);
      connectors_.push_back(std::move(connector));
    }
    auto chip = std::make_unique<Chip>();
    chip->button = Gtk::make_managed<Gtk::Button>();
    chip->button->set_name("registration_step_chip_" + std::to_string(i));
    chip->button->set_relief(Gtk::RELIEF_NONE);
    chip->button->set_valign(Gtk::ALIGN_CENTER);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    chip->icon = Gtk::make_managed<ui::IconGlyph>(kOpenIcon, 20);
    chip->icon->set_valign(Gtk::ALIGN_CENTER);
    content->pack_start(*chip->icon, false, false);
    chip->title = Gtk::make_managed<Gtk::Label>();
    chip->title->set_name("registration_step_chip_title");
    content->pack_start(*chip->title, false, false);
    chip->button->add(*content);
    const int index = static_cast<int>(i);
    chip->button->signal_clicked().connect([this, index]() {
      if (onTap_) onTap_(index);
    });
    row_->pack_start(*chip->button, false, false);
    chips_.push_back(std::move(chip));
  }
  row_->show_all();
}

void RegistrationStepHeader::update(const std::vector<StepEntry>& steps, int currentStep) {
  // The two vectors are indexed by step below, so their sizes must match the step list before the
  // loop starts.
  if (steps.size() != chips_.size()) rebuild(steps.size());
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const StepEntry& step = steps[i];
    const int index = static_cast<int>(i);
    const bool later = index > currentStep;
    Chip& chip = *chips_[i];
    // An error shows only on the current step and those before it. A later step has no background,
    // and its text tells the rest: primary when reachable, faded when not.
    Color background = later ? Color(0x00000000) : step.hasError ? scheme.error : scheme.primary;
    Color foreground = later ? (step.reachable ? scheme.primary : scheme.onSurface.withAlpha(97))
                             : (step.hasError ? scheme.onError : scheme.onPrimary);
    const std::string css = "background-color:" + background.toCss() +
                            ";color:" + foreground.toCss() +
                            ";border-radius:16px;padding:6px 12px;min-height:0;box-shadow:none;";
    // Unreachable chips keep their look: they are only not tappable.
    setWidgetStylesheet(*chip.button, "button, button:hover, button:active, button:disabled {" +
                                          css + "} button:hover {background-image:none;}");
    chip.icon->setCodepoint(index < currentStep ? kCompletedIcon : kOpenIcon);
    chip.icon->setColor(toRgba(foreground));
    chip.title->set_text(step.title);
    setWidgetCss(*chip.title, "color:" + foreground.toCss() +
                                  ";font-weight:" + (index == currentStep ? "700" : "400") + ";");
    chip.button->set_sensitive(step.reachable);
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(chip.button->gobj()))) {
      atk_object_set_name(accessible, step.title.c_str());
    }
    if (i + 1 < steps.size()) {
      Connector& connector = *connectors_[i];
      connector.color = step.hasError ? scheme.error : scheme.primary;
      // With four steps and currentStep 2, connectors 0 and 1 head for 1.0 and connector 2 for
      // 0.5.
      connector.fill->setTarget(index < currentStep ? 1.0 : index == currentStep ? 0.5 : 0.0);
      // The colour can change while the fill target stays the same, so the redraw is asked for
      // here and not left to the animation.
      connector.area->queue_draw();
    }
  }
}

void RegistrationStepHeader::scrollToStep(int index) {
  Gtk::Button* target = chip(index);
  if (target == nullptr) return;
  auto adjustment = get_hadjustment();
  Gtk::Allocation box = target->get_allocation();
  int x = 0, y = 0;
  // Measured against the row, not the visible area, so the result does not depend on how far the
  // header is scrolled.
  target->translate_coordinates(*row_, 0, 0, x, y);
  const double centred = x + box.get_width() / 2.0 - adjustment->get_page_size() / 2;
  // A chip at 300 with width 100 in a page of 200 asks for 250; if the content is 400 wide, the
  // limit is 200. The inner max keeps the upper bound from falling below the lower one when the
  // whole row fits, which std::clamp requires.
  const double value = std::clamp(
      centred, adjustment->get_lower(),
      std::max(adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size()));
  // The row may have been scrolled by hand since the last animation, so a new one starts from the
  // actual position. A running one is only given a new target.
  if (!scroll_->isRunning()) scroll_->jumpTo(adjustment->get_value());
  scroll_->setTarget(value);
}

Gtk::Button* RegistrationStepHeader::chip(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= chips_.size()) return nullptr;
  return chips_[index]->button;
}

// Reports the target, not the value being drawn, so the answer is already final while the bar is
// still moving. An index without a connector gives 0.
double RegistrationStepHeader::connectorFill(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= connectors_.size()) return 0;
  return connectors_[index]->fill->target();
}

}  // namespace mensalo
