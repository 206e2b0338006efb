/*
 * Gives the registration search pages their result text and a way to hand the chosen item back
 * through the router.
 */
#include "src/screens/registration/registration_search_card.h"

#include <gtkmm/label.h>

#include "mensalo/router/router.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

Gtk::Widget* searchCardText(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name("registration_search_card_text");
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->get_style_context()->add_class("text-titleMedium");
  setWidgetCss(*label, "color:" + WidgetTheme::current().colorScheme.onSurface.toCss() + ";");
  return label;
}

void closeSearchWith(Gtk::Widget& page, std::any item) {
  Router* router = Router::of(page);
  if (router == nullptr || router->currentPage() == nullptr) return;
  // The page may be the router's current page or sit anywhere inside it; a page that another one
  // has covered or replaced does nothing.
  if (router->currentPage() != &page && !page.is_ancestor(*router->currentPage())) return;
  // The pop applies on the next turn: a second tap before it must not close the page below.
  static const char* kClosing = "mensalo-search-closing";
  if (g_object_get_data(G_OBJECT(page.gobj()), kClosing) != nullptr) return;
  // Checked before the mark is set, so a refused close leaves the page free to try again.
  if (!router->canPop()) return;
  g_object_set_data(G_OBJECT(page.gobj()), kClosing, GINT_TO_POINTER(1));
  router->pop(std::move(item));
}

}  // namespace mensalo
