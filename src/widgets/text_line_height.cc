/*
 * Puts line heights on labels as Pango attributes, by two routes. followTextLineHeights() installs
 * hooks that see the signals of all widgets and give labels the height of the style their classes
 * name. applyLineHeight() sets the height of one label directly and marks it, so that the hooks
 * leave it alone. Both routes end in setLineHeight(), which replaces the former height and keeps
 * the other attributes.
 */
#include "src/widgets/text_line_height.h"

#include <gtk/gtk.h>
#include <gtkmm/label.h>

#include <cmath>
#include <string>

#include "src/themes/text_style.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr std::string_view kTextClassPrefix = "text-";

gboolean dropLineHeights(PangoAttribute* attribute, gpointer) {
  return attribute->klass->type == PANGO_ATTR_LINE_HEIGHT ||
         attribute->klass->type == PANGO_ATTR_ABSOLUTE_LINE_HEIGHT;
}

void setLineHeight(GtkLabel* label, std::optional<double> pixels) {
  PangoAttrList* current = gtk_label_get_attributes(label);
  if (current == nullptr && !pixels) return;
  // The label owns the list it returns, so the change is made on a copy.
  PangoAttrList* list = current != nullptr ? pango_attr_list_copy(current) : pango_attr_list_new();
  // The filter moves the old heights into a list of their own, which the caller must release; it
  // returns null when there were none.
  if (PangoAttrList* removed = pango_attr_list_filter(list, dropLineHeights, nullptr)) {
    pango_attr_list_unref(removed);
  }
  if (pixels) {
    pango_attr_list_insert(list, pango_attr_line_height_new_absolute(
                                     static_cast<int>(std::lround(*pixels * PANGO_SCALE))));
  }
  gtk_label_set_attributes(label, list);
  pango_attr_list_unref(list);
}

// The text style a label's classes name in the current theme, if any.
const TextStyle* styleOfClasses(GtkStyleContext* context) {
  // The result points into the current theme, so it has to be used before the theme changes.
  const Theme& theme = WidgetTheme::current();
  if (gtk_style_context_has_class(context, "list-tile-title") &&
      theme.listTileTheme.titleTextStyle) {
    return &*theme.listTileTheme.titleTextStyle;
  }
  if (gtk_style_context_has_class(context, "list-tile-subtitle") &&
      theme.listTileTheme.subtitleTextStyle) {
    return &*theme.listTileTheme.subtitleTextStyle;
  }
  GList* classes = gtk_style_context_list_classes(context);
  const TextStyle* found = nullptr;
  for (GList* c = classes; c != nullptr && found == nullptr; c = c->next) {
    std::string_view name(static_cast<const char*>(c->data));
    if (name.substr(0, kTextClassPrefix.size()) != kTextClassPrefix) continue;
    name.remove_prefix(kTextClassPrefix.size());
    for (const auto& [key, style] : theme.textTheme.entries()) {
      if (key == name) {
        found = style;
        break;
      }
    }
  }
  // Frees only the list; the class names in it belong to GTK.
  g_list_free(classes);
  return found;
}

gboolean onStyleUpdated(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
  // TRUE keeps the hook installed; FALSE would remove it for good.
  if (count == 0) return TRUE;
  GObject* object = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (object == nullptr || !GTK_IS_LABEL(object)) return TRUE;
  GtkLabel* label = GTK_LABEL(object);
  // A label styled directly keeps what it was given.
  if (g_object_get_data(object, "mensalo-own-line-height") != nullptr) return TRUE;
  const TextStyle* style = styleOfClasses(gtk_widget_get_style_context(GTK_WIDGET(label)));
  setLineHeight(label, style != nullptr ? lineHeightOf(*style) : std::nullopt);
  return TRUE;
}

}  // namespace

std::optional<double> lineHeightOf(const TextStyle& style) {
  if (!style.height || !style.fontSize || *style.height <= 0 || *style.fontSize <= 0) {
    return std::nullopt;
  }
  // A height of 1.5 at size 14 gives 21.
  return *style.height * *style.fontSize;
}

void followTextLineHeights() {
  // Hooks add up: without this flag a second call would make onStyleUpdated() run twice per
  // signal.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A label gets its classes before it is added to the tree (then no style update follows),
  // and sometimes later: both moments apply the line height.
  for (const char* signal : {"parent-set", "style-updated"}) {
    g_signal_add_emission_hook(g_signal_lookup(signal, GTK_TYPE_WIDGET), 0, onStyleUpdated, nullptr,
                               nullptr);
  }
}

void applyLineHeight(Gtk::Label& label, const TextStyle& style, double scale) {
  // The mark is set even when the style has no height, so the hooks cannot bring one back.
  g_object_set_data(G_OBJECT(label.gobj()), "mensalo-own-line-height", GINT_TO_POINTER(1));
  auto pixels = lineHeightOf(style);
  if (pixels) *pixels *= scale;
  setLineHeight(label.gobj(), pixels);
}

void styleLabel(Gtk::Label& label, const TextStyle& style) {
  // The CSS goes first: a style update it raises may still let the hook set the height of a class,
  // which the next call replaces.
  setWidgetCss(label, textStyleCss(style));
  applyLineHeight(label, style);
}

}  // namespace mensalo
