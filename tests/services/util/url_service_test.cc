/*
 * Checks, from tables of input and expected link, how contact details become web, mail and
 * telephone links. An empty optional means that no link is made from the input. Building a link
 * does not replace the launch policy, which is asked separately.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/services/url_service.h"

namespace mensalo {
namespace {

struct UrlCase {
  const char* given;
  std::optional<std::string> expected;
};

TEST(UrlLinks, AWebSiteWithoutSchemeOpensAsHttps) {
  const UrlCase cases[] = {
      {"mensalo.example", "https://mensalo.example"},
      {"  www.mensalo.example/kontakt ", "https://www.mensalo.example/kontakt"},
      {"http://mensalo.example", "http://mensalo.example"},
      {"HTTPS://Mensalo.example/a", "HTTPS://Mensalo.example/a"},
      {"//mensalo.example", "https://mensalo.example"},
      {"ftp://mensalo.example", std::nullopt},
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlService::webSiteUrl(c.given), c.expected) << c.given;
  }
  // What a web site of another scheme turns into still has to pass the policy.
  EXPECT_FALSE(UrlService::launchable(*UrlService::webSiteUrl("javascript:alert(1)")));
}

// The plus becomes %2B and "ü" its two UTF-8 bytes, %C3%BC. In a mailto link ?, & and # would
// start or separate headers or begin a fragment, so such input gives no link instead of being
// encoded.
TEST(UrlLinks, AMailAddressIsEncodedAndCannotAddHeaders) {
  const UrlCase cases[] = {
      {"service@mensalo.example", "mailto:service@mensalo.example"},
      {" max.muster+mittag@mensalo.example ", "mailto:max.muster%2Bmittag@mensalo.example"},
      {"Müller@mensalo.example", "mailto:M%C3%BCller@mensalo.example"},
      {"a b@mensalo.example", "mailto:a%20b@mensalo.example"},
      {"x@mensalo.example?attach=/etc/passwd", std::nullopt},
      {"x@mensalo.example&cc=y@evil.example", std::nullopt},
      {"x@mensalo.example#frag", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlService::mailtoUrl(c.given), c.expected) << c.given;
    if (c.expected) {
      EXPECT_TRUE(UrlService::launchable(*c.expected)) << c.given;
    }
  }
}

// "(0)" is dropped when the number starts with a plus and its zero kept otherwise: "+49 (0) 123
// 4567-890" gives +491234567890, but "(0) 30 123" gives 030123. Text without digits gives no link.
TEST(UrlLinks, ATelephoneNumberKeepsOnlyPlusAndDigits) {
  const UrlCase cases[] = {
      {"+49 (0) 123 4567-890", "tel:+491234567890"},
      {"0123 / 45 67 89", "tel:0123456789"},
      {"+49 123 (0) 45", "tel:+4912345"},
      {"(0) 30 123", "tel:030123"},
      {"Fax folgt", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlService::telUrl(c.given), c.expected) << c.given;
  }
}

}  // namespace
}  // namespace mensalo
