/*
 * Exercises the cart hint dialog and the calendar screen context in a real GTK window. HintPage
 * builds the window, dialog layer and provider, and its helpers open the dialog, flip its switch
 * or confirm it. Two results are watched separately: the switch writes straight into the shared
 * Settings, while the future completes when the dialog closes. Storage is written only when the
 * context is told to save. flipSwitch and confirm look widgets up by name, so a hint has to be
 * open before either is called.
 */
#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/wamp/errors.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_screen_contexts.h"
#include "src/screens/cart/cart_hint_dialog.h"
#include "src/services/calendar_screen_context.h"
#include "src/services/settings_service.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/dialog_surface.h"
#include "tests/support/fake_channels.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;
namespace channels = embedding::channels;

// A page below a service provider inside the dialog layer; secure storage answered by a fake.
struct HintPage : test::ComponentTestInit {
  // Declared first and therefore destroyed last, so the fake channels outlive the store and the
  // widgets.
  test::FakeChannels fakes;
  SettingsService store;
  // The provider, the dialog and the test share this one record, so a change made by the switch is
  // visible here at once.
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  Gtk::Window window;
  DialogHost host;
  Gtk::Label* page = Gtk::make_managed<Gtk::Label>("Seite");

  explicit HintPage(const char* language = "de") {
    // Lets a write to secure storage succeed, which the future of saveSettings needs in order to
    // complete.
    fakes.onSuccess(channels::kSecureStorage, "write");
    // The current catalogue is global state. It is set before any dialog is built and cleared
    // again by the destructor.
    AppLocalizations::setCurrent(lookupAppLocalizations(language));
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->settingsService = &store;
    ServiceProvider::install(host, provider);
    host.add(*page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), 900, 700);
    // Without animations a flipped switch is drawn in its end position, not halfway through its
    // slide.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  }
  ~HintPage() {
    // popTop is called until it reports that no dialog is left. Closing them here, and pumping
    // afterwards, happens while the catalogue, the store and the widgets still exist.
    while (host.popTop()) {
    }
    WidgetTester::pump();
    AppLocalizations::setCurrent(nullptr);
  }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* named(const char* name) { return WidgetTester::findByName(root(), name); }
  // The returned future is still pending unless the dialog has closed; the pump only gets the
  // dialog built so that the helpers can find its widgets.
  Future<std::optional<bool>> open() {
    auto answer = CartHintDialog::show(*page, settings);
    WidgetTester::pump();
    return answer;
  }
  // Toggles rather than sets: from the initial on state one call gives off, and a second would
  // give on again.
  void flipSwitch() {
    gtk_widget_activate(named("cart_hint_dialog_switch"));
    WidgetTester::pump();
  }
  // A failed ASSERT leaves only this helper, not the calling test, so callers still check the
  // future themselves. ASSERT also requires the void return type.
  void confirm() {
    GtkWidget* dialog = named(CartHintDialog::kName);
    ASSERT_NE(dialog, nullptr);
    GtkWidget* ok = WidgetTester::findByName(dialog, "default_dialog_submit");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(gtk_widget_get_can_focus(ok));
    WidgetTester::click(ok);
    WidgetTester::pump();
  }
};

TEST(CartHintDialog, ShowsTheReminderAndAnswersTheSwitch) {
  HintPage page;
  auto answer = page.open();
  ASSERT_NE(page.named(CartHintDialog::kName), nullptr);
  EXPECT_NE(WidgetTester::findByText(page.root(), "Hinweis"), nullptr);
  EXPECT_NE(WidgetTester::findByText(page.root(), "Warenkorbhinweis"), nullptr);
  EXPECT_NE(WidgetTester::findByText(page.root(), "Diesen Hinweis immer anzeigen"), nullptr);
  auto* tip = GTK_LABEL(page.named("cart_hint_dialog_tip"));
  ASSERT_NE(tip, nullptr);
  EXPECT_STREQ(gtk_label_get_text(tip),
               "Tipp: Unter Einstellungen können Sie den Warenkorb auch deaktivieren.");
  GtkWidget* toggle = page.named("cart_hint_dialog_switch");
  ASSERT_NE(toggle, nullptr);
  // A fresh Settings has the hint switched on, and the switch starts from that record.
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(toggle)));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(toggle)), "Warenkorbhinweis");
  EXPECT_TRUE(gtk_widget_get_can_focus(toggle));
  EXPECT_NE(WidgetTester::findByText(page.named("default_dialog_submit"), "OK"), nullptr);
  test::writeSettledPng(page.root(), "cart_hint_dialog_light");

  // The switch writes the record while the dialog is open.
  page.flipSwitch();
  // Checked before confirm, which shows that the record changes with the flip and does not wait
  // for OK.
  EXPECT_FALSE(page.settings->cartHint);
  page.confirm();
  ASSERT_TRUE(answer.isReady());
  // Confirming answers the switch's position: an optional that holds false, which is different
  // from an empty one.
  EXPECT_EQ(answer.value(), std::optional<bool>(false));
  EXPECT_EQ(page.host.openCount(), 0u);
}

