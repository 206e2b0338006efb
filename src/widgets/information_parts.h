#pragma once

#include <optional>
#include <string>

#include "src/config/tenant.h"
#include "src/themes/color.h"
#include "src/themes/text_style.h"

namespace Gtk {
class Box;
class Label;
class Widget;
}  // namespace Gtk

namespace mensalo {

namespace ui {
class IconGlyph;
}

struct Theme;
struct TenantConfig;

// Pieces the information screens (invoices, feedback, contact, imprint, legal, help) build with.
namespace information {

// The style with the theme's font where it names none, in the colour, optionally bold.
TextStyle styled(const Theme& theme, TextStyle base, std::optional<Color> color,
                 std::optional<int> weight = std::nullopt);
// A wrapping label, left aligned, in the style; named when a name is given.
Gtk::Label* label(const std::string& text, const TextStyle& style, const std::string& name = {});
// A label the user can select and copy; it stays out of the Tab order.
Gtk::Label* selectableLabel(const std::string& text, const TextStyle& style,
                            const std::string& name = {});
// A link in the style, underlined: a tap, or Enter once Tab has reached it, opens the address
// through the URL policy. It stays selectable and wraps without hyphens (an address broken with an
// added hyphen reads as another address). Without an address it is the plain selectable text.
Gtk::Label* linkLabel(const std::string& text, const TextStyle& style,
                      const std::optional<std::string>& url, const std::string& name = {});
// Lines break within a word without an added hyphen.
void keepWithoutHyphens(Gtk::Label& label);
// The style of the information screens' links: the primary colour (orv) or the brand's text
// colour in light, the text colour in dark.
TextStyle linkStyle(const Theme& theme, Tenant tenant);
ui::IconGlyph* glyph(char32_t codepoint, int size, Color color);
Gtk::Box* column(int spacing);
Gtk::Box* row(int spacing);

// A round avatar in the colour with the icon in the icon colour.
Gtk::Widget* avatar(char32_t icon, Color circle, Color iconColor, int size = 40);

// The shimmering stand-in of a list tile while its content loads: avatar, headline, body lines
// and an optional trailing icon, in the theme's low container colour.
Gtk::Widget* placeholderTile(const Theme& theme, char32_t avatarIcon, int bodyLines,
                             std::optional<char32_t> trailingIcon, const std::string& name,
                             const std::string& accessibleName);

// Holds the child at most maxWidth wide, at the start of the space it is given.
Gtk::Widget* atMostWide(Gtk::Widget* child, int maxWidth);
// A row of the label and the value in columns: the label takes labelShare of the row's
// columns (of `columns`), the value the rest, right-aligned.
Gtk::Widget* labelledRow(Gtk::Widget* label, Gtk::Widget* value, int columns, int labelShare,
                         int spacing, const std::string& name);
// A web site as the contact rows show it: without the first match of "(https?://|/)".
std::string websiteForDisplay(const std::string& website);

// The header of the imprint and legal pages: the tenant's own, else the help picture.
std::string legalHeaderImage(const TenantConfig& config);

}  // namespace information
}  // namespace mensalo
