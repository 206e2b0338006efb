#include "mensalo/ui/picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// What an SVG draws once its references are followed: every element counts once where it
// stands and once more for every <use>, pattern, marker, filter, mask or clip path that draws it
// again (an href of "#id", a url(#id)). Counting stops above a limit.
class SvgDrawnElements {
 public:
  explicit SvgDrawnElements(std::size_t limit) : limit_(limit) {}

  // False once the count has passed the limit.
  bool count(xmlNode* root) {
    collectIds(root);
    return weightOfChildren(root) <= limit_;
  }

 private:
  void collectIds(xmlNode* node) {
    for (; node != nullptr; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        if (!xmlStrEqual(a->name, BAD_CAST "id")) continue;
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        if (value != nullptr) ids_.emplace(reinterpret_cast<const char*>(value), node);
        xmlFree(value);
      }
      collectIds(node->children);
    }
  }

  // The elements the value points to: "#id" of an href, and each url(#id) in it.
  void referencesIn(const std::string& value, bool href, std::vector<xmlNode*>& out) const {
    auto add = [&](std::string id) {
      auto it = ids_.find(id);
      if (it != ids_.end()) out.push_back(it->second);
    };
    if (href) {
      std::string_view v(value);
      const auto start = v.find_first_not_of(" \t\r\n");
      if (start != std::string_view::npos && v[start] == '#') {
        auto end = v.find_last_not_of(" \t\r\n");
        add(std::string(v.substr(start + 1, end - start)));
      }
    }
    for (std::size_t at = value.find("url("); at != std::string::npos;
         at = value.find("url(", at + 4)) {
      std::size_t hash = value.find('#', at + 4);
      std::size_t close = value.find(')', at + 4);
      if (hash == std::string::npos || close == std::string::npos || hash > close) continue;
      std::string id = value.substr(hash + 1, close - hash - 1);
      while (!id.empty() && (id.back() == ' ' || id.back() == '\'' || id.back() == '"'))
        id.pop_back();
      add(id);
    }
  }

  std::size_t weightOfChildren(xmlNode* node) {
    std::size_t sum = 0;
    for (; node != nullptr && sum <= limit_; node = node->next)
      sum += weight(node);
    return sum;
  }

  std::size_t weight(xmlNode* node) {
    if (node->type != XML_ELEMENT_NODE) return 0;
    if (auto it = weights_.find(node); it != weights_.end()) return it->second;
    // A chain of references deeper than any picture needs counts as too many.
    if (inProgress_.size() > kMaxDepth) return limit_ + 1;
    // A reference back into itself draws nothing more (the renderer refuses it).
    if (!inProgress_.insert(node).second) return 0;
    std::size_t w = 1 + weightOfChildren(node->children);
    std::vector<xmlNode*> targets;
    for (xmlAttr* a = node->properties; a != nullptr && w <= limit_; a = a->next) {
      xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
      if (value == nullptr) continue;
      const bool href = xmlStrEqual(a->name, BAD_CAST "href");
      referencesIn(reinterpret_cast<const char*>(value), href, targets);
      xmlFree(value);
    }
    for (xmlNode* target : targets) {
      if (w > limit_) break;
      w += weight(target);
    }
    inProgress_.erase(node);
    w = std::min(w, limit_ + 1);
    weights_[node] = w;
    return w;
  }

  static constexpr std::size_t kMaxDepth = 512;

  std::size_t limit_;
  std::unordered_map<std::string, xmlNode*> ids_;
  std::unordered_map<xmlNode*, std::size_t> weights_;
  std::unordered_set<xmlNode*> inProgress_;
};

// Elements an SVG from outside may draw by its references beyond those it holds: a few hundred
// bytes of nested <use> elements can make the renderer draw millions, seconds on the main thread.
constexpr std::size_t kMaxSvgReferencedElements = 20000;

std::size_t elementsWritten(xmlNode* node) {
  std::size_t n = 0;
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) n += 1 + elementsWritten(node->children);
  }
  return n;
}

// Whether an SVG from outside draws no more than the elements its text holds and the allowed
// references. It is read as the renderer reads it, entities replaced; an element an entity
// brings in counts as drawn by a reference, not as written. False also for markup that does not
// parse, and for one that names an external entity (a file the renderer would not read either).
bool svgWithinReferenceLimit(const std::uint8_t* data, std::size_t size) {
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  const char* text = reinterpret_cast<const char*>(data);
  const int length = static_cast<int>(size);
  xmlDoc* asWritten = xmlReadMemory(text, length, nullptr, nullptr, kOptions);
  if (asWritten == nullptr) return false;
  bool external = false;
  if (xmlDtd* dtd = asWritten->intSubset) {
    for (xmlNode* n = dtd->children; n != nullptr && !external; n = n->next) {
      if (n->type != XML_ENTITY_DECL) continue;
      const auto type = reinterpret_cast<xmlEntity*>(n)->etype;
      external = type == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
                 type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY;
    }
  }
  const std::size_t written = elementsWritten(xmlDocGetRootElement(asWritten));
  xmlFreeDoc(asWritten);
  if (external) return false;
  // The parser's own limits keep the replacement of nested entities from growing without end.
  xmlDoc* doc = xmlReadMemory(text, length, nullptr, nullptr, kOptions | XML_PARSE_NOENT);
  if (doc == nullptr) return false;
  SvgDrawnElements drawn(written + kMaxSvgReferencedElements);
  const bool within = drawn.count(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  if (!within) g_warning("picture: an SVG whose references draw too many elements is not shown");
  return within;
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
    if (std::strcmp(format, "svg") == 0 && !svgWithinReferenceLimit(data, size)) return nullptr;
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
