/*
 * Checks how a widget finds the provider installed on one of its ancestors, and what it gets
 * through it: services, settings, environment, bridge and theme. The fixture nests label in inner,
 * inner in host and host in outer, and installs a provider on host alone, so one tree offers both
 * widgets that find it and widgets that don't. Tests replace the provider by installing another on
 * the same host. Changes of environment are asynchronous and are completed by draining the virtual
 * clock.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstddef>

#include "mensalo/async/virtual_clock.h"
#include "src/config/tenant_config.h"
#include "src/provider/service_provider.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_service.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/news_service.h"
#include "src/services/platform_service.h"
#include "src/services/public_data_service.h"
#include "src/services/push_service.h"
#include "src/services/registration_service.h"
#include "src/services/router_service.h"
#include "src/services/service_modal_service.h"
#include "src/services/settings_service.h"
#include "src/themes/tenant_themes.h"
#include "tests/services/settings/fake_secure_storage.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

class ServiceProviderTest : public ::testing::Test {
 protected:
  // The fixture has widgets as members, which are built before its constructor body runs, so GTK
  // has to be initialised earlier, once for the whole suite.
  static void SetUpTestSuite() { WidgetTester::initGtk(); }

  ServiceProviderTest() {
    outer.pack_start(host);
    host.pack_start(inner);
    inner.pack_start(label);
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->tenant = Tenant::vik;
    // This is the only service slot filled here; the tests of a missing service rely on
    // settingsService staying empty.
    provider->authenticationService = &auth;
    ServiceProvider::install(host, provider);
  }

  std::shared_ptr<ServiceProvider> replacement(std::shared_ptr<Settings> record) {
    // Copies the provider now in force at label and then exchanges the settings alone, so tenant
    // and service slots carry over and the record is the only difference an install can notice.
    auto provider = std::make_shared<ServiceProvider>(ServiceProvider::read(label));
    provider->settings = std::move(record);
    return provider;
  }

  VirtualClock clock;
  testing::FakeSecureStorage storage;
  SettingsService settingsService;
  // Built from settingsService, which therefore has to be declared before it and, as members are
  // destroyed in reverse order, also outlives it.
  AuthenticationService auth{settingsService};
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  // The widgets stand after auth so that they are destroyed first, while the service the provider
  // points to still exists.
  Gtk::Box outer;
  Gtk::Box host;
  Gtk::Box inner;
  Gtk::Label label{"child"};
  Gtk::Label outside{"outside"};
};

TEST_F(ServiceProviderTest, LookupsFindTheNearestProviderAndFailOutsideAny) {
  // Comparing addresses rather than contents shows that label and host reach the very same
  // provider object, not a copy.
  EXPECT_EQ(&ServiceProvider::of(label), &ServiceProvider::read(host));
  EXPECT_EQ(ServiceProvider::maybeOf(label), &ServiceProvider::of(inner));
  EXPECT_EQ(ServiceProvider::tenantOf(label), Tenant::vik);
  EXPECT_EQ(ServiceProvider::tenantRead(label), Tenant::vik);
  EXPECT_EQ(ServiceProvider::settingsOf(label), settings);
  EXPECT_EQ(&ServiceProvider::tenantConfig(label), &TenantConfig::of(Tenant::vik));

  // outside has no parent, and outer is the parent of host, so its failure shows that a lookup
  // goes up the tree and not down into children. maybeOf reports this with null, the others by
  // throwing.
  for (Gtk::Widget* w : std::vector<Gtk::Widget*>{&outside, &outer}) {
    EXPECT_EQ(ServiceProvider::maybeOf(*w), nullptr);
    EXPECT_THROW(ServiceProvider::of(*w), ServiceProviderNotFound);
    EXPECT_THROW(ServiceProvider::read(*w), ServiceProviderNotFound);
    EXPECT_THROW(ServiceProvider::tenantOf(*w), ServiceProviderNotFound);
    EXPECT_THROW(ServiceProvider::settingsOf(*w), ServiceProviderNotFound);
    EXPECT_THROW(ServiceProvider::environment(*w), ServiceProviderNotFound);
    EXPECT_THROW(ServiceProvider::theme(*w), ServiceProviderNotFound);
  }
}

// A page the navigator took out of the window, or a screen whose reply arrives after it left,
// still reaches the provider it was under; a tree under another provider reads that one, and a
// widget that was never under any still fails.
TEST_F(ServiceProviderTest, AWidgetTakenOutOfTheTreeKeepsTheProviderItWasUnder) {
  // This lookup has to come before the removal, while inner is still under host. child makes none
  // until inner is out, so its result can only come by way of inner.
  ServiceProvider& before = ServiceProvider::of(inner);
  Gtk::Label child{"built while out"};
  inner.pack_start(child);
  // Held across the move from host to otherHost, and given back below once otherHost has packed
  // inner.
  inner.reference();
  host.remove(inner);
  EXPECT_EQ(&ServiceProvider::of(inner), &before);
  EXPECT_EQ(ServiceProvider::tenantOf(inner), Tenant::vik);
  // A child that never looked before reads what its detached ancestor saw.
  EXPECT_EQ(ServiceProvider::maybeOf(child), &before);
  EXPECT_NO_THROW(ServiceProvider::theme(child));

  Gtk::Box otherHost;
  auto other = std::make_shared<ServiceProvider>();
  other->tenant = Tenant::plattora;
  ServiceProvider::install(otherHost, other);
  otherHost.pack_start(inner);
  inner.unreference();
  // The remembered provider gives way once there is one above again, for inner as well as for the
  // child below it.
  EXPECT_EQ(&ServiceProvider::of(inner), other.get());
  EXPECT_EQ(&ServiceProvider::of(child), other.get());

  EXPECT_THROW(ServiceProvider::of(outside), ServiceProviderNotFound);
}

// Each service comes from its own slot: distinct marks in every slot come back each from its own.
// The marks are suitably aligned storage, never used as services.
template <class S>
void expectSlot(ServiceProvider& provider, S* ServiceProvider::*slot, const void* mark) {
  // S is deduced from the member pointer, so the slot written and the service type asked for
  // always belong together. Only addresses are compared.
  provider.*slot = static_cast<S*>(const_cast<void*>(mark));
  EXPECT_EQ(static_cast<const void*>(&provider.service<S>()), mark);
}

TEST(ServiceProviderServices, EveryServiceComesFromItsOwnSlot) {
  ServiceProvider provider;
  struct alignas(std::max_align_t) Mark {
    std::byte bytes[sizeof(std::max_align_t)];
  };
  // One element for each slot. A lookup wired to a neighbouring slot would return another
  // element's address or find that slot still empty.
  Mark marks[11] = {};
  expectSlot(provider, &ServiceProvider::settingsService, &marks[0]);
  expectSlot(provider, &ServiceProvider::authenticationService, &marks[1]);
  expectSlot(provider, &ServiceProvider::calendarService, &marks[2]);
  expectSlot(provider, &ServiceProvider::feedbackService, &marks[3]);
  expectSlot(provider, &ServiceProvider::newsService, &marks[4]);
  expectSlot(provider, &ServiceProvider::pushService, &marks[5]);
  expectSlot(provider, &ServiceProvider::invoiceService, &marks[6]);
  expectSlot(provider, &ServiceProvider::registrationService, &marks[7]);
  expectSlot(provider, &ServiceProvider::platformService, &marks[8]);
  expectSlot(provider, &ServiceProvider::routerService, &marks[9]);
  expectSlot(provider, &ServiceProvider::serviceModalService, &marks[10]);
  // Set one after the other, none of them moved another.
  EXPECT_EQ(static_cast<const void*>(&provider.service<SettingsService>()), &marks[0]);
  EXPECT_EQ(static_cast<const void*>(&provider.service<CalendarService>()), &marks[2]);
}

TEST_F(ServiceProviderTest, AScreenTakesTheCarriedServiceAndNoOther) {
  ServiceProvider& provider = ServiceProvider::read(label);
  EXPECT_EQ(&provider.service<AuthenticationService>(), &auth);
  EXPECT_EQ(&ServiceProvider::serviceOf<AuthenticationService>(label), &auth);
  // An empty slot is a wiring fault, never the process-wide service in its place; a widget
  // outside any provider has no service at all.
  EXPECT_THROW(provider.service<SettingsService>(), ServiceNotProvided);
  EXPECT_THROW(ServiceProvider::serviceOf<SettingsService>(label), ServiceNotProvided);
  EXPECT_THROW(ServiceProvider::serviceOf<AuthenticationService>(outside), ServiceProviderNotFound);
  // A replaced provider hands out its own.
  auto next = replacement(settings);
  // Only the copy gets this slot filled and the installed provider keeps its empty one, so finding
  // the service through label afterwards shows that the lookup reaches the new provider.
  next->settingsService = &settingsService;
  ServiceProvider::install(host, next);
  EXPECT_EQ(&ServiceProvider::serviceOf<SettingsService>(label), &settingsService);
}

TEST_F(ServiceProviderTest, DependantsAreToldOnlyWhenTheRecordsTextChanges) {
  int rebuilds = 0;
  // Counts the notifications label receives. Over the three installs below the count goes 0, 0, 1,
  // so neither a new provider object nor a new record object is enough by itself.
  auto connection = ServiceProvider::dependOn(label, [&] { ++rebuilds; });
  // The shared record changed in place: old and new provider hold the same text.
  settings->cartHint = false;
  ServiceProvider::install(host, replacement(settings));
  EXPECT_EQ(rebuilds, 0);
  // A copy with the same content is no change either.
  ServiceProvider::install(host, replacement(Settings::fromMap(settings->toMap())));
  EXPECT_EQ(rebuilds, 0);
  // A new record of other content is.
  ServiceProvider::install(host, replacement(std::make_shared<Settings>(std::string("new"))));
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(*ServiceProvider::settingsOf(label)->installationUuid, "new");
}

TEST_F(ServiceProviderTest, EachEnvironmentIsNewAndFollowsTheMode) {
  auto first = ServiceProvider::environment(label);
  auto second = ServiceProvider::environment(label);
  // Both transports must exist before they are compared, as two nulls would be equal. Callers
  // can't count on two environments sharing a transport.
  ASSERT_TRUE(first.transport && second.transport);
  EXPECT_NE(first.transport, second.transport);
  EXPECT_TRUE(first.secure);
  auto change = auth.changeEnvironment(AppMode::local, settings);
  // The change finishes only while the clock is drained, so the environment has to be read after
  // this to show the local mode.
  clock.drain();
  ASSERT_TRUE(change.isReady());
  auto local = ServiceProvider::environment(label);
  EXPECT_EQ(local.host, "localhost");
  EXPECT_FALSE(local.secure);
}

TEST_F(ServiceProviderTest, BridgeOfAScreenIsTheOneOfItsEnvironment) {
  auto production = PublicDataService::getContextInstance(label);
  // Each environment call brings a new transport, yet the same bridge is expected, so the choice
  // of bridge must not depend on the transport.
  EXPECT_EQ(production, PublicDataService::getInstance(ServiceProvider::environment(label)));
  auto change = auth.changeEnvironment(AppMode::local, settings);
  clock.drain();
  ASSERT_TRUE(change.isReady());
  auto local = PublicDataService::getContextInstance(label);
  EXPECT_NE(local, production);
  EXPECT_EQ(local, PublicDataService::getInstance(ServiceProvider::environment(label)));
}

TEST_F(ServiceProviderTest, ThemeFollowsTheBrightnessInForceAtTheContext) {
  EXPECT_EQ(ServiceProvider::theme(label).brightness, Brightness::light);
  // Set between host and label: label lies below inner and turns dark, while host lies above it
  // and stays light. The tenant is the same for both, so only the brightness picks the colour
  // scheme.
  ServiceProvider::setBrightnessAt(inner, Brightness::dark);
  EXPECT_EQ(ServiceProvider::theme(label).brightness, Brightness::dark);
  EXPECT_EQ(ServiceProvider::colorScheme(label), TenantThemes::darkTheme(Tenant::vik).colorScheme);
  EXPECT_EQ(ServiceProvider::theme(host).brightness, Brightness::light);
  EXPECT_EQ(ServiceProvider::colorScheme(host), TenantThemes::lightTheme(Tenant::vik).colorScheme);
}

}  // namespace
}  // namespace mensalo
