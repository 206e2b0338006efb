/*
 * Turns SVG text plus a separate style sheet into a tree of elements and draws that tree with
 * cairo. Parsing accepts a small subset and refuses the whole document on an unknown element,
 * attribute or selector, so drawing can assume a checked tree. The GLib markup callbacks build the
 * tree through a shared parse state, after which ids are collected and attribute values checked
 * against them, in that order. Rendering fits the view box into the document's size, then walks
 * the tree: each element resolves its properties from its parent's, sets transform and clip on the
 * cairo context, builds a path and paints it. The same small readers for numbers, colours and
 * transforms serve both the check and the drawing.
 */
#include "svg_document.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

namespace mensalo::ui::svg {
namespace {

// ---- reading numbers, lists and colours ----

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The result is a view into the caller's characters, so it is valid just as long as they are.
std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of UTF-8 text can be where char is signed.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads one number at `at` (sign, digits, fraction, exponent), skipping separators before it.
bool readNumber(std::string_view text, std::size_t& at, double& out) {
  // Separators are optional between numbers: "10-20" gives 10 and then -20, and "1.5.5" gives 1.5
  // and then .5, since a second sign or point ends the number being read.
  while (at < text.size() && (isSpace(text[at]) || text[at] == ','))
    ++at;
  if (at >= text.size()) return false;
  std::size_t end = at;
  if (text[end] == '+' || text[end] == '-') ++end;
  bool digits = false;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
    ++end;
    digits = true;
  }
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      ++end;
      digits = true;
    }
  }
  // At least one digit is required, so "-" or "." alone fails, while "5." and ".5" both pass.
  if (!digits) return false;
  // An exponent is taken in only when a digit follows it. In "2em" the number ends after the 2 and
  // "em" is left for the caller, which can then reject it as a unit.
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
      end = exponent;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    }
  }
  // The view is not null-terminated, so the number is copied before conversion. g_ascii_strtod
  // always reads a point as the decimal sign, whereas strtod would follow the locale.
  const std::string number(text.substr(at, end - at));
  out = g_ascii_strtod(number.c_str(), nullptr);
  at = end;
  // A number too large for a double converts to infinity and counts as a failure, although the
  // position has already moved past it.
  return std::isfinite(out);
}

// A length in user units: a number, optionally "px". Nullopt for other units.
std::optional<double> length(std::string_view text) {
  text = trim(text);
  // The size test leaves a bare "px" whole, so it fails below as having no number. "12px" becomes
  // "12".
  if (text.size() > 2 && text.substr(text.size() - 2) == "px") text.remove_suffix(2);
  std::size_t at = 0;
  double value = 0;
  if (!readNumber(text, at, value)) return std::nullopt;
  // Whatever is left after the number makes the text invalid: this is what turns away "50%", "2em"
  // and lists such as "1 2".
  if (!trim(text.substr(at)).empty()) return std::nullopt;
  return value;
}

// Reads a whole list. Empty text gives an empty list, not a failure, so callers check the count
// themselves; one unreadable entry fails the whole list.
std::optional<std::vector<double>> numbers(std::string_view text) {
  std::vector<double> out;
  std::size_t at = 0;
  double value = 0;
  while (true) {
    // Separators are skipped here first so that trailing ones end the list. readNumber would
    // report the end of the text as a failure.
    while (at < text.size() && (isSpace(text[at]) || text[at] == ','))
      ++at;
    if (at >= text.size()) break;
    if (!readNumber(text, at, value)) return std::nullopt;
    out.push_back(value);
  }
  return out;
}

struct Colour {
  double r = 0, g = 0, b = 0;
};

// A paint: none, or a plain colour. Nullopt for what is not understood (gradients among them).
struct Paint {
  // The default is opaque black rather than no paint, which is what an element without a fill gets
  // when it is drawn.
  bool none = false;
  Colour colour;
};

std::optional<Paint> paint(std::string_view text) {
  // Lower-casing first lets names and "rgb(" match in either case and lets the hex reader handle
  // just a to f.
  const std::string value = lower(trim(text));
  if (value == "none" || value == "transparent") return Paint{true, {}};
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (!value.empty() && value[0] == '#') {
    std::vector<int> digits;
    for (std::size_t i = 1; i < value.size(); ++i) {
      const int d = hex(value[i]);
      if (d < 0) return std::nullopt;
      digits.push_back(d);
    }
    if (digits.size() == 3) {
      // A short digit stands for the same digit twice, and d * 16 + d is d * 17. For "#f80" this
      // gives 255, 136 and 0, or about 1, 0.53 and 0.
      return Paint{false, {digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0}};
    }
    if (digits.size() == 6) {
      return Paint{false,
                   {(digits[0] * 16 + digits[1]) / 255.0, (digits[2] * 16 + digits[3]) / 255.0,
                    (digits[4] * 16 + digits[5]) / 255.0}};
    }
    return std::nullopt;
  }
  if (value.rfind("rgb(", 0) == 0 && value.back() == ')') {
    std::string_view inner(value);
    // Drops the four characters of "rgb(" and the closing bracket, five in all; "rgb()" leaves an
    // empty text, which fails at the first channel.
    inner = inner.substr(4, inner.size() - 5);
    double channels[3];
    std::size_t at = 0;
    for (double& channel : channels) {
      if (!readNumber(inner, at, channel)) return std::nullopt;
      if (at < inner.size() && inner[at] == '%') {
        // Percentages are brought to the 0 to 255 scale so both forms share the clamp and division
        // below: 50% becomes 127.5 and then 0.5.
        channel = channel * 255 / 100;
        ++at;
      }
      channel = std::clamp(channel, 0.0, 255.0) / 255;
    }
    if (!trim(inner.substr(at)).empty()) return std::nullopt;
    return Paint{false, {channels[0], channels[1], channels[2]}};
  }
  static const std::map<std::string, Colour> kNamed{
      {"black", {0, 0, 0}},
      {"white", {1, 1, 1}},
      {"red", {1, 0, 0}},
      {"green", {0, 128 / 255.0, 0}},
      {"blue", {0, 0, 1}},
      {"yellow", {1, 1, 0}},
      {"gray", {128 / 255.0, 128 / 255.0, 128 / 255.0}},
      {"grey", {128 / 255.0, 128 / 255.0, 128 / 255.0}},
      {"orange", {1, 165 / 255.0, 0}}};
  auto named = kNamed.find(value);
  if (named != kNamed.end()) return Paint{false, named->second};
  return std::nullopt;
}

