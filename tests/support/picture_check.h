#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mensalo::test {

// Passes when the PNG at path exists, is width x height pixels and is not one flat colour, so a
// picture test fails when nothing (or only the background) was drawn.
::testing::AssertionResult isDrawnPicture(const std::string& path, int width, int height);

}  // namespace mensalo::test
