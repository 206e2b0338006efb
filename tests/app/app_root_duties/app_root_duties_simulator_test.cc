#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/embedding/channel_names.h"
#include "simulator.h"
#include "src/app/app_root_duties.h"
#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/services/service_modal_service.h"
#include "src/services/settings_service.h"
#include "src/widgets/dialog_host.h"
#include "tests/support/fake_channels.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

const char* kActiveNotice = R"(serviceModal:
  title: "Wartung am Samstag"
  html: "<p>Am Samstag ist keine Bestellung möglich.</p>"
  platforms: [linux, web]
  validFrom: "2026-03-01"
  validTo: "2026-03-31 18:00"
)";

// The root's duties with the real notice service against the simulator's file over loopback and
// the real dialog in a window; only the secure storage is a fake.
struct ProgramRun {
  explicit ProgramRun(simulator::ServiceSimulator& simulator, std::shared_ptr<Settings> record)
      : settings(std::move(record)) {
    fakes.onSuccess(embedding::channels::kSecureStorage, "write");
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->settingsService = &store;
    ServiceProvider::install(host, provider);
    host.add(page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), 900, 700);

    config.company.website = "http://127.0.0.1:" + std::to_string(simulator.port());
    AppRootDutiesHooks hooks;
    hooks.settings = [this] { return settings; };
    hooks.rootNavigatorContext = [this]() -> Gtk::Widget* { return &page; };
    hooks.currentUser = [] { return std::shared_ptr<User>(); };
    hooks.fetchActiveModal = [this] {
      return ServiceModalService::instance().fetchActiveModal(config);
    };
    duties = std::make_unique<AppRootDuties>(std::move(hooks));
  }
  ~ProgramRun() {
    duties.reset();
    while (host.popTop()) {
    }
    WidgetTester::pump();
  }

  // Frames of 16 ms on the virtual clock, up to maxMs, with the sockets and GTK served in
  // between; then the sockets alone, bounded in real time only to stop a broken test.
  template <typename P>
  bool runUntil(P done, std::int64_t maxMs = 3000) {
    const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    for (std::int64_t t = 0; !done();) {
      if (g_get_monotonic_time() > end) return false;
      g_main_context_iteration(nullptr, FALSE);
      clock.drain();
      if (t < maxMs) {
        clock.advance(16);
        t += 16;
      }
    }
    return true;
  }
  void runFor(std::int64_t ms) {
    for (std::int64_t t = 0; t < ms; t += 16) {
      for (int i = 0; i < 20; ++i)
        g_main_context_iteration(nullptr, FALSE);
      clock.advance(16);
    }
  }
  // The settings handler of the root.
  void settingsChanged() {
    duties->takeSettings(*settings);
    duties->scheduleServiceModalCheck();
  }

  test::ComponentTestInit gtk;
  VirtualClock clock;
  test::FakeChannels fakes;
  SettingsService store;
  std::shared_ptr<Settings> settings;
  TenantConfig config = TenantConfig::of(Tenant::orv);
  Gtk::Window window;
  DialogHost host;
  Gtk::Label page{"Seite"};
  std::unique_ptr<AppRootDuties> duties;
};

TEST(AppRootDutiesWithSimulator, HiddenNoticeIsNotShownAgainInTheNextRun) {
  AppLocalizations::setCurrent(lookupAppLocalizations("de"));
  simulator::ServiceSimulator simulator(simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR));
  std::string error;
  ASSERT_TRUE(simulator.listen(0, &error)) << error;
  simulator.setServiceModalYaml(kActiveNotice);
  auto record = std::make_shared<Settings>(std::string("install-1"));
  const std::string hash =
      ServiceModalService::fnv1aHash("<p>Am Samstag ist keine Bestellung möglich.</p>");

  {
    ProgramRun first(simulator, record);
    first.settingsChanged();
    ASSERT_TRUE(first.runUntil([&] { return first.host.openCount() == 1; }));
    GtkWidget* root = GTK_WIDGET(first.window.gobj());
    EXPECT_NE(WidgetTester::findByText(root, "Wartung am Samstag"), nullptr);
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    gtk_widget_activate(WidgetTester::findByName(root, "service_modal_hide_switch"));
    WidgetTester::click(WidgetTester::findByName(root, "service_modal_ok"));
    ASSERT_TRUE(first.runUntil([&] { return first.host.openCount() == 0; }));
    EXPECT_EQ(record->hiddenServiceModalHashes, std::vector<std::string>{hash});
    // The save comes back to the root; nothing more is fetched or shown in this run.
    first.settingsChanged();
    first.runFor(20000);
    EXPECT_EQ(simulator.serviceModalRequests(), 1);
    EXPECT_EQ(first.host.openCount(), 0u);
  }

  ProgramRun second(simulator, record);
  second.settingsChanged();
  ASSERT_TRUE(second.runUntil([&] {
    return simulator.serviceModalRequests() == 2 && !second.duties->serviceModalLoading();
  }));
  // Hidden: no dialog, and the file is not asked for again.
  second.runFor(20000);
  EXPECT_EQ(second.host.openCount(), 0u);
  EXPECT_EQ(simulator.serviceModalRequests(), 2);
  AppLocalizations::setCurrent(nullptr);
}

}  // namespace
}  // namespace mensalo
