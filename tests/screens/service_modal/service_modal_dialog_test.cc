/*
 * Opens the service notice dialog in a real GTK window and checks what remains after it: hashes in
 * the settings record, writes to the secure storage, launched addresses and the guard against a
 * second notice. NoticePage builds the window, the provider and the fakes. The tests open a notice
 * through it, act by click, key or switch, pump the main loop and then read the fakes and the
 * shared settings. Tables of cases cover the ways to close, the cleaning of old hashes and the
 * kinds of link.
 */
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include <memory>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/ui/html_view.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/service_modal/service_modal_dialog.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"
#include "src/widgets/dialog_host.h"
#include "tests/support/fake_channels.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using ::testing::ElementsAre;
namespace channels = embedding::channels;

// The hash is taken from the HTML alone, so notices that differ only in their title share it.
// Passing std::nullopt gives a notice without a title, while leaving the argument out gives the
// default title.
ServiceModalData notice(std::optional<std::string> title = std::string("Wartungsarbeiten"),
                        std::string html = "<p>Am Samstag ist die Bestellung nicht möglich.</p>") {
  return ServiceModalData{html, ServiceModalService::fnv1aHash(html), std::move(title)};
}

// A window whose page sits below a service provider inside the dialog layer, with the secure
// storage and the URL launcher answered by fakes.
struct NoticePage : test::ComponentTestInit {
  // Members are destroyed in reverse order: page, host and window go before the store and the
  // fakes, so the widgets are gone before the things they talk to. The base is constructed before
  // all of them, ahead of the first widget.
  test::FakeChannels fakes;
  SettingsService store;
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  Gtk::Window window;
  DialogHost host;
  Gtk::Label page{"Seite"};

  // The order matters: the channel answers and the German texts are in place first, and the
  // provider is installed on the host before the page is added and anything is shown.
  NoticePage() {
    fakes.onSuccess(channels::kSecureStorage, "write");
    fakes.onSuccess(channels::kUrlLauncher, "launch", true);
    AppLocalizations::setCurrent(lookupAppLocalizations("de"));
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    // The provider gets the address of the store and a share of the settings, so a test reads the
    // very record that the dialog changes.
    provider->settingsService = &store;
    provider->tenant = Tenant::orv;
    ServiceProvider::install(host, provider);
    host.add(page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), 900, 700);
  }
  // Several tests end with the notice still open. The loop pops until popTop() returns false, and
  // the pump lets pending work finish while the window, the fakes and the localization still
  // exist.
  ~NoticePage() {
    while (host.popTop()) {
    }
    WidgetTester::pump();
    AppLocalizations::setCurrent(nullptr);
  }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  // The future belongs to the closing, not the opening: it stays unready while the notice is open.
  // The pump lets the dialog appear before the caller searches for its widgets.
  Future<void> open(const ServiceModalData& data) {
    Future<void> closed = ServiceModalDialog::show(page, data);
    WidgetTester::pump();
    return closed;
  }
  // Gives null both when no widget has this name and when the one found is not a
  // ServiceModalDialog. The lookup runs anew on each call, so no pointer to a closed dialog is
  // kept.
  ServiceModalDialog* dialog() {
    GtkWidget* found = WidgetTester::findByName(root(), "service_modal_dialog");
    return found ? dynamic_cast<ServiceModalDialog*>(Glib::wrap(found)) : nullptr;
  }
  GtkWidget* hideSwitch() { return WidgetTester::findByName(root(), "service_modal_hide_switch"); }
  // As the keyboard does (Space on the focused switch); a synthesized pointer tap misses GTK's
  // own crossing bookkeeping of the switch.
  void toggle() {
    // Without the slide the switch takes its new position at once.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    // Activation flips the switch from its present position, so a caller that wants a certain
    // position has to compare first.
    gtk_widget_activate(hideSwitch());
    WidgetTester::pump();
  }
  std::vector<test::FakeChannels::Call> writes() const {
    return fakes.callsTo(channels::kSecureStorage, "write");
  }
  std::vector<std::string> launched() const {
    std::vector<std::string> urls;
    // A call without a "url" argument is listed as an empty string, so it still counts as a launch
    // and makes a comparison fail.
    for (const auto& call : fakes.callsTo(channels::kUrlLauncher, "launch"))
      urls.push_back(call.arguments.value("url", ""));
    return urls;
  }
};

