/*
 * Checks how a widget finds its message catalogue: the search starts at the widget, climbs through
 * its ancestors and owners to the nearest provided scope, and falls back to the process-wide
 * catalogue. Results are compared by pointer, so the tests tell catalogues apart by identity, not
 * by their texts. The process-wide catalogue is shared state, which the fixture clears around each
 * test. The last test instead renders sample texts of the supported languages into a PNG for
 * people to look at.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

class ScopeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must run before any widget is built, and ends the process if no display can be opened. The
    // gtkmm call after it registers the C++ wrappers, as no Gtk::Main object is created here to do
    // so.
    gtk_init(nullptr, nullptr);
    Gtk::Main::init_gtkmm_internals();
  }
  // A catalogue left over from another test would be found as the fallback and break the
  // expectations of null.
  void SetUp() override { AppLocalizations::setCurrent(nullptr); }
  void TearDown() override { AppLocalizations::setCurrent(nullptr); }
};

TEST_F(ScopeTest, NoneWithoutAProvider) {
  Gtk::Window window;
  Gtk::Label label("x");
  window.add(label);
  EXPECT_EQ(AppLocalizations::of(label), nullptr);
  EXPECT_EQ(AppLocalizations::of(static_cast<GtkWidget*>(nullptr)), nullptr);
}

TEST_F(ScopeTest, NearestAncestorHoldsTheCatalogue) {
  auto german = lookupAppLocalizations("de");
  Gtk::Window window;
  Gtk::Box outer, inner;
  Gtk::Label label("x");
  window.add(outer);
  outer.add(inner);
  inner.add(label);
  AppLocalizations::provide(window, german);
  EXPECT_EQ(AppLocalizations::of(label), german);
  EXPECT_EQ(AppLocalizations::of(window), german);

  // A nearer scope wins; removing it uncovers the outer one.
  auto other = lookupAppLocalizations("de_AT");
  // The label meets this scope before the window's, while outer lies above it and still finds
  // german. The check needs the two lookups to give separate objects.
  AppLocalizations::provide(inner, other);
  EXPECT_EQ(AppLocalizations::of(label), other);
  EXPECT_EQ(AppLocalizations::of(outer), german);
  // Providing null removes the scope; an empty one left in place would hide the window's.
  AppLocalizations::provide(inner, nullptr);
  EXPECT_EQ(AppLocalizations::of(label), german);
}

TEST_F(ScopeTest, PopoversAndMenusReachTheirOwner) {
  auto german = lookupAppLocalizations("de");
  Gtk::Window window;
  Gtk::Button anchor("a");
  window.add(anchor);
  AppLocalizations::provide(window, german);

  // The popover is tied to the button by what it points at, not by being packed into it.
  Gtk::Popover popover(anchor);
  Gtk::Label inPopover("p");
  popover.add(inPopover);
  EXPECT_EQ(AppLocalizations::of(inPopover), german);

  Gtk::Menu menu;
  // A menu sits in a toplevel of its own, so this attachment is the item's only link to the
  // window's scope.
  menu.attach_to_widget(anchor);
  Gtk::MenuItem item("m");
  menu.append(item);
  EXPECT_EQ(AppLocalizations::of(item), german);

  Gtk::Window dialog;
  // A dialog has no parent widget; the search can go on only through its transient owner.
  dialog.set_transient_for(window);
  Gtk::Label inDialog("d");
  dialog.add(inDialog);
  EXPECT_EQ(AppLocalizations::of(inDialog), german);
}

TEST_F(ScopeTest, ProcessWideCatalogueForWidgetsOutsideAScope) {
  auto german = lookupAppLocalizations("de");
  Gtk::Label loose("x");  // not yet in a window, as while a screen is being built
  {
    // Sets german as current until the block ends; afterwards the loose label finds nothing again.
    ScopedAppLocalizations scoped(german);
    EXPECT_EQ(AppLocalizations::of(loose), german);
    EXPECT_EQ(AppLocalizations::current(), german);
  }
  EXPECT_EQ(AppLocalizations::of(loose), nullptr);

  // A provided scope wins over the process-wide catalogue.
  auto austrian = lookupAppLocalizations("de_AT");
  // Stays in force to the end of the test, so both sources are present when the placed label is
  // looked up.
  ScopedAppLocalizations scoped(german);
  Gtk::Window window;
  Gtk::Label placed("y");
  window.add(placed);
  AppLocalizations::provide(window, austrian);
  EXPECT_EQ(AppLocalizations::of(placed), austrian);
}

TEST_F(ScopeTest, ScopeReleasesTheCatalogueWithItsWidget) {
  // Weak, so that watching a catalogue does not keep it alive.
  std::weak_ptr<const AppLocalizations> watched;
  {
    auto catalogue = lookupAppLocalizations("de");
    watched = catalogue;
    Gtk::Window window;
    AppLocalizations::provide(window, catalogue);
    AppLocalizations::provide(window, lookupAppLocalizations("de"));  // replaced: old one released
    // Drops the test's own reference. If the window still held the replaced catalogue, the next
    // check would fail.
    catalogue.reset();
    EXPECT_TRUE(watched.expired());
    // The pointer returned here is gone after this statement, so the catalogue staying alive shows
    // that the window itself owns it.
    watched = AppLocalizations::of(window);
    EXPECT_FALSE(watched.expired());
  }
  EXPECT_TRUE(watched.expired());
}

// A picture of some texts of every language, to see that they render (Cyrillic, quotes, breaks).
TEST_F(ScopeTest, WritesAPictureOfTheLanguages) {
  Gtk::OffscreenWindow window;
  Gtk::Grid grid;
  grid.set_row_spacing(6);
  grid.set_column_spacing(18);
  grid.set_margin_top(12);
  grid.set_margin_bottom(12);
  grid.set_margin_start(12);
  grid.set_margin_end(12);
  window.add(grid);
  int row = 0;
  for (auto language : AppLocalizations::supportedLanguages) {
    auto l = lookupAppLocalizations(language);
    const std::string texts[] = {
        l->language_name(),
        l->screen_cart_title(),
        l->widget_cart_button_title(3),
        l->screen_management_dashboard_failure_months(21),
        l->screen_login_dialog_input_error_hint_client_name("Anna Berg"),
        l->screen_calendar_dialog_nutrition_information_carbs_notice(),
    };
    int column = 0;
    for (const auto& text : texts) {
      // Managed, so the grid deletes the label and nothing frees it here.
      auto* label = Gtk::make_managed<Gtk::Label>(text);
      label->set_xalign(0);
      grid.attach(*label, column++, row);
    }
    ++row;
  }
  window.show_all();
  // Layout and drawing happen in the main loop, so they must run before the picture is taken.
  // Passing false keeps an iteration from blocking when no event waits.
  for (int i = 0; i < 50 && Gtk::Main::events_pending(); ++i)
    Gtk::Main::iteration(false);
  while (Gtk::Main::events_pending())
    Gtk::Main::iteration(false);
  // The caller owns this pixbuf, hence the unref at the end.
  GdkPixbuf* pixbuf = gtk_offscreen_window_get_pixbuf(window.gobj());
  ASSERT_NE(pixbuf, nullptr);
  // Without the variable the picture goes to the current directory.
  const char* outDir = std::getenv("MENSALO_TEST_OUTPUT");
  std::filesystem::path dir = outDir ? outDir : ".";
  std::filesystem::create_directories(dir);
  GError* error = nullptr;
  // Not an ASSERT, so a failed save still reaches the cleanup of error and pixbuf. Only the saving
  // is checked, not how the texts look.
  EXPECT_TRUE(
      gdk_pixbuf_save(pixbuf, (dir / "i18n_languages.png").c_str(), "png", &error, nullptr));
  if (error) g_error_free(error);
  g_object_unref(pixbuf);
}

}  // namespace
}  // namespace mensalo