std::optional<double> opacity(std::string_view text) {
  auto value = length(text);
  if (!value) return std::nullopt;
  return std::clamp(*value, 0.0, 1.0);
}

// ---- transforms ----

std::optional<cairo_matrix_t> transform(std::string_view text) {
  // Starts from the identity, so an empty attribute is a valid transform that changes nothing.
  // Steps multiply onto it in the order written.
  cairo_matrix_t result;
  cairo_matrix_init_identity(&result);
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && (isSpace(text[at]) || text[at] == ','))
      ++at;
    if (at >= text.size()) break;
    const std::size_t open = text.find('(', at);
    const std::size_t close = text.find(')', at);
    // A step needs its brackets in order; with ")" before "(" the length computed for the
    // arguments would wrap around.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
      return std::nullopt;
    }
    const std::string name(trim(text.substr(at, open - at)));
    auto args = numbers(text.substr(open + 1, close - open - 1));
    if (!args) return std::nullopt;
    const std::vector<double>& a = *args;
    cairo_matrix_t step;
    if (name == "matrix" && a.size() == 6) {
      cairo_matrix_init(&step, a[0], a[1], a[2], a[3], a[4], a[5]);
    } else if (name == "translate" && (a.size() == 1 || a.size() == 2)) {
      cairo_matrix_init_translate(&step, a[0], a.size() == 2 ? a[1] : 0);
    } else if (name == "scale" && (a.size() == 1 || a.size() == 2)) {
      // A single factor scales both axes, whereas a single translate argument above moves along x
      // alone.
      cairo_matrix_init_scale(&step, a[0], a.size() == 2 ? a[1] : a[0]);
    } else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
      const double angle = a[0] * G_PI / 180;
      cairo_matrix_init_identity(&step);
      // cairo applies the last call to a point first, so this moves the centre to the origin,
      // turns, and moves back. With "rotate(90 10 10)" the point (20,10) becomes (10,0), then
      // (0,10), then (10,20).
      if (a.size() == 3) cairo_matrix_translate(&step, a[1], a[2]);
      cairo_matrix_rotate(&step, angle);
      if (a.size() == 3) cairo_matrix_translate(&step, -a[1], -a[2]);
    } else if (name == "skewX" && a.size() == 1) {
      // cairo_matrix_init takes xx, yx, xy, yy, x0, y0, so the tangent lands in xy and x grows
      // with y: at 45 degrees, x becomes x + y.
      cairo_matrix_init(&step, 1, 0, std::tan(a[0] * G_PI / 180), 1, 0, 0);
    } else if (name == "skewY" && a.size() == 1) {
      cairo_matrix_init(&step, 1, std::tan(a[0] * G_PI / 180), 0, 1, 0, 0);
    } else {
      return std::nullopt;
    }
    // Later steps apply first: result = step x result in cairo's order.
    cairo_matrix_multiply(&result, &step, &result);
    at = close + 1;
  }
  return result;
}

// ---- style sheets ----

void parseDeclarations(std::string_view text, std::map<std::string, std::string>& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view declaration = text.substr(at, end - at);
    // The first colon splits name from value, so a value may contain further colons. A piece
    // without a colon is skipped, and a repeated name keeps its last value.
    const std::size_t colon = declaration.find(':');
    if (colon != std::string_view::npos) {
      const std::string name = lower(trim(declaration.substr(0, colon)));
      const std::string value(trim(declaration.substr(colon + 1)));
      if (!name.empty()) out[name] = value;
    }
    at = end + 1;
  }
}

// An attribute selector at `at` ("[name]" or "[name="value"]"), after its '['.
bool readAttribute(std::string_view text, std::size_t& at, Rule::Compound::Attribute& out) {
  // On success the position is left just past the ']', which the :not( branch of the caller relies
  // on when it looks for its ')'.
  const std::size_t close = text.find(']', at);
  if (close == std::string_view::npos) return false;
  std::string_view inside = trim(text.substr(at, close - at));
  const std::size_t equals = inside.find('=');
  if (equals == std::string_view::npos) {
    // Without '=' the value stays unset, and matches() then asks merely whether the attribute is
    // there.
    out.name = std::string(inside);
  } else {
    out.name = std::string(trim(inside.substr(0, equals)));
    std::string_view value = trim(inside.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    out.value = std::string(value);
  }
  at = close + 1;
  return !out.name.empty();
}

// Reads one selector such as rect[fill="red"]:not([stroke]): an optional element name, then any
// number of attribute tests. Failure is passed up and refuses the whole style sheet.
std::optional<Rule::Compound> parseCompound(std::string_view text) {
  text = trim(text);
  Rule::Compound compound;
  std::size_t at = 0;
  while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) ||
                              text[at] == '*' || text[at] == '-' || text[at] == '_')) {
    ++at;
  }
  compound.element = std::string(text.substr(0, at));
  while (at < text.size()) {
    Rule::Compound::Attribute attribute;
    if (text[at] == '[') {
      ++at;
      if (!readAttribute(text, at, attribute)) return std::nullopt;
    } else if (text.substr(at, 6) == ":not([") {
      at += 6;
      if (!readAttribute(text, at, attribute) || at >= text.size() || text[at] != ')') {
        return std::nullopt;
      }
      ++at;
      attribute.negated = true;
    } else {
      return std::nullopt;  // combinators, classes, ids, other pseudo-classes
    }
    compound.attributes.push_back(std::move(attribute));
  }
  // An empty piece would otherwise match every element, so a stray comma in a selector list is
  // refused instead.
  if (compound.element.empty() && compound.attributes.empty()) return std::nullopt;
  return compound;
}

