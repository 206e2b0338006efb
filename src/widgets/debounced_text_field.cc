/*
 * Builds a rounded text entry with a hint and, if asked for, an icon laid over it, and reports its
 * text through a debounced stream. Each change of the entry takes two paths: the hint is shown or
 * hidden at once, while the text goes into `changes_` and reaches the callback only through the
 * debounce. The subscription made in the constructor lasts until the destructor ends it.
 */
#include "src/widgets/debounced_text_field.h"

#include <atk/atk.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <chrono>

#include "mensalo/ui/icon_glyph.h"
#include "src/stream_transformer/debounce_stream_transformer.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

DebouncedTextField::DebouncedTextField(const std::string& name, Decoration decoration,
                                       std::function<void(const std::string&)> onDebouncedChange)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  set_name(name + "_field");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  entry_ = Gtk::make_managed<Gtk::Entry>();
  entry_->set_name(name);
  entry_->set_hexpand(true);
  std::string css = "entry {background-color:" + scheme.onPrimary.withAlpha(200).toCss() +
                    ";border:none;border-radius:30px;padding:6px 16px;min-height:28px;";
  if (decoration.prefixIcon != 0) css += "padding-left:44px;";
  // The `padding` shorthand in the focus rule sets all four sides, so the 44px on the left has to
  // follow it again; otherwise the text would jump left under the icon on focus.
  setWidgetStylesheet(*entry_, css + "} entry:focus {border:none;padding:6px 16px;" +
                                   (decoration.prefixIcon != 0 ? "padding-left:44px;" : "") +
                                   "box-shadow:inset 0 0 0 2px " + scheme.primary.toCss() + ";}");
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(entry_->gobj()))) {
    const std::string& label =
        decoration.accessibleName.empty() ? decoration.hintText : decoration.accessibleName;
    atk_object_set_name(accessible, label.c_str());
  }
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*entry_);
  if (decoration.prefixIcon != 0) {
    auto* icon = Gtk::make_managed<ui::IconGlyph>(decoration.prefixIcon, 22);
    icon->set_name(name + "_icon");
    icon->setColor(toRgba(scheme.onSurfaceVariant));
    icon->set_halign(Gtk::ALIGN_START);
    icon->set_valign(Gtk::ALIGN_CENTER);
    icon->property_margin_start() = 14;
    overlay->add_overlay(*icon);
    overlay->set_overlay_pass_through(*icon, true);
  }
  // The hint stands in the empty field also while it has the focus (the toolkit's placeholder
  // goes with the focus, and a search field has it from the start).
  auto* hint = Gtk::make_managed<Gtk::Label>(decoration.hintText);
  hint->set_name(name + "_hint");
  hint->set_halign(Gtk::ALIGN_START);
  hint->set_valign(Gtk::ALIGN_CENTER);
  // Equal to the entry's left padding in both cases, so the hint stands where typed text begins.
  hint->property_margin_start() = decoration.prefixIcon != 0 ? 44 : 16;
  a11y::setRole(*hint, ATK_ROLE_REDUNDANT_OBJECT);
  setWidgetCss(*hint, "color:" + scheme.onSurfaceVariant.toCss() + ";");
  overlay->add_overlay(*hint);
  // Clicks on the hint fall through to the entry beneath and can place the cursor there.
  overlay->set_overlay_pass_through(*hint, true);
  pack_start(*overlay, true, true);
  entry_->signal_changed().connect([this, hint]() {
    hint->set_visible(entry_->get_text().empty());
    changes_.add(entry_->get_text());
  });
  onChangeSubscription_ =
      DebounceExtension::debounce(changes_.stream(), std::chrono::milliseconds(kDebounceMs))
          .listen([callback = std::move(onDebouncedChange)](const std::string& text) {
            if (callback) callback(text);
          });
  show_all();
  // Only after `show_all()`, which would otherwise skip the hint. From here on a parent's
  // `show_all()` can't bring it back over typed text.
  hint->set_no_show_all(true);
}

DebouncedTextField::~DebouncedTextField() {
  // Cancelled before the close, so that nothing the closing stream might still send reaches the
  // callback.
  onChangeSubscription_.cancel();
  changes_.close();
}

}  // namespace mensalo
