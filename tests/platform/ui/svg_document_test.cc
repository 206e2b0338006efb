/*
 * Draws the same SVG text with svg::Document and with librsvg and measures how far the two
 * pictures differ. expectAlike is the path for this: parse, render both at one size, compare,
 * check against two thresholds. It is run over the shipped files, a recoloured logo and a set of
 * small drawings. The other tests check that the parser refuses what it cannot draw, and that
 * SvgPicture still draws such a file by other means. Functions that return a surface leave it to
 * the caller to destroy.
 */
#include "svg_document.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mensalo/ui/asset_path.h"
#include "mensalo/ui/fonts.h"
#include "mensalo/ui/svg_image.h"
#include "tests/support/widget_tester.h"

namespace mensalo::ui {
namespace {

using test::WidgetTester;

std::string readText(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

cairo_surface_t* blank(int width, int height) {
  // A new ARGB32 surface is fully transparent, so what is not drawn compares equal in both
  // pictures.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  return surface;
}

// The general renderer's picture of a document at width x height (its aspect kept, centred).
cairo_surface_t* byGeneralRenderer(const std::string& text, const std::string& css, int width,
                                   int height) {
  cairo_surface_t* surface = blank(width, height);
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
  EXPECT_NE(handle, nullptr);
  // Returns the blank surface after the reported failure, so that the caller can compare and
  // destroy it as usual.
  if (handle == nullptr) return surface;
  if (!css.empty()) {
    EXPECT_TRUE(rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(css.data()),
                                           css.size(), nullptr));
  }
  // Sets how librsvg turns physical units into pixels: 96 to the inch, as in CSS.
  rsvg_handle_set_dpi(handle, 96);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  cairo_destroy(cr);
  g_object_unref(handle);
  cairo_surface_flush(surface);
  return surface;
}

cairo_surface_t* byOwnRenderer(const svg::Document& document, int width, int height) {
  cairo_surface_t* surface = blank(width, height);
  cairo_t* cr = cairo_create(surface);
  // The smaller ratio keeps the whole document visible, and the rest is split evenly. A document
  // of 20 x 10 on 40 x 40 is scaled by 2 and moved down by (40 - 20) / 2 = 10.
  const double scale = std::min(width / document.width(), height / document.height());
  // Moved before it is scaled, so that the offset counts in pixels of the surface and not in units
  // of the document.
  cairo_translate(cr, (width - document.width() * scale) / 2,
                  (height - document.height() * scale) / 2);
  cairo_scale(cr, scale, scale);
  document.render(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// How far two pictures differ, where each pixel of one is compared with the closest of the other
// within one pixel around (text is placed a fraction of a pixel apart by the two renderers): the
// mean difference of the four channels, 0 to 255, and the share of pixels that differ by more than
// a quarter of the range in some channel (a shape missing, misplaced or in another colour).
struct Difference {
  double mean = 0;
  // A share from 0 to 1: 0.01 is one pixel in a hundred.
  double farOff = 0;
};

// The size is read from the first surface and used for both, so they must be equally large. Both
// must also be flushed, as their bytes are read directly.
Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
  const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  // The stride is in bytes and may exceed the width times 4, so rows are stepped by it.
  auto at = [](cairo_surface_t* s, int x, int y) {
    return cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
  };
  double sum = 0;
  int far = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The largest possible sum is 4 x 255 = 1020, so the start value is always replaced: the
      // pixel at the same place is never skipped.
      int best = 1 << 30, bestMost = 255;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int bx = x + dx, by = y + dy;
          // At the border fewer neighbours remain, four in a corner.
          if (bx < 0 || by < 0 || bx >= width || by >= height) continue;
          int total = 0, most = 0;
          for (int c = 0; c < 4; ++c) {
            const int d = std::abs(at(a, x, y)[c] - at(b, bx, by)[c]);
            total += d;
            most = std::max(most, d);
          }
          // The closest pixel is the one with the smallest sum, and its own largest channel
          // difference is kept with it. A neighbour off by 100 in one channel beats one off by 30
          // in all four, 100 against 120, and then counts as far off because 100 is above 64.
          if (total < best) {
            best = total;
            bestMost = most;
          }
        }
      }
      sum += best;
      if (bestMost > 64) ++far;
    }
  }
  return {sum / (width * height * 4.0), static_cast<double>(far) / (width * height)};
}