bool matches(const Rule::Compound& compound, const Element& element) {
  if (!compound.element.empty() && compound.element != "*" && compound.element != element.name) {
    return false;
  }
  for (const auto& attribute : compound.attributes) {
    auto found = element.attributes.find(attribute.name);
    bool present = found != element.attributes.end();
    if (present && attribute.value) present = found->second == *attribute.value;
    // A plain test fails when the attribute is absent, a negated one when it is present. For
    // :not([stroke]) on an element without stroke, present is false and negated true, so the test
    // passes. Attributes dropped while parsing count as absent.
    if (present == attribute.negated) return false;
  }
  return true;
}

// ---- the document's elements ----

const std::set<std::string>& knownElements() {
  // Elements outside this set refuse the document, so one added here also needs handling in
  // Renderer::draw or geometry, or it would be accepted and draw nothing.
  static const std::set<std::string> known{"svg",    "g",       "defs",  "clipPath", "rect",
                                           "circle", "ellipse", "line",  "polyline", "polygon",
                                           "path",   "text",    "title", "desc",     "metadata"};
  return known;
}

// Attributes whose meaning the renderer knows; others (xmlns and the like aside) refuse the
// document, rather than drawing it differently than it asks.
const std::set<std::string>& knownAttributes() {
  static const std::set<std::string> known{"id",
                                           "x",
                                           "y",
                                           "width",
                                           "height",
                                           "rx",
                                           "ry",
                                           "cx",
                                           "cy",
                                           "r",
                                           "x1",
                                           "y1",
                                           "x2",
                                           "y2",
                                           "points",
                                           "d",
                                           "transform",
                                           "fill",
                                           "fill-opacity",
                                           "fill-rule",
                                           "stroke",
                                           "stroke-width",
                                           "stroke-opacity",
                                           "stroke-linecap",
                                           "stroke-linejoin",
                                           "stroke-miterlimit",
                                           "opacity",
                                           "clip-path",
                                           "clip-rule",
                                           "clipPathUnits",
                                           "font-family",
                                           "font-weight",
                                           "font-size",
                                           "font-style",
                                           "text-anchor",
                                           "style",
                                           "viewBox",
                                           "preserveAspectRatio",
                                           "version",
                                           "baseProfile"};
  return known;
}

bool harmlessAttribute(const std::string& name) {
  // rfind with position 0 is a prefix test. Attributes that pass it are left out of the element,
  // so selectors cannot see them.
  return name.rfind("xmlns", 0) == 0 || name.rfind("xml:", 0) == 0 || name.rfind("data-", 0) == 0 ||
         name.rfind("sodipodi:", 0) == 0 || name.rfind("inkscape:", 0) == 0;
}

// Properties the document may set by attribute, style attribute or style sheet, with whether
// children inherit them.
const std::map<std::string, bool>& properties() {
  // The map has three uses: it filters attributes and style declarations in resolve(), decides
  // what a child inherits, and limits what a style sheet may set. A property needs an entry here
  // before a style sheet may name it.
  static const std::map<std::string, bool> known{
      {"fill", true},           {"fill-opacity", true},    {"fill-rule", true},
      {"stroke", true},         {"stroke-width", true},    {"stroke-opacity", true},
      {"stroke-linecap", true}, {"stroke-linejoin", true}, {"stroke-miterlimit", true},
      {"font-family", true},    {"font-weight", true},     {"font-size", true},
      {"font-style", true},     {"text-anchor", true},     {"clip-rule", true},
      {"opacity", false},       {"clip-path", false}};
  return known;
}

struct ParseState {
  // The chain of elements not yet closed, innermost last. The pointers do not own; the elements
  // belong to the root or to their parent's children and stay put on the heap while those lists
  // grow.
  std::vector<Element*> open;
  std::unique_ptr<Element> root;
  // Once set, the callbacks ignore the rest of the input, and Document::parse tests the flag when
  // the parser is done.
  bool refused = false;
};

void startElement(GMarkupParseContext*, const gchar* name, const gchar** names,
                  const gchar** values, gpointer data, GError**) {
  auto* state = static_cast<ParseState*>(data);
  if (state->refused) return;
  // Besides unknown names this enforces the shape of the tree: svg is the root and nothing else,
  // and a text element holds characters but no child elements.
  if (knownElements().count(name) == 0 || (state->open.empty() && std::strcmp(name, "svg") != 0) ||
      (!state->open.empty() && std::strcmp(name, "svg") == 0) ||
      (!state->open.empty() && state->open.back()->name == "text")) {
    state->refused = true;
    return;
  }
  auto element = std::make_unique<Element>();
  element->name = name;
  for (int i = 0; names[i] != nullptr; ++i) {
    const std::string attribute = names[i];
    if (harmlessAttribute(attribute)) continue;
    if (knownAttributes().count(attribute) == 0) {
      state->refused = true;
      return;
    }
    // Names and values are copied into strings because GLib's arrays last no longer than this
    // callback.
    element->attributes[attribute] = values[i];
  }
  // The plain pointer is taken before ownership moves into the tree, since the unique_ptr is empty
  // afterwards and the stack still needs the element.
  Element* raw = element.get();
  if (state->open.empty()) {
    state->root = std::move(element);
  } else {
    state->open.back()->children.push_back(std::move(element));
  }
  state->open.push_back(raw);
}

void endElement(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
  auto* state = static_cast<ParseState*>(data);
  // The GLib parser itself rejects a closing tag that does not match, so the innermost open
  // element is the one being closed.
  if (!state->refused && !state->open.empty()) state->open.pop_back();
}

void characters(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
  auto* state = static_cast<ParseState*>(data);
  if (state->refused || state->open.empty()) return;
  // GLib may deliver an element's text in several calls, and not null-terminated, hence the append
  // with a length. Text elsewhere, such as indentation or a title, is dropped.
  if (state->open.back()->name == "text") state->open.back()->text.append(text, length);
}

// The resolved properties of an element, from its parent's inherited ones, its presentation
// attributes, the style sheet and its style attribute, in rising precedence.
using Properties = std::map<std::string, std::string>;

// ---- path data ----

