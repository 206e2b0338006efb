#include <gio/gio.h>
#include <gtest/gtest.h>

#include "mensalo/http/http_get.h"

namespace mensalo::http {
namespace {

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

}  // namespace
}  // namespace mensalo::http