// The reminder's switch is a control of the dialog to assistive technology: a stop of its own,
// in the tree the screen reader walks, on while the reminder stays.
TEST(CartHintDialog, TheSwitchIsAStopAndShownToAssistiveTechnology) {
  HintPage page;
  page.open();
  test::settle(page.root());
  // Role and accessible name are matched in pairs; the switch counts as a toggle button named by
  // the heading, not by the longer sentence beside it.
  EXPECT_TRUE(WidgetTester::hasTabStops(page.window.gobj(), {{"toggle button", "Warenkorbhinweis"},
                                                             {"push button", "OK"},
                                                             {"push button", "Schließen"}}));
  const auto shown = WidgetTester::shownAccessibleNames(page.root());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Warenkorbhinweis"), shown.end());
  AtkObject* toggle = gtk_widget_get_accessible(page.named("cart_hint_dialog_switch"));
  // ATK hands over a new reference to the state set, so it has to be released below.
  AtkStateSet* states = atk_object_ref_state_set(toggle);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_CHECKED));
  g_object_unref(states);
  // The sentence next to the switch is its description, while the heading is its name.
  EXPECT_STREQ(atk_object_get_description(toggle), "Diesen Hinweis immer anzeigen");
}

TEST(CartHintDialog, DismissedItAnswersNothing) {
  HintPage page;
  auto answer = page.open();
  // Flipped first, so that a changed switch is shown not to turn a dismissal into an answer.
  page.flipSwitch();
  WidgetTester::pressKey(page.window.gobj(), GDK_KEY_Escape);
  WidgetTester::pump();
  ASSERT_TRUE(answer.isReady());
  // This tests for an empty optional. One that held false would convert to true and fail here.
  EXPECT_FALSE(answer.value());
}

TEST(CartHintDialog, DarkAndUkrainian) {
  // The theme is changed before a HintPage exists, so the initialisation its base class would do
  // has to come first.
  test::initComponentTests();
  test::useTheme(Brightness::dark);
  {
    // The inner scope destroys the page before the theme goes back to light, so its widgets live
    // under the dark theme only.
    HintPage page("uk");
    page.open();
    // Ukrainian confirms with the dialogs' close text.
    const std::string close = upperCaseLabel(
        lookupAppLocalizations("uk")->screen_calendar_dialog_nutrition_information_button_close());
    EXPECT_NE(WidgetTester::findByText(page.named("default_dialog_submit"), close), nullptr);
    test::writeSettledPng(page.root(), "cart_hint_dialog_dark_uk");
  }
  test::useTheme(Brightness::light);
}

TEST(CalendarScreenContexts, ShowOnTheScreenWhileItIsThere) {
  HintPage page;
  auto context = makeCalendarScreenContext(*page.page);
  EXPECT_TRUE(context->mounted());
  // Compares pointers: the context hands out the provider's record itself, not a copy.
  EXPECT_EQ(context->settings(), page.settings);
  ASSERT_TRUE(context->localizations());
  EXPECT_EQ(context->localizations()->localeCode, "de");

  // The error carries a userMessage, so that text is expected on the screen and not the fallback
  // given as second argument.
  context->showWampErrorOrFallback(
      std::make_exception_ptr(wamp::WampError("mensalo.error", Json::array(),
                                              Json{{"userMessage", "Bestellschluss ist vorbei."}})),
      "Ersatztext");
  WidgetTester::pump();
  EXPECT_NE(WidgetTester::findByText(page.root(), "Bestellschluss ist vorbei."), nullptr);
  // Closes the error so that the hint opened next is the only dialog.
  while (page.host.popTop()) {
  }
  WidgetTester::pump();

  // A confirmed hint is the record's to save: the context saves through the provider's store.
  auto answer = context->showCartHint(page.settings);
  WidgetTester::pump();
  page.flipSwitch();
  page.confirm();
  ASSERT_TRUE(answer.isReady());
  auto saved = context->saveSettings(page.settings);
  WidgetTester::pump();
  EXPECT_TRUE(saved.isReady());
  auto writes = page.fakes.callsTo(channels::kSecureStorage, "write");
  // One write in total: neither the flip nor the confirmation stored anything, only saveSettings
  // did.
  ASSERT_EQ(writes.size(), 1u);
  // If the call had no value, the default parses to an empty object, whose cartHint is null and
  // not false, so the check fails cleanly.
  EXPECT_EQ(Json::parse(writes[0].arguments.value("value", "{}"))["cartHint"], false);

  // Once the screen is gone nothing is shown and nothing touches it.
  static_cast<Gtk::Container&>(page.host).remove(*page.page);
  WidgetTester::pump();
  EXPECT_FALSE(context->mounted());
  auto error = context->showError("Nicht mehr sichtbar");
  auto hint = context->showCartHint(page.settings);
  WidgetTester::pump();
  // Both futures complete although no dialog was opened, so an operation waiting for one does not
  // hang after its screen has gone.
  EXPECT_TRUE(error.isReady());
  EXPECT_TRUE(hint.isReady());
  EXPECT_EQ(page.host.openCount(), 0u);
}

}  // namespace
}  // namespace mensalo