void arcTo(cairo_t* cr, double x1, double y1, double rx, double ry, double angle, bool large,
           bool sweep, double x2, double y2) {
  // The endpoint parameterisation turned into centre and angles (SVG 1.1, appendix F.6.5).
  if (x1 == x2 && y1 == y2) return;
  // Radii are used by size alone, and a zero radius turns the arc into a straight line, which also
  // keeps the divisions below from dividing by zero.
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) {
    cairo_line_to(cr, x2, y2);
    return;
  }
  const double phi = angle * G_PI / 180, c = std::cos(phi), s = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes. In that frame, with the chord's midpoint
  // as origin, the start is (xp, yp) and the end is (-xp, -yp).
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  const double xp = c * dx + s * dy, yp = -s * dx + c * dy;
  const double lambda = (xp * xp) / (rx * rx) + (yp * yp) / (ry * ry);
  // Above 1 the ellipse is too small to reach both ends, so it grows until it just does. From
  // (0,0) to (20,0) with radius 5, xp is -10 and lambda is 100/25 = 4, so the radii double to 10
  // and the centre is the midpoint.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp;
  const double den = rx * rx * yp * yp + ry * ry * xp * xp;
  // Rounding can leave the numerator slightly below zero when the radii just fit, so it is held at
  // zero before the root.
  double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Two ellipses of this size pass through both ends, with centres on opposite sides of the chord;
  // the two flags together pick the side.
  if (large == sweep) k = -k;
  const double cxp = k * rx * yp / ry, cyp = -k * ry * xp / rx;
  const double cx = c * cxp - s * cyp + (x1 + x2) / 2, cy = s * cxp + c * cyp + (y1 + y2) / 2;
  auto angleOf = [](double ux, double uy) { return std::atan2(uy, ux); };
  const double start = angleOf((xp - cxp) / rx, (yp - cyp) / ry);
  double delta = angleOf((-xp - cxp) / rx, (-yp - cyp) / ry) - start;
  // The difference of two angles can point the wrong way round, so a full turn is added or taken
  // off to suit the sweep. In the example above with sweep set, start is pi and delta comes out as
  // -pi, which becomes pi.
  if (sweep && delta < 0) delta += 2 * G_PI;
  if (!sweep && delta > 0) delta -= 2 * G_PI;
  // The arc is drawn as part of a unit circle under a changed matrix. cairo keeps the path apart
  // from the saved state, so the restore brings back the matrix and leaves the points.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, phi);
  cairo_scale(cr, rx, ry);
  if (sweep) {
    cairo_arc(cr, 0, 0, 1, start, start + delta);
  } else {
    cairo_arc_negative(cr, 0, 0, 1, start, start + delta);
  }
  cairo_restore(cr);
}

}  // namespace

// Adds to the context's current path without clearing it first. Empty data succeeds and adds
// nothing. After a failure the segments read so far are still in the path.
bool appendPath(cairo_t* cr, const std::string& data) {
  std::string_view d(data);
  std::size_t at = 0;
  char command = 0;
  double x = 0, y = 0, startX = 0, startY = 0;
  // The last control point, for the smooth curves.
  double controlX = 0, controlY = 0;
  char previous = 0;
  auto next = [&](double& value) { return readNumber(d, at, value); };
  while (true) {
    while (at < d.size() && (isSpace(d[at]) || d[at] == ','))
      ++at;
    if (at >= d.size()) break;
    if (std::isalpha(static_cast<unsigned char>(d[at]))) {
      // The letter stays in force until another comes, so "L 1 2 3 4" draws two lines. Data that
      // starts with a number has no command to apply and fails.
      command = d[at++];
    } else if (command == 0) {
      return false;
    }
    const bool relative = std::islower(static_cast<unsigned char>(command));
    // Relative coordinates are offsets from the current point, which x and y hold in absolute
    // terms. The origin is fixed once per round, so every point of one curve is measured from the
    // same place.
    const double ox = relative ? x : 0, oy = relative ? y : 0;
    switch (std::toupper(static_cast<unsigned char>(command))) {
      case 'M': {
        double px, py;
        if (!next(px) || !next(py)) return false;
        x = ox + px;
        y = oy + py;
        cairo_move_to(cr, x, y);
        // Z returns here, so the start is remembered for each subpath. "m 1 1 2 2" starts at (1,1)
        // and then draws a line to (3,3).
        startX = x;
        startY = y;
        // Pairs after the first are lines.
        command = relative ? 'l' : 'L';
        previous = 'M';
        continue;
      }
      case 'L':
      case 'H':
      case 'V': {
        // A line to a point, or along one axis.
        const char axis = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        double px = 0, py = 0;
        // H reads no y and V reads no x; the coordinate that is not read keeps its current value.
        if (axis != 'V' && !next(px)) return false;
        if (axis != 'H' && !next(py)) return false;
        if (axis != 'V') x = ox + px;
        if (axis != 'H') y = oy + py;
        cairo_line_to(cr, x, y);
        break;
      }
      case 'C':
      case 'S': {
        // A cubic curve; the smooth one's first control point mirrors the last curve's second.
        const bool smooth = std::toupper(static_cast<unsigned char>(command)) == 'S';
        double x1 = 0, y1 = 0, x2, y2, px, py;
        if (!smooth && (!next(x1) || !next(y1))) return false;
        if (!next(x2) || !next(y2) || !next(px) || !next(py)) return false;
        if (smooth) {
          // The mirror image is absolute, so the origin is taken off here because it is added
          // again below. At (10,0) with the last control point (8,4), the new one is (12,-4).
          // After any other kind of segment it is the current point itself.
          x1 = (previous == 'C' ? 2 * x - controlX : x) - ox;
          y1 = (previous == 'C' ? 2 * y - controlY : y) - oy;
        }
        cairo_curve_to(cr, ox + x1, oy + y1, ox + x2, oy + y2, ox + px, oy + py);
        controlX = ox + x2;
        controlY = oy + y2;
        x = ox + px;
        y = oy + py;
        // Recorded as 'C' for the smooth form too, so a run of S commands keeps mirroring. The
        // continue skips the general assignment after the switch.
        previous = 'C';
        continue;
      }
      case 'Q':
      case 'T': {
        double qx, qy, px, py;
        const bool smooth = std::toupper(static_cast<unsigned char>(command)) == 'T';
        if (smooth) {
          qx = previous == 'Q' ? 2 * x - controlX : x;
          // A mirrored point is stored as the new control point below, so a chain of T commands
          // reflects each one from the last.
          qy = previous == 'Q' ? 2 * y - controlY : y;
        } else {
          if (!next(qx) || !next(qy)) return false;
          qx += ox;
          qy += oy;
        }
        if (!next(px) || !next(py)) return false;
        // Both points are absolute before the conversion, which puts each cubic control point two
        // thirds of the way from an end to the quadratic one: for x values 0, 3 and 6 they are 2
        // and 4.
        px += ox;
        py += oy;
        // The quadratic curve as the cubic it equals.
        cairo_curve_to(cr, x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), px + 2.0 / 3 * (qx - px),
                       py + 2.0 / 3 * (qy - py), px, py);
        controlX = qx;
        controlY = qy;
        x = px;
        y = py;
        previous = 'Q';
        continue;
      }
      case 'A': {
        double rx, ry, angle, large, sweep, px, py;
        if (!next(rx) || !next(ry) || !next(angle) || !next(large) || !next(sweep) || !next(px) ||
            !next(py)) {
          return false;
        }
        // The arc needs the old current point as its start, so x and y move after the call. Radii
        // and angle are never offset, even in the relative form.
        arcTo(cr, x, y, rx, ry, angle, large != 0, sweep != 0, ox + px, oy + py);
        x = ox + px;
        y = oy + py;
        break;
      }
      case 'Z':
        cairo_close_path(cr);
        // A relative command after Z is measured from the start of the closed subpath, so the
        // current point has to go back there.
        x = startX;
        y = startY;
        previous = 'Z';
        // A number after Z has no command of its own.
        command = 0;
        continue;
      default:
        return false;
    }
    // After a line or an arc this holds a letter that neither smooth curve looks for, so a
    // following S or T starts from the current point.
    previous = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
  }
  return true;
}