enum class CloseBy { ok, closeCross, barrier, escape };

// An empty toggles list leaves the switch off, as the dialog opens it. The stored flag tells
// whether the hash of the notice has to be in the settings afterwards.
struct CloseCase {
  const char* name;
  CloseBy how;
  // Switch positions in order; the last one decides.
  std::vector<bool> toggles;
  bool stored;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class NoticeClosing : public ::testing::TestWithParam<CloseCase> {};

// Whichever way the notice closes, the host is empty and the future is ready. Only the final
// position is written: {true, false, true} gives one write, not two or three, and {true, false}
// gives none.
TEST_P(NoticeClosing, TheHideChoiceIsStoredOnceHoweverTheDialogCloses) {
  const CloseCase& c = GetParam();
  NoticePage page;
  const ServiceModalData data = notice();
  Future<void> closed = page.open(data);
  ASSERT_NE(page.dialog(), nullptr);
  for (bool on : c.toggles) {
    // toggle() only flips, so it is skipped when the switch already has the wanted position. The
    // assertion below then shows that the dialog's own state followed the widget.
    if (gtk_switch_get_active(GTK_SWITCH(page.hideSwitch())) != on) page.toggle();
    ASSERT_EQ(page.dialog()->hideSwitch(), on);
  }

  switch (c.how) {
    case CloseBy::ok:
      WidgetTester::click(WidgetTester::findByName(page.root(), "service_modal_ok"));
      break;
    case CloseBy::closeCross:
      WidgetTester::click(WidgetTester::findByName(page.root(), "dialog_title_close"));
      break;
    case CloseBy::barrier: {
      GtkWidget* barrier = WidgetTester::findByName(page.root(), "dialog_barrier");
      ASSERT_NE(barrier, nullptr);
      test::settle(barrier);
      // Press and release at the same point make one complete tap. It is close to the barrier's
      // corner, away from the notice itself.
      test::pressAt(barrier, 5, 5);
      test::releaseAt(barrier, 5, 5);
      break;
    }
    case CloseBy::escape:
      WidgetTester::pressKey(page.window.gobj(), GDK_KEY_Escape);
      break;
  }
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 0u);
  EXPECT_TRUE(closed.isReady());
  if (c.stored) {
    EXPECT_THAT(page.settings->hiddenServiceModalHashes, ElementsAre(data.hash));
    // An assertion, because the next line indexes the first write. The written value is itself
    // JSON text and is parsed again, which proves that the stored record has the hash and not only
    // the one in memory.
    ASSERT_EQ(page.writes().size(), 1u);
    const Json stored = Json::parse(page.writes()[0].arguments.value("value", "{}"));
    EXPECT_EQ(stored["hiddenServiceModalHashes"], Json::array({data.hash})) << stored.dump();
  } else {
    EXPECT_TRUE(page.settings->hiddenServiceModalHashes.empty());
    EXPECT_TRUE(page.writes().empty());
  }
}

