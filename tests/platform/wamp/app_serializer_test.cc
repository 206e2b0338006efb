/*
 * Decodes texts through AppWampJsonSerializer to check which forms of a type 35 message it
 * accepts, what they become, and that other messages keep the client's rules.
 */
#include <gtest/gtest.h>

#include "src/config/app_wamp_json_serializer.h"

namespace mensalo {
namespace {

TEST(AppWampJsonSerializer, AcceptsTheBackendsUnsubscribedForm) {
  AppWampJsonSerializer s;
  struct Case {
    const char* text;
    bool accepted;
  };
  for (auto c : {Case{"[35,7,-1]", true}, Case{"[35,7]", true}, Case{"[35,7,{}]", true},
                 Case{"[35,0,-1]", false}, Case{"[35,7,-2]", false}, Case{"[35,7,-1,{}]", false},
                 Case{"[35,-7,-1]", false}, Case{"[35,7.5,-1]", false}, Case{"[36,7,-1]", false},
                 Case{"[35,7,-1", false}}) {
    auto m = s.decode(c.text);
    EXPECT_EQ(m.has_value(), c.accepted) << c.text;
  }
  // The third element -1 is dropped, so what the session gets has the plain two-element form.
  EXPECT_EQ(*s.decode("[35,7,-1]"), Json::array({35, 7}));
}

TEST(AppWampJsonSerializer, DecodesEverythingElseLikeTheClient) {
  AppWampJsonSerializer s;
  auto m = s.decode(R"([50,1,{},"\\u0000JVBERi0="])");
  ASSERT_TRUE(m);
  EXPECT_TRUE((*m)[3].is_binary());
  EXPECT_FALSE(s.decode("[2,\"x\",{}]"));
}

}  // namespace
}  // namespace mensalo
