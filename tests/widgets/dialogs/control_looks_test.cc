#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include <cstdlib>

#include "mensalo/ui/icon_glyph.h"
#include "src/screens/login/login_dialog_parts.h"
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
  auto ringAt = [&](bool left) {
    for (int i = -5; i <= -1; ++i) {
      Color p = left ? c.at(round, i, h / 2) : c.at(round, w / 2, i);
      if (near(p, c.colors().primary, 40)) return true;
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
    EXPECT_FALSE(near(c.at(round, i, i), c.colors().primary, 40)) << i;
  test::writeCheckedPng(GTK_WIDGET(c.window.gobj()), "control_focus_ring_round");
}

}  // namespace
}  // namespace mensalo
