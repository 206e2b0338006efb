#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include <cstdlib>

#include "mensalo/ui/icon_glyph.h"
#include "src/screens/login/login_dialog_parts.h"
#include "src/themes/focus_ring.h"
#include "src/widgets/card_button.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/widget_theme.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

bool near(Color a, Color b, int tolerance = 12) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Controls laid out on the theme's surface, in a window of their own.
struct Controls : test::ComponentTestInit {
  Gtk::Window window;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL, 24};
  Controls() {
    test::useTheme(Brightness::light);
    column.property_margin() = 24;
    window.add(column);
  }
  void show() {
    window.show_all();
    WidgetTester::resize(window.gobj(), 400, 400);
  }
  const ColorScheme& colors() const { return WidgetTheme::current().colorScheme; }
  // A pixel of the window at the widget's point (local coordinates, may lie outside it).
  Color at(Gtk::Widget& widget, int x, int y) {
    GdkRectangle b = test::boundsIn(GTK_WIDGET(widget.gobj()), GTK_WIDGET(window.gobj()));
    return test::pixelAt(GTK_WIDGET(window.gobj()), b.x + x, b.y + y);
  }
};

TEST(ControlLooks, EverySwitchHasTheThemesOneLook) {
  Controls c;
  Gtk::Switch on, off;
  on.set_active(true);
  on.set_halign(Gtk::ALIGN_START);
  off.set_halign(Gtk::ALIGN_START);
  c.column.pack_start(on, false, false);
  c.column.pack_start(off, false, false);
  c.show();
  const int h = off.get_allocated_height();
  // On: filled with the primary colour. Off: the highest surface container inside an outline.
  EXPECT_TRUE(near(c.at(on, 8, h / 2), c.colors().primary)) << c.at(on, 8, h / 2).toCss();
  EXPECT_TRUE(
      near(c.at(off, off.get_allocated_width() - 6, h / 2), c.colors().surfaceContainerHighest))
      << c.at(off, off.get_allocated_width() - 6, h / 2).toCss();
}

TEST(ControlLooks, ACheckBoxTakesTheThemesColours) {
  Controls c;
  Gtk::CheckButton ticked("Ticked"), unticked("Unticked");
  ticked.set_active(true);
  c.column.pack_start(ticked, false, false);
  c.column.pack_start(unticked, false, false);
  c.show();
  test::writeCheckedPng(GTK_WIDGET(c.window.gobj()), "check_boxes");
  // The box is the first 16 px of the line, vertically centred; a corner inside its border lies
  // off the tick.
  const int mid = ticked.get_allocated_height() / 2;
  const int inner = mid - 8 + 3;
  EXPECT_TRUE(near(c.at(ticked, 3 + 2, inner), c.colors().primary))
      << c.at(ticked, 3 + 2, inner).toCss();
  // Unticked: the surface shows through, inside an outline.
  EXPECT_TRUE(near(c.at(unticked, 3 + 4, mid), c.colors().surface))
      << c.at(unticked, 3 + 4, mid).toCss();
  EXPECT_FALSE(near(c.at(unticked, 3 + 4, mid), Color(0xFF3584E4), 40)) << "no toolkit blue";
}

TEST(ControlLooks, SecondaryButtonsShareTheRaisedLook) {
  Controls c;
  Gtk::Widget* dialogCancel = makeRaisedIconButton(0xE888, "cancel");
  Gtk::Button* loginCancel = makeLoginDialogButton("login_cancel", 0xE888, "Abbrechen",
                                                   LoginDialogButtonStyle::raised, true, {});
  for (Gtk::Widget* w : std::vector<Gtk::Widget*>{dialogCancel, loginCancel}) {
    w->set_halign(Gtk::ALIGN_START);
    c.column.pack_start(*w, false, false);
  }
  c.show();
  for (Gtk::Widget* w : std::vector<Gtk::Widget*>{dialogCancel, loginCancel}) {
    Color inside = c.at(*w, 12, w->get_allocated_height() / 2);
    EXPECT_TRUE(near(inside, c.colors().surfaceContainerLow)) << inside.toCss();
  }
}

