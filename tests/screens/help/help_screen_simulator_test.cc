#include <gtest/gtest.h>

#include "src/screens/help/help_screen.h"
#include "tests/screens/support/information_simulator_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// The help screen asks the public bridge of the simulator itself, as the program does: the
// procedure's path on the wire is the one the bridge serves.
TEST_F(InformationSimulatorTest, TheHelpEntriesComeOverThePublicBridge) {
  auto& help = open(std::make_unique<HelpScreen>());
  ASSERT_TRUE(waitFor([&] { return !help.isLoading(); }));
  EXPECT_FALSE(topDialog()) << "the load failed";
  ASSERT_FALSE(help.helpEntries().empty());
  EXPECT_TRUE(textShown("Wie bestelle ich ein Mittagessen?"));
  WidgetTester::writePng(GTK_WIDGET(window), "help_simulator");
}

}  // namespace
}  // namespace mensalo::testing
