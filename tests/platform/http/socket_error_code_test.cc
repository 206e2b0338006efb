/*
 * Checks three helpers of the HTTP client without any network traffic: the mapping of GLib errors
 * to socket error codes, the decoding of a body by its declared charset, and the refusal of
 * addresses that cannot be sent to. The first two are tables of cases, each run as a test of its
 * own under the name in its first field.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "mensalo/http/http_get.h"

namespace mensalo::http {
namespace {

// A code means something only together with its domain, as GLib numbers the errors of each domain
// separately. The expected numbers are those of Linux's errno, such as 111 for a refused
// connection, and -1 stands for an error that fits none of these situations.
struct CodeCase {
  const char* name;
  GQuark domain;
  int code;
  int expected;
};

class SocketErrorCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SocketErrorCode, TellsTheSituationTheUserCanActOn) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(socketErrorCodeOf(c.domain, c.code), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    All, SocketErrorCode,
    ::testing::Values(
        CodeCase{"refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, 111},
        CodeCase{"host_unreachable", G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, 113},
        CodeCase{"network_unreachable", G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, 101},
        CodeCase{"timed_out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, 110},
        CodeCase{"other_io", G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, -1},
        // A host name that does not resolve: the server cannot be reached.
        CodeCase{"name_not_found", G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, 113},
        // No resolver answers at all: the network is not there.
        CodeCase{"resolver_unreachable", G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, 101},
        CodeCase{"resolver_internal", G_RESOLVER_ERROR, G_RESOLVER_ERROR_INTERNAL, -1},
        CodeCase{"tls", G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// No charset means the response declared none; no text means the bytes are not valid in the
// charset it declared.
struct TextCase {
  const char* name;
  std::optional<std::string> charset;
  std::string body;
  std::optional<std::string> text;
};

class BodyText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BodyText, ReadsTheDeclaredCharset) {
  const TextCase& c = GetParam();
  Response response;
  response.kind = Response::Kind::answered;
  response.status = 200;
  response.charset = c.charset;
  response.body = c.body;
  EXPECT_EQ(bodyText(response), c.text);
}

// The byte 0x80 tells the two Western charsets apart: it is the euro sign in windows-1252 but the
// control character U+0080 in Latin-1. An unknown charset falls back to Latin-1, whereas broken
// UTF-8 gives no text at all.
INSTANTIATE_TEST_SUITE_P(
    All, BodyText,
    ::testing::Values(TextCase{"none_is_latin1", std::nullopt, "Gr\xFC\xDF\x80", "Grü\u00DF\u0080"},
                      TextCase{"windows_1252", "windows-1252", "\x80\x84\x93", "€„“"},
                      TextCase{"named_latin1", "ISO-8859-1", "\xE9", "é"},
                      TextCase{"utf8", "UTF-8", "\xC3\xA9", "é"},
                      TextCase{"utf8_that_is_none", "utf-8", "\xE9t\xE9", std::nullopt},
                      TextCase{"unknown_is_latin1", "x-no-such-charset", "\xE9", "é"},
                      TextCase{"empty", "utf-8", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An address the HTTP library cannot send to is answered as invalid at once, without asking the
// library (which refuses it with a critical).
TEST(HttpGet, AnAddressWithoutHostIsInvalid) {
  for (const char* url : {"https:///wamp/public?token=t", "http://", "ftp://example.org/x", ""}) {
    SCOPED_TRACE(url);
    Future<Response> answer = get(url, 1000);
    // No loop runs in this test, so the answer has to be complete when get returns.
    ASSERT_TRUE(answer.isReady());
    EXPECT_EQ(answer.value().error, "invalid address");
  }
}

}  // namespace
}  // namespace mensalo::http