TEST(ControlLooks, TheFocusRingIsVisibleOnlyWhileTheKeyboardMovesAndFollowsARoundButton) {
  Controls c;
  Gtk::Button round;
  round.get_style_context()->add_class("icon");
  round.add(*Gtk::make_managed<ui::IconGlyph>(0xE5CD, 24));
  round.set_halign(Gtk::ALIGN_START);
  round.set_margin_start(8);
  c.column.pack_start(round, false, false);
  c.show();
  WidgetTester::activate(c.window.gobj());
  round.grab_focus();
  WidgetTester::pump();
  const int w = round.get_allocated_width(), h = round.get_allocated_height();
  ASSERT_EQ(w, h) << "a round button";
  // Whether the ring shows just outside a side of the circle.
  const Color ring = FocusRing::colorOn(c.colors(), FocusRing::neutralSurfaces(c.colors()));
  auto ringAt = [&](bool left) {
    for (int i = -5; i <= -1; ++i) {
      Color p = left ? c.at(round, i, h / 2) : c.at(round, w / 2, i);
      if (near(p, ring, 40)) return true;
    }
    return false;
  };
  // Focused by a click (no keyboard yet): no ring.
  EXPECT_FALSE(ringAt(true));
  gtk_window_set_focus_visible(c.window.gobj(), TRUE);
  WidgetTester::pump();
  // The ring runs round the circle: beside its sides, but not out at the square's corners.
  EXPECT_TRUE(ringAt(true));
  EXPECT_TRUE(ringAt(false));
  for (int i = -5; i <= -1; ++i)
    EXPECT_FALSE(near(c.at(round, i, i), ring, 40)) << i;
  test::writeCheckedPng(GTK_WIDGET(c.window.gobj()), "control_focus_ring_round");
}

// Where the keyboard's ring shows: around a button on the page, on a bar in the primary colour,
// on the app bar, and inside a card in the primary colour. Each ring stands out from what lies on
// either side of it, in the light and the dark theme.
TEST(ControlLooks, TheFocusRingStandsOutFromWhatTheControlLiesOn) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    Controls c;
    test::useTheme(b);
    const ColorScheme& s = c.colors();
    auto bar = [&](const char* context, Color fill) {
      auto* box = Gtk::make_managed<Gtk::Box>();
      box->get_style_context()->add_class(context);
      box->property_margin() = 0;
      setWidgetCss(*box, "background-color:" + fill.toCss() + ";padding:12px;");
      c.column.pack_start(*box, false, false);
      auto* button = Gtk::make_managed<Gtk::Button>("OK");
      button->set_halign(Gtk::ALIGN_START);
      button->set_margin_start(12);
      box->pack_start(*button, false, false);
      return button;
    };
    auto* onPage = Gtk::make_managed<Gtk::Button>("OK");
    onPage->set_halign(Gtk::ALIGN_START);
    onPage->set_margin_start(12);
    c.column.pack_start(*onPage, false, false);
    const Color appBar = WidgetTheme::current().appBarTheme.backgroundColor.value_or(s.surface);
    struct Case {
      const char* name;
      Gtk::Widget* control;
      Color ground;
      // Beside the control's start side: the ring, and what lies outside and inside it.
      int outer, ring, inner;
    };
    std::vector<Case> cases = {{"page", onPage, s.surface, -6, -3, -1},
                               {"primary_bar", bar("on-primary", s.primary), s.primary, -6, -3, -1},
                               {"app_bar", bar("on-app-bar", appBar), appBar, -6, -3, -1}};
    auto* card = Gtk::make_managed<CardButton>(
        Gtk::make_managed<Gtk::Label>("Karte"), [] {}, CardButtonVariant::primary);
    card->set_size_request(200, 60);
    c.column.pack_start(*card, false, false);
    // On the card's face, a band of the face outside it.
    cases.push_back({"primary_card", card, s.primary, 2, 4, 8});
    c.show();
    WidgetTester::activate(c.window.gobj());
    gtk_window_set_focus_visible(c.window.gobj(), TRUE);
    for (const Case& k : cases) {
      k.control->grab_focus();
      WidgetTester::pump();
      // A loaded display makes the window the active one late; the ring shows only then.
      for (int i = 0; i < 100 && !k.control->has_visible_focus(); ++i) {
        WidgetTester::waitForEvent(20);
      }
      ASSERT_TRUE(k.control->has_visible_focus()) << k.name;
      const int y = k.control->get_allocated_height() / 2;
      const Color ring = c.at(*k.control, k.ring, y);
      const std::string where = std::string(b == Brightness::dark ? "dark " : "light ") + k.name;
      EXPECT_GE(FocusRing::contrast(ring, k.ground), FocusRing::kMinContrast)
          << where << ": " << ring.toCss() << " on " << k.ground.toCss();
      for (int side : {k.outer, k.inner}) {
        const Color beside = c.at(*k.control, side, y);
        EXPECT_GE(FocusRing::contrast(ring, beside), FocusRing::kMinContrast)
            << where << " at " << side << ": " << ring.toCss() << " beside " << beside.toCss();
      }
      test::writeCheckedPng(GTK_WIDGET(c.window.gobj()),
                            std::string("control_focus_ring_") +
                                (b == Brightness::dark ? "dark_" : "light_") + k.name);
    }
  }
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