std::optional<std::vector<Rule>> parseStyleSheet(const std::string& css) {
  std::vector<Rule> rules;
  std::string_view text(css);
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) {
      // Text after the last rule must be blank. An empty sheet gives an empty list of rules, which
      // is a success.
      if (!trim(text.substr(at)).empty()) return std::nullopt;
      break;
    }
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) return std::nullopt;
    Rule rule;
    std::string_view selectors = text.substr(at, open - at);
    std::size_t from = 0;
    // The bound is inclusive so that the empty piece after a trailing comma is still seen and
    // refused: for "a," the second round starts at 2, the size. Without such a comma the position
    // ends at size + 1.
    while (from <= selectors.size()) {
      std::size_t comma = selectors.find(',', from);
      if (comma == std::string_view::npos) comma = selectors.size();
      auto compound = parseCompound(selectors.substr(from, comma - from));
      if (!compound) return std::nullopt;
      rule.selectors.push_back(std::move(*compound));
      from = comma + 1;
    }
    parseDeclarations(text.substr(open + 1, close - open - 1), rule.declarations);
    for (const auto& [name, value] : rule.declarations) {
      // One unknown property refuses the whole sheet. This also means rule declarations can be
      // merged in resolve() without a further test.
      if (properties().count(name) == 0) return std::nullopt;
    }
    // Rules keep the order of the sheet, and resolve() depends on it: a later match overwrites an
    // earlier one, with no weighing of how specific a selector is.
    rules.push_back(std::move(rule));
    at = close + 1;
  }
  return rules;
}

namespace {

struct Renderer {
  // The rules and ids are borrowed from the document and the context from the caller, so a
  // Renderer must not outlive the call that makes it.
  const std::vector<Rule>& rules;
  const std::map<std::string, const Element*>& ids;
  cairo_t* cr;

  Properties resolve(const Element& element, const Properties& inherited) const {
    Properties own;
    for (const auto& [name, value] : inherited) {
      // Opacity and clip path stay behind because draw() applies them to a group as a whole. If a
      // child of a group at 0.5 inherited the value, it would end at 0.25. The at() cannot throw,
      // since the steps below admit known properties alone.
      if (properties().at(name)) own[name] = value;
    }
    for (const auto& [name, value] : element.attributes) {
      if (properties().count(name) != 0) own[name] = value;
    }
    for (const Rule& rule : rules) {
      const bool selected = std::any_of(rule.selectors.begin(), rule.selectors.end(),
                                        [&](const auto& c) { return matches(c, element); });
      if (!selected) continue;
      for (const auto& [name, value] : rule.declarations)
        own[name] = value;
    }
    auto style = element.attributes.find("style");
    if (style != element.attributes.end()) {
      // Parsed into a map of its own so that unknown names can be dropped. Put straight into the
      // result, they would make at() throw when a child inherits them.
      Properties inline_;
      parseDeclarations(style->second, inline_);
      for (const auto& [name, value] : inline_) {
        if (properties().count(name) != 0) own[name] = value;
      }
    }
    return own;
  }

  static std::optional<double> number(const Element& element, const char* name,
                                      double fallback = 0) {
    auto found = element.attributes.find(name);
    // An absent attribute gives the fallback, while an unreadable one gives nullopt, so callers
    // can tell the two apart.
    if (found == element.attributes.end()) return fallback;
    return length(found->second);
  }

