/*
 * Puts cards into a real window and checks them by finding widgets by name, tapping them and
 * reading pixels. A case that needs a window builds a Shown, packs its card into the column and
 * then calls show. What depends on layout or drawing is looked at after test::settle. The theme is
 * shared by the whole process, so the case that switches it puts the light one back.
 */
#include <gmock/gmock.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "src/extensions/icon_glyphs.h"
#include "src/widgets/card_button.h"
#include "src/widgets/widget_theme.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The base class is constructed before the members, so its setup has run by the time the window is
// created. The column is declared after the window and is therefore destroyed first.
struct Shown : test::ComponentTestInit {
  Gtk::Window window;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL, 10};
  Shown() {
    column.property_margin() = 10;
    window.add(column);
  }
  // Call this after packing: show_all reaches only the widgets that are in the window at that
  // moment.
  void show(int w = 360, int h = 200) {
    window.show_all();
    WidgetTester::resize(window.gobj(), w, h);
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
};

TEST(CardButton, TapRunsTheActionAndTheTileShowsAChevron) {
  Shown s;
  int taps = 0;
  CardButtonListTileParams p;
  p.titleText = "Orders";
  p.subtitleText = "Open the order list";
  p.icon = icons::kShoppingCart;
  p.onTap = [&] { ++taps; };
  p.listTileKey = "Orders-Link";
  CardButton* card = CardButton::listTile(p);
  s.column.pack_start(*card, false, false);
  s.show();
  GtkWidget* tile = WidgetTester::findByName(s.root(), "Orders-Link");
  ASSERT_NE(tile, nullptr);
  // The card holds its tile, keyed as asked.
  EXPECT_NE(dynamic_cast<CardButtonListTile*>(Glib::wrap(tile)), nullptr);
  // The tile has to be the card's direct child; the search by name alone would also find it deeper
  // down.
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(card->gobj())), tile);
  test::settle(tile);
  // The tap goes to the card and not to the tile, yet has to run the action given with the tile's
  // parameters.
  WidgetTester::tap(GTK_WIDGET(card->gobj()));
  EXPECT_EQ(taps, 1);
  EXPECT_NE(WidgetTester::findByName(s.root(), "card_button_chevron"), nullptr);
}

// The parameters leave onTap empty, and that alone makes the card inert and drops the chevron.
TEST(CardButton, InertCardHasNoChevronAndIgnoresTaps) {
  Shown s;
  CardButtonListTileParams p;
  p.titleText = "Plain";
  CardButton* card = CardButton::listTile(p);
  s.column.pack_start(*card, false, false);
  s.show();
  EXPECT_FALSE(card->tappable());
  EXPECT_EQ(WidgetTester::findByName(s.root(), "card_button_chevron"), nullptr);
}

// An icon and an action would bring the leading circle and the chevron. Both are set here together
// with replacement widgets, so the absence of the two names shows that the replacements took their
// places.
TEST(CardButton, DisabledTileStillTapsAndReplacementsWin) {
  Shown s;
  int taps = 0;
  CardButtonListTileParams p;
  p.titleText = "Disabled";
  p.enabled = false;
  p.icon = icons::kShoppingCart;
  p.leading = Gtk::make_managed<Gtk::Label>("L");
  p.trailing = Gtk::make_managed<Gtk::Label>("T");
  p.onTap = [&] { ++taps; };
  CardButton* card = CardButton::listTile(p);
  s.column.pack_start(*card, false, false);
  s.show();
  test::settle(GTK_WIDGET(card->gobj()));
  WidgetTester::tap(GTK_WIDGET(card->gobj()));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(WidgetTester::findByName(s.root(), "card_button_leading_circle"), nullptr);
  EXPECT_EQ(WidgetTester::findByName(s.root(), "card_button_chevron"), nullptr);
  EXPECT_NE(WidgetTester::findByText(s.root(), "T"), nullptr);
}

// There is no Shown here, so the setup is called by hand before the first widget. The first card
// gets both a variant and a colour, the second only the variant.
TEST(CardButton, ColourWinsOverTheVariant) {
  test::initComponentTests();
  CardButton card(nullptr, {}, CardButtonVariant::primary, Color(0xFF123456));
  EXPECT_EQ(card.background(), Color(0xFF123456));
  CardButton variant(nullptr, {}, CardButtonVariant::primary);
  const Theme& theme = WidgetTheme::current();
  ASSERT_TRUE(theme.cardButton.has_value());
  EXPECT_EQ(variant.background(), theme.cardButton->colorFor(CardButtonVariant::primary));
}

TEST(CardButton, TheCardIsRaisedOnASoftShadow) {
  Shown s;
  auto* card = Gtk::make_managed<CardButton>(nullptr, std::function<void()>{},
                                             CardButtonVariant::none, Color(0xFFFFFFFF));
  // The card has no child to give it a height, so 60 is requested; -1 leaves the width to the
  // column.
  card->set_size_request(-1, 60);
  s.column.pack_start(*card, false, false);
  s.show(200, 100);
  GtkWidget* w = GTK_WIDGET(card->gobj());
  test::settle(w);
  const int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
  const Color face = test::pixelAt(w, width / 2, height / 2);
  // The last row of the allocation lies below the face, where only the shadow is painted.
  const Color bottom = test::pixelAt(w, width / 2, height - 1);
  EXPECT_EQ(face, Color(0xFFFFFFFF));
  // The window behind is lighter than the shadow's edge below the face.
  const Color behind = test::pixelAt(s.root(), 5, 5);
  EXPECT_LT(bottom.red(), behind.red());
  EXPECT_LT(bottom.red(), face.red());
}

// The window is 240 wide and the column keeps 10 free on each side, so at most 220 remain for the
// card.
TEST(CardButton, LongTitleIsCutToOneLine) {
  Shown s;
  CardButtonListTileParams p;
  p.titleText = std::string(20, 'W') + " a very long title that cannot fit into the card at all";
  CardButton* card = CardButton::listTile(p);
  s.column.pack_start(*card, false, false);
  s.show(240, 120);
  GtkWidget* title = WidgetTester::findByName(s.root(), "card_button_title");
  test::settle(title);
  EXPECT_TRUE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(title))));
}

TEST(CardButton, EveryVariantInLightAndDark) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    test::initComponentTests();
    // The theme is chosen before the window and the cards are built, so that they are built under
    // it.
    test::useTheme(b);
    Shown s;
    for (CardButtonVariant v : kCardButtonVariants) {
      CardButtonListTileParams p;
      p.variant = v;
      p.titleText = std::string("Variant ") + cardButtonVariantName(v);
      p.subtitleText = "Subtitle text";
      p.icon = icons::kHome;
      p.onTap = [] {};
      s.column.pack_start(*CardButton::listTile(p), false, false);
    }
    s.show(360, 500);
    test::writeCheckedPng(s.root(),
                          b == Brightness::light ? "card_button_light" : "card_button_dark");
  }
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
