#pragma once

#include <optional>
#include <string>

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
