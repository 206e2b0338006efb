#include <gtest/gtest.h>

namespace mensalo {
namespace {}  // namespace
}  // namespace mensalo
