#include "mensalo/ui/picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace mensalo::ui {
namespace {

// The loader a picture from outside is decoded with, by its first bytes; none for other formats.
const char* outsideFormat(const std::uint8_t* data, std::size_t size) {
  auto startsWith = [&](const char* magic, std::size_t length, std::size_t at = 0) {
    return size >= at + length && std::memcmp(data + at, magic, length) == 0;
  };
  if (startsWith("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (startsWith("\xff\xd8\xff", 3)) return "jpeg";
  if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return "gif";
  if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) return "webp";
  // Small icons come as SVG: markup whose first element, within the first few kilobytes, is an
  // svg element.
  std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 4096));
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  auto start = text.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && text[start] == '<' &&
      text.find("<svg") != std::string_view::npos)
    return "svg";
  return nullptr;
}

// The pixels a PNG or GIF header states (a GIF's canvas, which the loader allocates before it
// reports any size); none for other formats, which report their size before they allocate.
// Unsigned: two stated sides of up to 2^32 - 1 each still multiply without overflow.
std::optional<std::uint64_t> headerPixels(const char* format, const std::uint8_t* data,
                                          std::size_t size) {
  auto bigEndian = [&](std::size_t at) {
    return std::uint64_t{data[at]} << 24 | std::uint64_t{data[at + 1]} << 16 |
           std::uint64_t{data[at + 2]} << 8 | std::uint64_t{data[at + 3]};
  };
  auto littleEndian16 = [&](std::size_t at) {
    return std::uint64_t{data[at]} | std::uint64_t{data[at + 1]} << 8;
  };
  if (std::strcmp(format, "png") == 0 && size >= 24) return bigEndian(16) * bigEndian(20);
  if (std::strcmp(format, "gif") == 0 && size >= 10) return littleEndian16(6) * littleEndian16(8);
  return std::nullopt;
}

struct Sizing {
  std::optional<int> width;
  std::optional<int> height;
  bool checked = false;
  bool refused = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int w, int h, gpointer data) {
  auto* sizing = static_cast<Sizing*>(data);
  if (sizing->checked &&
      (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > kMaxPicturePixels)) {
    // No size is set, so closing the loader scales nothing; it is fed no further.
    sizing->refused = true;
    return;
  }
  if (w <= 0 || h <= 0) return;
  // The smaller scale that still covers the requested size.
  double sx = sizing->width ? static_cast<double>(*sizing->width) / w : 0;
  double sy = sizing->height ? static_cast<double>(*sizing->height) / h : 0;
  double s = std::max(sx, sy);
  if (s <= 0 || s >= 1) return;
  gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::lround(w * s))),
                             std::max(1, static_cast<int>(std::lround(h * s))));
}

}  // namespace

GdkPixbuf* decodePicture(const std::uint8_t* data, std::size_t size, PictureSource source,
                         std::optional<int> decodeWidth, std::optional<int> decodeHeight) {
  if (data == nullptr || size == 0) return nullptr;
  const bool outside = source == PictureSource::outside;
  GdkPixbufLoader* loader = nullptr;
  if (outside) {
    const char* format = outsideFormat(data, size);
    if (format == nullptr || size > kMaxPictureBytes) return nullptr;
    if (headerPixels(format, data, size).value_or(0) > std::uint64_t{kMaxPicturePixels})
      return nullptr;
    loader = gdk_pixbuf_loader_new_with_type(format, nullptr);
  } else {
    loader = gdk_pixbuf_loader_new();
  }
  if (loader == nullptr) return nullptr;
  Sizing sizing{decodeWidth, decodeHeight, outside};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &sizing);

  // Fed in pieces, the first one small, so that a picture refused by its header is decoded no
  // further.
  bool ok = true;
  std::size_t chunk = 4096;
  for (std::size_t at = 0; ok && !sizing.refused && at < size; at += chunk, chunk = 64 * 1024) {
    ok = gdk_pixbuf_loader_write(loader, data + at, std::min(chunk, size - at), nullptr);
  }
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbuf* picture = nullptr;
  if (ok && !sizing.refused) {
    picture = gdk_pixbuf_loader_get_pixbuf(loader);
    if (picture != nullptr) g_object_ref(picture);
  }
  g_object_unref(loader);
  return picture;
}

}  // namespace mensalo::ui
