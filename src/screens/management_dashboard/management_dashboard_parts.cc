/*
 * Holds the building blocks the dashboard's widgets share: a painted card, text and divider
 * factories, helpers that walk or restyle a widget tree, and a watcher for width classes. Most are
 * independent of each other, but cards and dividers both get their look through useSharedStyle,
 * whose parsed style sheets are kept for the life of the program. The watcher splits its work in
 * two: the allocation handler only detects a change, and a posted call applies it.
 */
#include "src/screens/management_dashboard/management_dashboard_parts.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>

#include <gtkmm/separator.h>
#include <map>

#include "mensalo/async/scheduler.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

std::shared_ptr<const AppLocalizations> dashboardTexts(const Gtk::Widget& context) {
  auto texts = AppLocalizations::of(context);
  return texts ? texts : lookupAppLocalizations("de");
}

DashboardCard::DashboardCard(Color fill, std::optional<Color> outline, int padding, int spacing)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, spacing), fill_(fill), outline_(outline) {
  set_app_paintable(true);
  // Padding through the style, not a border width: a box draws only inside its style box.
  useSharedStyle(*this, "padding:" + std::to_string(padding) + "px;");
}

void DashboardCard::setFill(Color fill) {
  fill_ = fill;
  // The colour affects only the painting, so a redraw is enough and no new layout is requested.
  queue_draw();
}

bool DashboardCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  // The half pixel inset puts the one pixel outline on whole pixels. At a width of 200 the path
  // runs from 0.5 to 199.5, so the stroke covers 0 to 1 and 199 to 200 and stays inside the
  // widget.
  roundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, kRadius);
  setSourceColor(cr, fill_);
  if (outline_) {
    // Keeps the path for the stroke; a plain fill would clear it and no outline would be drawn.
    cr->fill_preserve();
    setSourceColor(cr, *outline_);
    cr->set_line_width(1);
    cr->stroke();
  } else {
    cr->fill();
  }
  // Draws the children last, on top of the surface.
  return Gtk::Box::on_draw(cr);
}

SectionHeading::SectionHeading(const std::string& text, const Theme& theme) {
  set_xalign(0);
  set_line_wrap(true);
  set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  update(text, theme);
}

void SectionHeading::update(const std::string& text, const Theme& theme) {
  // A copy, so that the bold weight does not reach the theme's own title style.
  TextStyle style = theme.textTheme.titleLarge;
  style.fontWeight = 700;
  set_text(text);
  applyTextStyle(*this, style, theme, theme.colorScheme.primary);
}

Gtk::Label* makeTextLabel(const std::string& text, const TextStyle& style, const Theme& theme,
                          Color color) {
  auto* label = makeStyledLabel(text, style, theme, color);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  return label;
}

Gtk::Widget* makeDivider(const Theme& theme) {
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  useSharedStyle(
      *line, "background-color:" + theme.colorScheme.outlineVariant.toCss() + ";min-height:1px;");
  return line;
}

void moveInGrid(Gtk::Grid& grid, Gtk::Widget& child, int column, int row, int width) {
  // Works through the grid's child properties, so the child must already be in this grid. Its
  // height in rows is left unchanged.
  gtk_container_child_set(GTK_CONTAINER(grid.gobj()), child.gobj(), "left-attach", column,
                          "top-attach", row, "width", width, nullptr);
}

Gtk::Widget* findDescendant(Gtk::Widget& root, const std::string& name) {
  // Searches depth first and returns the first match, so with duplicate names the earlier branch
  // wins. Internal parts of a widget are not visited, as get_children leaves them out.
  if (root.get_name() == name) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Widget* found = findDescendant(*child, name)) return found;
    }
  }
  return nullptr;
}

void useSharedStyle(Gtk::Widget& widget, const std::string& declarations) {
  // Keyed by the exact declaration text: two texts that differ only in a space get separate
  // providers.
  static std::map<std::string, Glib::RefPtr<Gtk::CssProvider>> providers;
  auto& provider = providers[declarations];
  if (!provider) {
    provider = Gtk::CssProvider::create();
    try {
      provider->load_from_data("* {" + declarations + "}");
    } catch (const Glib::Error&) {
      return;
    }
  }
  // A provider added to a style context applies to that widget alone, not to its children. Calling
  // this again with other declarations adds a second provider and does not remove the first.
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
}

void capWrappingLabels(Gtk::Widget& root, int chars) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&root)) {
    // Labels that do not wrap keep their natural width.
    if (label->get_line_wrap()) label->set_max_width_chars(chars);
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children())
      capWrappingLabels(*child, chars);
  }
}

std::string withEstimate(const std::string& value, bool estimated, const AppLocalizations& texts) {
  return estimated ? texts.screen_management_dashboard_estimate_value(value) : value;
}

namespace {

// State shared by the allocation handler and its posted check. current is the class last handed to
// apply, and pending allows one posted check at a time.
struct WidthClassWatch {
  std::function<int(int)> classify;
  std::function<void(int)> apply;
  int current = 0;
  bool pending = false;
};

}  // namespace

void onWidthClass(Gtk::Widget& widget, int initialWidth, std::function<int(int width)> classify,
                  std::function<void(int widthClass)> apply) {
  auto watch = std::make_shared<WidthClassWatch>();
  watch->classify = std::move(classify);
  watch->apply = std::move(apply);
  watch->current = watch->classify(initialWidth);
  watch->apply(watch->current);
  // The watch lives in the handler, so it ends with the widget; a posted check finds it gone.
  widget.signal_size_allocate().connect([watch, &widget](Gtk::Allocation& a) {
    // Say classify gives 0 below 600 and 1 from there on, and current is 0. An allocation of 700
    // posts a check; if the widget is back at 550 when it runs, the class is 0 again and apply is
    // not called.
    if (watch->classify(a.get_width()) == watch->current || watch->pending) return;
    watch->pending = true;
    std::weak_ptr<WidthClassWatch> weak = watch;
    Scheduler::current().post([weak, &widget]() {
      auto w = weak.lock();
      if (!w) return;
      // Cleared before apply, so an allocation that apply causes can post a check of its own.
      w->pending = false;
      const int now = w->classify(widget.get_allocated_width());
      if (now == w->current) return;
      // Stored before apply, so allocations during that call are compared with the new class.
      w->current = now;
      w->apply(now);
    });
  });
}

}  // namespace mensalo
