#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

typedef struct _GdkPixbuf GdkPixbuf;

namespace mensalo::ui {

// Pictures that come from outside (the backend's Base64 images, data: URLs in HTML texts) are
// decoded only in the formats the backend sends, PNG, JPEG, GIF, WebP and SVG, known by their
// first bytes, and only up to a size: a crafted header must neither reach one of the rarely used
// image loaders nor make the program allocate gigabytes.
inline constexpr std::size_t kMaxPictureBytes = 16 * 1024 * 1024;
inline constexpr std::int64_t kMaxPicturePixels = 40'000'000;

// Where the bytes come from: our own assets are trusted, anything else is checked.
enum class PictureSource { asset, outside };

// The picture, scaled down (keeping its aspect ratio) to the smallest size that still covers the
// decode width and height when they are given; null when it cannot be decoded or is refused. The
// caller owns the reference.
GdkPixbuf* decodePicture(const std::uint8_t* data, std::size_t size, PictureSource source,
                         std::optional<int> decodeWidth = std::nullopt,
                         std::optional<int> decodeHeight = std::nullopt);

}  // namespace mensalo::ui