void expectAlike(const std::string& what, const std::string& text, const std::string& css,
                 int width, int height) {
  auto document = svg::Document::parse(text, css);
  // Leaves only this function, so a caller that goes through many pictures carries on with the
  // next.
  ASSERT_TRUE(document) << what << " is refused by the program's renderer";
  cairo_surface_t* own = byOwnRenderer(*document, width, height);
  cairo_surface_t* general = byGeneralRenderer(text, css, width, height);
  const Difference d = compare(own, general);
  // Text is shaped and antialiased a little differently; shapes are the same.
  EXPECT_LT(d.mean, 1.5) << what << " at " << width << "x" << height;
  EXPECT_LT(d.farOff, 0.01) << what << " at " << width << "x" << height;
  cairo_surface_destroy(own);
  cairo_surface_destroy(general);
}

class SvgDocuments : public ::testing::Test {
 protected:
  // The fonts are registered before anything is drawn, so that lettering can be set in the
  // program's own fonts.
  void SetUp() override {
    WidgetTester::initGtk();
    registerAppFonts();
  }
};

// Every SVG file the program ships is drawn by its own renderer as the general renderer draws it,
// at its own size and larger.
TEST_F(SvgDocuments, EveryShippedPictureIsDrawnAsTheGeneralRendererDrawsIt) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assetPath("images"))) {
    if (entry.path().extension() != ".svg") continue;
    ++files;
    const std::string text = readText(entry.path().string());
    auto document = svg::Document::parse(text, "");
    ASSERT_TRUE(document) << entry.path();
    // Rounded up, so that a document 23.5 wide gets 24 pixels and none of it is cut off.
    const int w = static_cast<int>(std::ceil(document->width()));
    const int h = static_cast<int>(std::ceil(document->height()));
    expectAlike(entry.path().filename().string(), text, "", w, h);
    // Three times as large, small errors in curves and positions cover more pixels than at the
    // document's own size.
    expectAlike(entry.path().filename().string(), text, "", w * 3, h * 3);
  }
  // Without this the test would pass with an empty directory, as the loop would check nothing.
  EXPECT_GT(files, 10);
}

// A recolouring of the form the dark vik logo's uses: attribute selectors with :not(), two
// spellings of a colour, a type selector.
TEST_F(SvgDocuments, RecolouringMatchesTheGeneralRenderer) {
  const std::string text = readText(assetPath("images/vik/logo.svg"));
  // By the rules of CSS the long attribute selectors outweigh path[stroke], although that comes
  // later. A path that matches both is filled white and takes only its stroke colour from the last
  // rule.
  const std::string css =
      "[fill=\"#3B3B43\"]:not([fill-opacity]):not([opacity]) {fill: #FFFFFF;}\n"
      "[fill=\"#3b3b43\"]:not([fill-opacity]):not([opacity]) {fill: #FFFFFF;}\n"
      "circle, path[stroke] { fill: #102030; stroke: #405060; }\n";
  expectAlike("vik logo recoloured", text, css, 360, 96);
  auto plain = svg::Document::parse(text, "");
  auto mapped = svg::Document::parse(text, css);
  ASSERT_TRUE(plain && mapped);
  cairo_surface_t* a = byOwnRenderer(*plain, 360, 96);
  cairo_surface_t* b = byOwnRenderer(*mapped, 360, 96);
  // Two renderers that both ignored the stylesheet would also agree, so this makes sure that it
  // changed more than one pixel in a hundred.
  EXPECT_GT(compare(a, b).farOff, 0.01) << "the lettering changed colour";
  cairo_surface_destroy(a);
  cairo_surface_destroy(b);
}

struct Drawing {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Elements placed inside an svg element whose coordinates run from 0 to 50 and from 0 to 40.
  const char* body;
};