  // The element's geometry as cairo's current path; false when it has none or is malformed.
  bool geometry(const Element& e) const {
    // Shapes are added to the path already there. clip() relies on this to gather several children
    // into one clip region.
    const std::string& n = e.name;
    if (n == "rect") {
      auto x = number(e, "x"), y = number(e, "y"), w = number(e, "width"), h = number(e, "height");
      // A missing width or height reads as 0, so such a rectangle is not drawn.
      if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return false;
      auto rxFound = e.attributes.count("rx") != 0, ryFound = e.attributes.count("ry") != 0;
      auto rx = number(e, "rx"), ry = number(e, "ry");
      if (!rx || !ry) return false;
      // A radius given for one axis serves for both. It is then limited to half the side, so a
      // radius of 4 on a width of 6 becomes 3; a negative one becomes 0 and gives square corners.
      double radiusX = rxFound ? *rx : (ryFound ? *ry : 0);
      double radiusY = ryFound ? *ry : radiusX;
      radiusX = std::clamp(radiusX, 0.0, *w / 2);
      radiusY = std::clamp(radiusY, 0.0, *h / 2);
      if (radiusX <= 0 || radiusY <= 0) {
        cairo_rectangle(cr, *x, *y, *w, *h);
        return true;
      }
      // Without a new subpath, the first arc would be joined by a line to the current point left
      // by an earlier shape.
      cairo_new_sub_path(cr);
      auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, radiusX, radiusY);
        cairo_arc(cr, 0, 0, 1, from, from + G_PI / 2);
        cairo_restore(cr);
      };
      // Clockwise from the top right, each corner a quarter turn further on. cairo_arc draws a
      // line from the current point to its start, which supplies the straight sides; the last side
      // comes from closing the path.
      corner(*x + *w - radiusX, *y + radiusY, -G_PI / 2);
      corner(*x + *w - radiusX, *y + *h - radiusY, 0);
      corner(*x + radiusX, *y + *h - radiusY, G_PI / 2);
      corner(*x + radiusX, *y + radiusY, G_PI);
      cairo_close_path(cr);
      return true;
    }
    if (n == "circle" || n == "ellipse") {
      auto cx = number(e, "cx"), cy = number(e, "cy");
      auto rx = n == "circle" ? number(e, "r") : number(e, "rx");
      auto ry = n == "circle" ? number(e, "r") : number(e, "ry");
      if (!cx || !cy || !rx || !ry || *rx <= 0 || *ry <= 0) return false;
      cairo_new_sub_path(cr);
      // The matrix change lasts just while the points are added, so a stroke later drawn round an
      // ellipse has an even width.
      cairo_save(cr);
      cairo_translate(cr, *cx, *cy);
      cairo_scale(cr, *rx, *ry);
      cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
      cairo_restore(cr);
      cairo_close_path(cr);
      return true;
    }
    if (n == "line") {
      auto x1 = number(e, "x1"), y1 = number(e, "y1"), x2 = number(e, "x2"), y2 = number(e, "y2");
      if (!x1 || !y1 || !x2 || !y2) return false;
      cairo_move_to(cr, *x1, *y1);
      cairo_line_to(cr, *x2, *y2);
      return true;
    }
    if (n == "polyline" || n == "polygon") {
      auto points = e.attributes.find("points");
      if (points == e.attributes.end()) return false;
      auto values = numbers(points->second);
      if (!values || values->size() < 2) return false;
      // Coordinates are taken in pairs, and a last one without a partner is left out. A single
      // pair gives a move with no line.
      for (std::size_t i = 0; i + 1 < values->size(); i += 2) {
        if (i == 0) {
          cairo_move_to(cr, (*values)[i], (*values)[i + 1]);
        } else {
          cairo_line_to(cr, (*values)[i], (*values)[i + 1]);
        }
      }
      if (n == "polygon") cairo_close_path(cr);
      return true;
    }
    if (n == "path") {
      auto d = e.attributes.find("d");
      return d != e.attributes.end() && appendPath(cr, d->second);
    }
    return false;
  }

  static double propertyNumber(const Properties& p, const char* name, double fallback) {
    auto found = p.find(name);
    if (found == p.end()) return fallback;
    return length(found->second).value_or(fallback);
  }

  static double propertyOpacity(const Properties& p, const char* name) {
    auto found = p.find(name);
    return found == p.end() ? 1.0 : opacity(found->second).value_or(1.0);
  }

  void setColour(const Paint& paint, double alpha) const {
    cairo_set_source_rgba(cr, paint.colour.r, paint.colour.g, paint.colour.b, alpha);
  }

  void fillAndStroke(const Properties& p) const {
    auto fillValue = p.find("fill");
    // An absent or unreadable fill is black, while an absent or unreadable stroke is none.
    const Paint fill = fillValue == p.end() ? Paint{} : paint(fillValue->second).value_or(Paint{});
    auto strokeValue = p.find("stroke");
    const Paint stroke = strokeValue == p.end()
                             ? Paint{true, {}}
                             : paint(strokeValue->second).value_or(Paint{true, {}});
    auto rule = p.find("fill-rule");
    cairo_set_fill_rule(cr, rule != p.end() && trim(rule->second) == "evenodd"
                                ? CAIRO_FILL_RULE_EVEN_ODD
                                : CAIRO_FILL_RULE_WINDING);
    if (!fill.none) {
      setColour(fill, propertyOpacity(p, "fill-opacity"));
      // The path is kept for the stroke, which comes second and so covers the inner half of its
      // width over the fill.
      cairo_fill_preserve(cr);
    }
    if (!stroke.none) {
      cairo_set_line_width(cr, propertyNumber(p, "stroke-width", 1));
      auto cap = p.find("stroke-linecap");
      const std::string capName = cap == p.end() ? "butt" : std::string(trim(cap->second));
      cairo_set_line_cap(cr, capName == "round"    ? CAIRO_LINE_CAP_ROUND
                             : capName == "square" ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_BUTT);
      auto join = p.find("stroke-linejoin");
      const std::string joinName = join == p.end() ? "miter" : std::string(trim(join->second));
      cairo_set_line_join(cr, joinName == "round"   ? CAIRO_LINE_JOIN_ROUND
                              : joinName == "bevel" ? CAIRO_LINE_JOIN_BEVEL
                                                    : CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr, propertyNumber(p, "stroke-miterlimit", 4));
      setColour(stroke, propertyOpacity(p, "stroke-opacity"));
      cairo_stroke_preserve(cr);
    }
    // Both paint calls keep the path, so it is dropped here; otherwise the next shape would be
    // painted together with this one.
    cairo_new_path(cr);
  }

  void text(const Element& e, const Properties& p) const {
    // Runs of white space become one blank, and none leads or trails.
    std::string content;
    bool blank = false;
    for (char c : e.text) {
      if (isSpace(c)) {
        // The blank is only noted here and written once another character follows, which drops
        // leading and trailing ones: "  a   b " becomes "a b".
        blank = !content.empty();
        continue;
      }
      if (blank) content += ' ';
      blank = false;
      content += c;
    }
    if (content.empty()) return;
    auto fillValue = p.find("fill");
    const Paint fill = fillValue == p.end() ? Paint{} : paint(fillValue->second).value_or(Paint{});
    if (fill.none) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Drawn at any scale into a picture of any size: glyphs are neither hinted nor rounded.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The layout was created before the options changed on its context, and has to be told so that
    // it measures the text anew.
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_new();
    auto family = p.find("font-family");
    std::string families = family == p.end() ? "sans-serif" : std::string(trim(family->second));
    // Pango takes a plain comma-separated family list, so CSS quotes are removed: "'A B', serif"
    // becomes "A B, serif".
    families.erase(std::remove(families.begin(), families.end(), '\''), families.end());
    families.erase(std::remove(families.begin(), families.end(), '"'), families.end());
    pango_font_description_set_family(font, families.c_str());
    auto weight = p.find("font-weight");
    if (weight != p.end()) {
      const std::string w = lower(trim(weight->second));
      // std::atoi gives 0 for words it cannot read, such as "bolder", and the weight then stays at
      // the font's default.
      int value = w == "bold" ? 700 : w == "normal" ? 400 : std::atoi(w.c_str());
      if (value > 0) pango_font_description_set_weight(font, static_cast<PangoWeight>(value));
    }
    auto style = p.find("font-style");
    if (style != p.end() && trim(style->second) == "italic") {
      pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    }
    // An absolute size is in user units rather than points, so a font-size of 12 does not depend
    // on the resolution set for fonts.
    pango_font_description_set_absolute_size(font,
                                             propertyNumber(p, "font-size", 12) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // The layout keeps its own copy of the description, so this one can be freed before the layout
    // is used.
    pango_font_description_free(font);
    pango_layout_set_text(layout, content.c_str(), -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double width = logical.width / static_cast<double>(PANGO_SCALE);
    const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
    double x = number(e, "x").value_or(0), y = number(e, "y").value_or(0);
    auto anchor = p.find("text-anchor");
    if (anchor != p.end()) {
      // With x = 100 and a width of 40, "middle" starts the text at 80 and "end" at 60.
      if (trim(anchor->second) == "middle") x -= width / 2;
      if (trim(anchor->second) == "end") x -= width;
    }
    // Pango places a layout by its top left corner, while y names the baseline. With y = 20 and a
    // baseline 11 below the top, the layout starts at 9.
    cairo_move_to(cr, x, y - baseline);
    setColour(fill, propertyOpacity(p, "fill-opacity"));
    // Filled as outlines: drawn as glyphs into a picture, the text made the image backend keep
    // a cache of glyph masks (a quarter of a megabyte) for the process.
    pango_cairo_layout_path(cr, layout);
    cairo_fill(cr);
    g_object_unref(layout);
  }

  // Clips to the clip path an element names; false when it names one that is not there.
  bool clip(const Properties& p) const {
    auto clipPath = p.find("clip-path");
    if (clipPath == p.end() || trim(clipPath->second) == "none") return true;
    std::string_view value = trim(clipPath->second);
    if (value.rfind("url(#", 0) != 0 || value.back() != ')') return false;
    // Cuts off the five characters of "url(#" and the closing bracket: "url(#a)" has seven
    // characters, which leaves one, "a".
    auto target = ids.find(std::string(value.substr(5, value.size() - 6)));
    if (target == ids.end() || target->second->name != "clipPath") return false;
    // Starts from an empty path so that nothing but the clip path's own shapes counts. If it has
    // no shapes, the region is empty and the element is fully hidden.
    cairo_new_path(cr);
    for (const auto& child : target->second->children) {
      // Each child's transform is undone before the next child, while the points it added stay in
      // the shared path.
      cairo_save(cr);
      auto t = child->attributes.find("transform");
      if (t != child->attributes.end()) {
        if (auto m = transform(t->second)) cairo_transform(cr, &*m);
      }
      const bool drawn = geometry(*child);
      cairo_restore(cr);
      if (!drawn) continue;
    }
    auto rule = p.find("clip-rule");
    cairo_set_fill_rule(cr, rule != p.end() && trim(rule->second) == "evenodd"
                                ? CAIRO_FILL_RULE_EVEN_ODD
                                : CAIRO_FILL_RULE_WINDING);
    // Narrows the clip already in force, such as that of an enclosing group, and uses up the path.
    // It lasts until draw() restores the context.
    cairo_clip(cr);
    return true;
  }

  void draw(const Element& e, const Properties& inherited) const {
    // These and their children are not drawn on their own; a clipPath takes effect when clip()
    // looks it up by id.
    if (e.name == "defs" || e.name == "clipPath" || e.name == "title" || e.name == "desc" ||
        e.name == "metadata") {
      return;
    }
    const Properties p = resolve(e, inherited);
    const double alpha = propertyOpacity(p, "opacity");
    // A fully transparent element is skipped along with its children, before any state is saved.
    if (alpha <= 0) return;
    cairo_save(cr);
    auto t = e.attributes.find("transform");
    if (t != e.attributes.end() && e.name != "svg") {
      if (auto m = transform(t->second)) cairo_transform(cr, &*m);
    }
    // The clip comes after the transform because its shapes are measured in the element's own
    // coordinates. It also comes before the group, so the restore at the end removes both.
    if (!clip(p)) {
      cairo_restore(cr);
      return;
    }
    // Drawing into a group first and fading the result once keeps overlaps even. Painting each
    // part at 0.5 would let a fill show through its own stroke.
    const bool group = alpha < 1;
    if (group) cairo_push_group(cr);
    if (e.name == "svg" || e.name == "g") {
      for (const auto& child : e.children)
        draw(*child, p);
    } else if (e.name == "text") {
      text(e, p);
    } else if (geometry(e)) {
      fillAndStroke(p);
    }
    if (group) {
      // The pop has to come before the restore, because pushing a group saves the context's state
      // once more.
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
  }
};

// Whether everything the element and its children ask for is understood.
bool understood(const Element& e, const std::map<std::string, const Element*>& ids) {
  static const std::set<std::string> lengths{"x",  "y", "width", "height", "rx", "ry", "cx",
                                             "cy", "r", "x1",    "y1",     "x2", "y2"};
  // Attributes alone are checked here. Colours and numbers from a style sheet or style attribute
  // are read when drawing, where an unreadable one falls back to its default.
  for (const auto& [name, value] : e.attributes) {
    // One length each (no percentages, no lists of glyph positions); the root's size is read
    // apart.
    if (lengths.count(name) != 0 && e.name != "svg" && !length(value)) return false;
    if (name == "transform" && !transform(value)) return false;
    if ((name == "fill" || name == "stroke") && !paint(value)) return false;
    if (name == "clip-path" && trim(value) != "none") {
      std::string_view v = trim(value);
      // The ids must be complete before this check starts, which lets a clip path be defined after
      // the element that uses it.
      if (v.rfind("url(#", 0) != 0 || v.back() != ')' ||
          ids.count(std::string(v.substr(5, v.size() - 6))) == 0) {
        return false;
      }
    }
    if (name == "clipPathUnits" && trim(value) != "userSpaceOnUse") return false;
    if (name == "preserveAspectRatio" && trim(value) != "xMidYMid meet" &&
        trim(value) != "xMidYMid") {
      return false;
    }
  }
  if (e.name == "text" && !e.children.empty()) return false;
  return std::all_of(e.children.begin(), e.children.end(),
                     [&](const auto& child) { return understood(*child, ids); });
}

void collectIds(const Element& e, std::map<std::string, const Element*>& ids) {
  auto id = e.attributes.find("id");
  // With a repeated id the last element in document order wins.
  if (id != e.attributes.end()) ids[id->second] = &e;
  for (const auto& child : e.children)
    collectIds(*child, ids);
}

}  // namespace

std::optional<Document> Document::parse(const std::string& text, const std::string& styleSheet) {
  // The style sheet is read first, so one that cannot be understood fails before the document is
  // touched.
  auto rules = parseStyleSheet(styleSheet);
  if (!rules) return std::nullopt;
  ParseState state;
  // The braces set the other callbacks to null, which makes GLib pass over comments and processing
  // instructions in silence.
  GMarkupParser parser{};
  parser.start_element = startElement;
  parser.end_element = endElement;
  parser.text = characters;
  GMarkupParseContext* context =
      g_markup_parse_context_new(&parser, static_cast<GMarkupParseFlags>(0), &state, nullptr);
  // A document type declaration or entities beyond XML's own are no document of ours.
  const bool parsed = g_markup_parse_context_parse(context, text.data(),
                                                   static_cast<gssize>(text.size()), nullptr) &&
                      g_markup_parse_context_end_parse(context, nullptr);
  // Freed before the result is examined, so each way out below leaves nothing behind.
  g_markup_parse_context_free(context);
  if (!parsed || state.refused || !state.root) return std::nullopt;
  Document document;
  document.root_ = std::move(state.root);
  document.rules_ = std::move(*rules);
  // The ids point at elements on the heap that the root owns, so they stay valid when the document
  // is moved out to the caller.
  collectIds(*document.root_, document.ids_);
  if (!understood(*document.root_, document.ids_)) return std::nullopt;
  const Element& svg = *document.root_;
  auto attribute = [&](const char* name) -> std::optional<std::string> {
    auto found = svg.attributes.find(name);
    if (found == svg.attributes.end()) return std::nullopt;
    return found->second;
  };
  std::optional<std::vector<double>> viewBox;
  if (auto box = attribute("viewBox")) {
    viewBox = numbers(*box);
    // Requiring a positive width and height here keeps render() from dividing by zero when it
    // works out the scale.
    if (!viewBox || viewBox->size() != 4 || (*viewBox)[2] <= 0 || (*viewBox)[3] <= 0) {
      return std::nullopt;
    }
  }
  std::optional<double> width, height;
  if (auto w = attribute("width")) width = length(*w);
  if (auto h = attribute("height")) height = length(*h);
  // A size that is given but unreadable, such as "100%", refuses the document; the view box stands
  // in just for one that is absent.
  if ((attribute("width") && !width) || (attribute("height") && !height)) return std::nullopt;
  if (!width) width = viewBox ? (*viewBox)[2] : std::optional<double>{};
  if (!height) height = viewBox ? (*viewBox)[3] : std::optional<double>{};
  // Without a view box both sizes must be given. From here on all sizes are positive, which
  // render() depends on.
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  document.width_ = *width;
  document.height_ = *height;
  if (viewBox) {
    std::copy(viewBox->begin(), viewBox->end(), document.viewBox_);
  } else {
    // With no view box the drawing uses the document's own size, so the scale in render() comes
    // out as 1.
    document.viewBox_[2] = *width;
    document.viewBox_[3] = *height;
  }
  return document;
}

void Document::render(cairo_t* cr) const {
  // A document that did not come from parse() has no root and draws nothing.
  if (!root_) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width_, height_);
  cairo_clip(cr);
  // The view box fitted into the viewport, centred, its aspect kept.
  const double scale = std::min(width_ / viewBox_[2], height_ / viewBox_[3]);
  // With a size of 200 by 100 and a view box of 50 by 50 the scale is the smaller of 4 and 2, so
  // the picture is 100 wide and starts 50 from the left.
  cairo_translate(cr, (width_ - viewBox_[2] * scale) / 2, (height_ - viewBox_[3] * scale) / 2);
  cairo_scale(cr, scale, scale);
  // Being the last call, this applies first to a point, so the view box's corner moves to the
  // origin before scaling and centring.
  cairo_translate(cr, -viewBox_[0], -viewBox_[1]);
  // The root inherits from an empty set, so a property set nowhere takes the default of the code
  // that reads it.
  Renderer{rules_, ids_, cr}.draw(*root_, {});
  cairo_restore(cr);
}

}  // namespace mensalo::ui::svg
