#include "src/widgets/backdrop_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace mensalo {
namespace {

// The blur as its definition says it: per channel, a box mean around each pixel with the edge
// pixels extended, rounded, along the rows and then down the columns, once per box.
std::vector<std::uint8_t> referenceBlur(std::vector<std::uint8_t> pixels, int width, int height,
                                        int stride, const std::vector<int>& radii) {
  std::vector<std::uint8_t> rows(pixels.size());
  auto at = [&](const std::vector<std::uint8_t>& from, int x, int y, int c) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return static_cast<int>(from[y * stride + x * 4 + c]);
  };
  for (int radius : radii) {
    const int window = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int i = -radius; i <= radius; ++i)
            sum += at(pixels, x + i, y, c);
          rows[y * stride + x * 4 + c] = static_cast<std::uint8_t>((sum + window / 2) / window);
        }
      }
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int i = -radius; i <= radius; ++i)
            sum += at(rows, x, y + i, c);
          pixels[y * stride + x * 4 + c] = static_cast<std::uint8_t>((sum + window / 2) / window);
        }
      }
    }
  }
  return pixels;
}

// Sigma 5 is three boxes of radius 4, 4 and 5; sigma 10 (a doubled scale) of 9, 9 and 10. The
// pictures include ones narrower and lower than a box, where the edges meet.
TEST(BackdropBlurTest, MatchesTheBoxMeansOfItsDefinition) {
  struct Case {
    int width;
    int height;
    double sigma;
    std::vector<int> radii;
  };
  const std::vector<Case> cases = {
      {37, 23, 5, {4, 4, 5}}, {64, 9, 10, {9, 9, 10}}, {3, 2, 5, {4, 4, 5}}, {1, 1, 5, {4, 4, 5}}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, c.width, c.height);
    const int stride = image->get_stride();
    image->flush();
    std::uint8_t* data = image->get_data();
    for (int i = 0; i < stride * c.height; ++i)
      data[i] = static_cast<std::uint8_t>(random());
    image->mark_dirty();
    const std::vector<std::uint8_t> before(data, data + stride * c.height);

    blurImageSurface(image, c.sigma);
    image->flush();
    const auto expected = referenceBlur(before, c.width, c.height, stride, c.radii);
    int differing = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width * 4; ++x)
        differing += data[y * stride + x] != expected[y * stride + x];
    }
    EXPECT_EQ(differing, 0) << c.width << "x" << c.height << " sigma " << c.sigma;
  }
}

}  // namespace
}  // namespace mensalo