// Built on SvgDocuments, so each drawing gets the same GTK and font setup.
class SvgShapes : public SvgDocuments, public ::testing::WithParamInterface<Drawing> {};

// What the shipped pictures may come to use: each drawn by both renderers.
TEST_P(SvgShapes, AreDrawnAsTheGeneralRendererDrawsThem) {
  const std::string text = std::string(
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
                               "height=\"80\" viewBox=\"0 0 50 40\">") +
                           GetParam().body + "</svg>";
  // 200 x 160 has the proportions of the 50 x 40 view box: one unit is four pixels, and no margin
  // is left.
  expectAlike(GetParam().name, text, "", 200, 160);
}

// The paths are written in the tersest forms the grammar allows. In M1.5.5L20-.5e1 a second point
// or a minus sign starts a new number, which gives 1.5, 0.5, 20 and -5. In m5 5 10 0 the second
// pair has no letter and is a relative line.
INSTANTIATE_TEST_SUITE_P(
    Elements, SvgShapes,
    ::testing::Values(
        Drawing{"RelativeAndImplicitCommands",
                "<path d='m5 5 10 0 0 10-10 0z M30,5 h10v10h-10Z' fill='#c03'/>"},
        Drawing{"Curves",
                "<path d='M5 35 C 5 5, 25 5, 25 35 S 45 5, 45 35' fill='none' "
                "stroke='#036' stroke-width='2'/>"},
        Drawing{"QuadraticCurves",
                "<path d='M5 20 Q 15 0 25 20 T 45 20' fill='none' stroke='#360' stroke-width='1.5' "
                "stroke-linecap='round'/>"},
        Drawing{"Arcs", "<path d='M10 30 a 10 6 30 1 1 20 0 A 5 5 0 0 0 40 30 z' fill='#f80'/>"},
        Drawing{
            "NumbersWithoutSeparators",
            "<path d='M1.5.5L20-.5e1 30 10.25e0 2 35z' fill='#08f' transform='translate(5 10)'/>"},
        Drawing{"RoundedRectangleAndEllipse",
                "<rect x='2' y='2' width='30' height='20' rx='6' fill='#0a0' stroke='#000' "
                "stroke-width='1'/><ellipse cx='38' cy='28' rx='10' ry='6' fill='#a0a'/>"},
        Drawing{"LinesAndPolygons",
                "<line x1='0' y1='0' x2='50' y2='40' stroke='red' stroke-width='3'/>"
                "<polyline points='5,35 15,25 25,35 35,25' fill='none' stroke='blue'/>"
                "<polygon points='40,5 48,15 32,15' fill='rgb(10%, 60%, 30%)'/>"},
        Drawing{"GroupsWithOpacityAndTransforms",
                "<g opacity='0.5' transform='rotate(15 25 20)'><rect x='10' y='10' width='30' "
                "height='20' fill='#00f'/><circle cx='25' cy='20' r='8' fill='#ff0'/></g>"},
        Drawing{"ClipPathsAndFillRules",
                "<defs><clipPath id='c'><circle cx='25' cy='20' r='15'/></clipPath></defs>"
                "<g clip-path='url(#c)'><rect width='50' height='40' fill='#4a4'/>"
                "<path d='M0 0h50v40H0z M10 10h30v20H10z' fill='#222' fill-rule='evenodd'/></g>"},
        Drawing{"InheritedAndStyledProperties",
                "<g fill='#e33' stroke='#111' stroke-width='2' style='stroke-linejoin:round'>"
                "<rect x='5' y='5' width='15' height='15'/><rect x='28' y='5' width='15' "
                "height='15' style='fill:#3e3;stroke-opacity:0.5'/></g>"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the program's renderer does not draw is refused, not drawn differently: its files go to
// the picture loaders' renderer.
TEST(SvgDocument, RefusesWhatItDoesNotDraw) {
  // The reasons differ in kind: elements and attributes it does not draw, percentages and
  // centimetres as lengths, a list of text positions, references to something absent, entities,
  // and text that is no SVG at all. None of these may be drawn with the odd part left out, since a
  // wrong picture would go unnoticed.
  const char* refused[] = {
      "<svg width='10' height='10'><linearGradient id='g'/><rect width='10' height='10' "
      "fill='url(#g)'/></svg>",
      "<svg width='10' height='10'><image href='a.png' width='10' height='10'/></svg>",
      "<svg width='10' height='10'><rect width='50%' height='10'/></svg>",
      "<svg width='10' height='10'><text x='1 2 3' y='5'>abc</text></svg>",
      "<svg width='10' height='10'><rect width='10' height='10' filter='url(#f)'/></svg>",
      "<svg width='10' height='10'><use xlink:href='#a'/></svg>",
      "<svg width='10' height='10'><g clip-path='url(#missing)'/></svg>",
      "<svg width='10' height='10'><rect width='10' height='10' transform='wobble(3)'/></svg>",
      "<svg width='10cm' height='10cm'/>",
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'x'>]><svg width='10' height='10'>"
      "<text>&a;</text></svg>",
      "<html/>",
      "not markup",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(svg::Document::parse(text, "")) << text;
  }
  // A child selector, a class selector, an unsupported property and a block left open. The
  // document they are applied to has no shapes, so a sheet is refused for what it says, even if
  // its rules match nothing.
  const char* sheets[] = {"rect > circle { fill: red; }", ".lettering { fill: red; }",
                          "rect { filter: blur(2px); }", "rect { fill: red; "};
  for (const char* css : sheets) {
    EXPECT_FALSE(svg::Document::parse("<svg width='10' height='10'/>", css)) << css;
  }
}

TEST(SvgDocument, MalformedPathDataStopsAtItsFault) {
  // The surface is needed only to have a context that takes the path; nothing is painted, and the
  // return value alone is checked.
  cairo_surface_t* surface = blank(10, 10);
  cairo_t* cr = cairo_create(surface);
  EXPECT_TRUE(svg::appendPath(cr, "M1 1 L 5 5 z"));
  // The faults in turn: no move at the start, a line without its y, an unknown letter, and an arc
  // with four of its seven numbers.
  EXPECT_FALSE(svg::appendPath(cr, "1 1 L 5 5"));
  EXPECT_FALSE(svg::appendPath(cr, "M1 1 L 5"));
  EXPECT_FALSE(svg::appendPath(cr, "M1 1 X 5 5"));
  EXPECT_FALSE(svg::appendPath(cr, "M1 1 A 5 5 0 1"));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// A file beyond the program's renderer is still drawn, by the picture loaders' renderer, at the
// size asked for.
TEST(SvgPicture, AFileBeyondTheOwnRendererIsDrawnByThePictureLoaders) {
  // This test has no fixture, so it sets up GTK itself.
  WidgetTester::initGtk();
  std::filesystem::path file = std::filesystem::temp_directory_path() / "mensalo_gradient.svg";
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is loaded. Both stops have the same blue: the gradient takes the file out of the own
  // renderer's reach, while the colour is the same everywhere and can be compared exactly.
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><defs>"
                         "<linearGradient id='g'><stop offset='0' stop-color='#00f'/>"
                         "<stop offset='1' stop-color='#00f'/></linearGradient></defs>"
                         "<rect width='20' height='10' fill='url(#g)'/></svg>";
  SvgPicture picture;
  ASSERT_TRUE(picture.load(file.string()));
  EXPECT_FALSE(picture.drawnByOwnRenderer());
  EXPECT_EQ(picture.intrinsicWidth(), 20);
  cairo_surface_t* surface = blank(40, 20);
  cairo_t* cr = cairo_create(surface);
  // Twice the document's 20 x 10 on both axes, so it fills the surface without distortion.
  picture.render(cr, 40, 20, BoxFit::fill, Alignment::center());
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Row 10, and pixel 20 in it, is the middle of the 40 x 20 surface, away from edges that could
  // be blended.
  const auto* pixel = reinterpret_cast<const std::uint32_t*>(
      cairo_image_surface_get_data(surface) + 10 * cairo_image_surface_get_stride(surface));
  EXPECT_EQ(pixel[20], 0xFF0000FFu);
  cairo_surface_destroy(surface);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace mensalo::ui