// All four ways of closing run with the switch on, two of them also with it off, and the last two
// cases move it back and forth. The names become part of the test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, NoticeClosing,
    ::testing::Values(CloseCase{"ok_on", CloseBy::ok, {true}, true},
                      CloseCase{"cross_on", CloseBy::closeCross, {true}, true},
                      CloseCase{"barrier_on", CloseBy::barrier, {true}, true},
                      CloseCase{"escape_on", CloseBy::escape, {true}, true},
                      CloseCase{"ok_off", CloseBy::ok, {}, false},
                      CloseCase{"escape_off", CloseBy::escape, {}, false},
                      CloseCase{"ok_on_then_off", CloseBy::ok, {true, false}, false},
                      CloseCase{
                          "barrier_off_then_on", CloseBy::barrier, {true, false, true}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The before list is the record when the notice opens and the after list is what it holds once
// closed; saved tells whether a write must have happened.
struct HashCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
  bool saved;
};

void PrintTo(const HashCase& c, std::ostream* os) {
  *os << c.name;
}

class NoticeHiddenHashes : public ::testing::TestWithParam<HashCase> {};

// The notice's hash below is "1a47e90b", the hash of "abc".
TEST_P(NoticeHiddenHashes, AreCleanedOnlyWhenANewHashIsAdded) {
  const HashCase& c = GetParam();
  NoticePage page;
  page.settings->hiddenServiceModalHashes = c.before;
  const ServiceModalData data = notice(std::nullopt, "abc");
  // The table below spells this hash out. If the hash function changes, the test stops here
  // instead of reporting confusing differences between lists.
  ASSERT_EQ(data.hash, "1a47e90b");
  page.open(data);
  page.toggle();
  WidgetTester::click(WidgetTester::findByName(page.root(), "service_modal_ok"));
  WidgetTester::pump();
  EXPECT_EQ(page.settings->hiddenServiceModalHashes, c.after);
  EXPECT_EQ(page.writes().size(), c.saved ? 1u : 0u);
}

// In the first case six entries become three: " 0000aaaa " is trimmed, the two blank ones are
// dropped, the repeats go, and the new hash is appended after the survivors in their old order. In
// the second the hash is already known, so even the blank entry and the untrimmed one stay and
// nothing is written.
INSTANTIATE_TEST_SUITE_P(All, NoticeHiddenHashes,
                         ::testing::Values(HashCase{"new_hash_cleans_blanks_and_repeats",
                                                    {" 0000aaaa ", "", "0000aaaa", "  ", "ffff0000",
                                                     "ffff0000"},
                                                    {"0000aaaa", "ffff0000", "1a47e90b"},
                                                    true},
                                           HashCase{"known_hash_leaves_the_record_alone",
                                                    {" 1a47e90b ", "", "1a47e90b"},
                                                    {" 1a47e90b ", "", "1a47e90b"},
                                                    false},
                                           HashCase{"first_hash", {}, {"1a47e90b"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeDialog, WithoutATitleShowsTheInformationTitle) {
  NoticePage page;
  page.open(notice(std::nullopt));
  auto* title = GTK_LABEL(WidgetTester::findByName(page.root(), "dialog_title_text"));
  ASSERT_NE(title, nullptr);
  // The fallback title is compared with the localization and survives a reworded translation. The
  // text beside the switch is spelled out below and would have to be changed here too.
  EXPECT_EQ(gtk_label_get_text(title),
            lookupAppLocalizations("de")->util_alert_dialog_title_info());
  EXPECT_NE(WidgetTester::findByText(page.root(), "Diese Meldung nicht mehr anzeigen"), nullptr);
}

// The key in openGuards() marks a notice as open. A second request finds it, shows nothing and
// returns a finished future, so its caller does not wait for a dialog that never appears.
TEST(NoticeDialog, ASecondRequestWhileOpenOpensNothingAndCompletesAtOnce) {
  NoticePage page;
  Future<void> first = page.open(notice());
  ASSERT_EQ(UtilService::openGuards().count(ServiceModalDialog::kGuardKey), 1u);
  Future<void> second = page.open(notice(std::string("Zweite Meldung")));
  EXPECT_EQ(page.host.openCount(), 1u);
  EXPECT_TRUE(second.isReady());
  EXPECT_FALSE(first.isReady());
  EXPECT_EQ(WidgetTester::findByText(page.root(), "Zweite Meldung"), nullptr);
  WidgetTester::click(WidgetTester::findByName(page.root(), "service_modal_ok"));
  WidgetTester::pump();
  EXPECT_TRUE(first.isReady());
  // The guard set does not belong to the page, so a key left behind would also block notices
  // opened later in the same process.
  EXPECT_EQ(UtilService::openGuards().count(ServiceModalDialog::kGuardKey), 0u);
}

// Finds a point of the link in the laid-out text, then taps there as the pointer would.
bool tapFirstLink(GtkWidget* root) {
  GtkWidget* found = WidgetTester::findByName(root, "service_modal_html");
  if (found == nullptr) return false;
  auto* view = dynamic_cast<ui::HtmlView*>(Glib::wrap(found));
  test::settle(found);
  const int width = gtk_widget_get_allocated_width(found);
  const int height = gtk_widget_get_allocated_height(found);
  // Searches a grid of points, row by row, and stops at the first one over a link. Steps of 3 down
  // and 6 across are smaller than a line of text and a word, so a visible link is not stepped
  // over.
  for (int y = 1; y < height; y += 3) {
    for (int x = 1; x < width; x += 6) {
      // The renderer reports the cursor for a point, and "pointer" is what it gives over a link.
      // This spares the test any knowledge of fonts or line breaks.
      if (view->renderer().hover(x, y) == "pointer") {
        test::pressAt(found, x, y);
        test::releaseAt(found, x, y);
        return true;
      }
    }
  }
  return false;
}

// An empty launched list means that the tap must not reach the launcher.
struct LinkCase {
  const char* name;
  const char* href;
  std::vector<std::string> launched;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.name;
}

class NoticeLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(NoticeLinks, OnlyWebMailAndPhoneLinksReachTheLauncher) {
  const LinkCase& c = GetParam();
  NoticePage page;
  page.open(notice(std::string("Links"),
                   std::string("<p>Mehr unter <a href=\"") + c.href + "\">diesem Link</a>.</p>"));
  // Without this assertion a missed link would look the same as a refused one, since both leave
  // the launcher without a call.
  ASSERT_TRUE(tapFirstLink(page.root()));
  WidgetTester::pump();
  EXPECT_EQ(page.launched(), c.launched);
  // A tapped link leaves the notice open.
  EXPECT_EQ(page.host.openCount(), 1u);
}

// "/speiseplan" is completed with the website of the page's tenant, while web, phone and mail
// addresses pass unchanged. The script, the file, the relative address without a leading slash and
// the blank one are tappable but launch nothing.
INSTANTIATE_TEST_SUITE_P(
    All, NoticeLinks,
    ::testing::Values(
        LinkCase{"relative", "/speiseplan", {"https://www.mensalo.example/speiseplan"}},
        LinkCase{"web", "https://status.mensalo.example/", {"https://status.mensalo.example/"}},
        LinkCase{"phone", "tel:+4930123456", {"tel:+4930123456"}},
        LinkCase{"mail", "mailto:service@mensalo.example", {"mailto:service@mensalo.example"}},
        LinkCase{"script", "javascript:alert(1)", {}}, LinkCase{"file", "file:///etc/passwd", {}},
        LinkCase{"relative_without_slash", "speiseplan.html", {}}, LinkCase{"blank", "   ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeDialog, LinkTargetsJoinRelativeAddressesWithOneSlash) {
  struct Case {
    const char* href;
    const char* website;
    const char* expected;
  };
  // Both values are trimmed and a slash at the end of the website is dropped, so "/faq" joins with
  // exactly one. Only an address that starts with a slash is joined, and with an empty website it
  // stays "/faq". "faq.html" comes back as it is, so its refusal in the link cases above is not
  // decided here.
  const Case cases[] = {
      {"/faq", "https://www.mensalo.example/", "https://www.mensalo.example/faq"},
      {"/faq", "  https://www.mensalo.example  ", "https://www.mensalo.example/faq"},
      {"/faq", "", "/faq"},
      {"  https://a.example/x  ", "https://www.mensalo.example", "https://a.example/x"},
      {"tel:0301234", "https://www.mensalo.example", "tel:0301234"},
      {"faq.html", "https://www.mensalo.example", "faq.html"},
      {"  ", "https://www.mensalo.example", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServiceModalDialog::linkTarget(c.href, c.website), c.expected)
        << c.href << " on " << c.website;
  }
}

TEST(NoticeDialog, LooksRightInLightAndDark) {
  test::initComponentTests();
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    // The theme is chosen before the page is built, and each round has its own NoticePage, so no
    // widget carries over from the light picture to the dark one.
    test::useTheme(brightness);
    NoticePage page;
    page.open(notice(std::string("Wartungsarbeiten am Samstag"),
                     "<p>Am <b>Samstag, 14. März</b>, ist die Bestellung zwischen 8 und 10 Uhr "
                     "nicht möglich.</p><p>Aktuelle Hinweise finden Sie auf "
                     "<a href=\"/status\">unserer Statusseite</a> oder unter "
                     "<a href=\"tel:+4930123456\">030 123456</a>.</p>"));
    // The dark picture shows the switch on.
    if (brightness == Brightness::dark) page.toggle();
    test::writeCheckedPng(page.root(), brightness == Brightness::light
                                           ? "service_modal_dialog_light"
                                           : "service_modal_dialog_dark");
  }
  // The theme outlives the page, so it is set back to light for the tests that follow.
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
