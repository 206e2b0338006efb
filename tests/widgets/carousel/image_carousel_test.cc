/*
 * Drives a carousel in a real window on a virtual clock, so that turns, snaps and growing dots can
 * be checked at exact times. The fixture builds the widget with recording callbacks, shows it and
 * settles it; a test then acts on it, advances the clock in frames of 16 ms and compares the page
 * position, the bounds or the recorded calls. Positions on screen are measured after settling,
 * because a finished turn still has to be laid out. A few cases need no carousel on screen and
 * check the page arithmetic, the decoding of pictures or the painting of a cover image directly.
 */
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "mensalo/async/virtual_clock.h"
#include "src/models/news.h"
#include "src/widgets/cover_image.h"
#include "src/widgets/image_carousel.h"
#include "src/widgets/widget_theme.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using ::testing::ElementsAre;

// 8 x 6 pictures in red, green and blue.
const char* const kPictures[] = {
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAEUlEQVR4nGM4oaGBFTEMpAQAgPc0gUXKIv0AAAAASUVORK"
    "5CYII=",
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAEUlEQVR4nGPQWGCDFTEMpAQARegwwTMCXCgAAAAASUVORK"
    "5CYII=",
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAEUlEQVR4nGPQCDiBFTEMpAQAd5U8AWlJuP8AAAAASUVORK"
    "5CYII=",
};

// Tests set these with designated initializers, which have to follow the order of declaration. The
// defaults give one page of 400 in view and a turn every 2000 ms.
struct Options {
  int entries = 3;
  int width = 400;
  bool showArrows = true;
  bool loading = false;
  std::int64_t intervalMs = 2000;
};

// The clock is declared first and the window after the animations, so destruction runs the other
// way: the window goes while the clock still exists. The window owns the managed carousel, and the
// pointer is only for access. The callbacks capture this, so a fixture has to stay where it was
// built.
struct Carousel : test::ComponentTestInit {
  VirtualClock clock;
  test::AnimationsOnClock animations;
  Gtk::Window window;
  ImageCarousel* carousel = nullptr;
  std::vector<int> taps;
  std::vector<int> reported;
  std::vector<bool> emptyBuilds;

  explicit Carousel(Options o = {}) {
    ImageCarouselParams p;
    p.entries = entries(o.entries);
    p.imageHeight = 150;
    p.intervalMs = o.intervalMs;
    p.loading = o.loading;
    p.showArrows = o.showArrows;
    p.background = WidgetTheme::current().colorScheme.primary;
    p.itemBuilder = [](const ImageCarouselEntry& entry, Gtk::Widget* image) {
      auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      page->property_margin() = 6;
      page->pack_start(*image, true, true);
      // The pointer form of any_cast gives null instead of throwing when an entry carries no News,
      // and the title is then empty.
      const News* news = std::any_cast<News>(&entry.news);
      auto* title = Gtk::make_managed<Gtk::Label>(news ? news->title.value_or("") : "");
      title->set_name("news_title");
      page->pack_start(*title, false, false);
      return page;
    };
    // Each build is recorded with its flag, so that a test can tell how often the empty page was
    // built and in which state.
    p.emptyBuilder = [this](Gtk::Widget* image, bool loading) {
      emptyBuilds.push_back(loading);
      auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      page->pack_start(*image, true, true);
      page->pack_start(*Gtk::make_managed<Gtk::Label>(loading ? "Loading" : "No news"), false,
                       false);
      return page;
    };
    p.onPageChanged = [this](int index) { reported.push_back(index); };
    carousel = Gtk::make_managed<ImageCarousel>(std::move(p));
    carousel->set_size_request(-1, 200);
    window.add(*carousel);
    window.show_all();
    WidgetTester::resize(window.gobj(), o.width, 200);
    settle();
  }

  // Pictures repeat after three, so entry 3 has the picture of entry 0. The prefix changes only
  // the titles: two lists of the same count with different prefixes have equal pictures. Each tap
  // records the position of its entry, captured by value.
  std::vector<ImageCarouselEntry> entries(int count, const std::string& prefix = "News ") {
    std::vector<ImageCarouselEntry> list;
    for (int i = 0; i < count; ++i) {
      ImageCarouselEntry e;
      e.image = kPictures[i % 3];
      e.tap = [this, i]() { taps.push_back(i); };
      News news;
      news.title = prefix + std::to_string(i);
      e.news = news;
      list.push_back(std::move(e));
    }
    return list;
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* widget() { return GTK_WIDGET(carousel->gobj()); }
  // Pages and dots are looked up anew on each call, since new entries can replace the widgets.
  // Tests index the result by entry.
  std::vector<GtkWidget*> pages() {
    return WidgetTester::findAllByName(root(), "image_carousel_page");
  }
  std::vector<GtkWidget*> dots() {
    return WidgetTester::findAllByName(root(), "image_carousel_dot");
  }
  // A widget that does not exist and one that is hidden both count as not shown.
  bool shown(const char* name) {
    GtkWidget* w = WidgetTester::findByName(root(), name);
    return w != nullptr && WidgetTester::isShown(w);
  }
  void settle() { test::settleWith(clock, widget()); }
  // Time moves in frames of 16 ms, which is why tests wait 352 ms, 22 frames, for a turn of 350
  // ms: that is the first frame past its end.
  void advance(std::int64_t ms) { WidgetTester::pump(clock, ms, 16); }
};

// The width sets the number and the count of entries caps it: 1920 has room for six, but four
// entries give 4. Without entries, or at width 0, the result is still 1, so it can be used as a
// divisor.
TEST(ImageCarousel, EntriesPerPageFollowTheWidth) {
  struct Case {
    double width;
    int entries, perPage;
  } cases[] = {{799, 5, 1},  {800, 5, 3}, {1920, 10, 6}, {1920, 4, 4}, {1000, 5, 3},
               {1280, 5, 4}, {800, 2, 2}, {800, 0, 1},   {1920, 1, 1}, {0, 3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ImageCarousel::entriesPerPage(c.width, c.entries), c.perPage)
        << c.width << " wide with " << c.entries;
  }
}

TEST(ImageCarousel, PagesTakeTheirShareOfTheWidthTheFirstInTheMiddle) {
  struct Case {
    int width, entries, perPage;
  } cases[] = {{799, 5, 1}, {800, 5, 3}, {1920, 10, 6}, {1920, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " wide with " + std::to_string(c.entries));
    Carousel carousel({.entries = c.entries, .width = c.width});
    EXPECT_DOUBLE_EQ(carousel.carousel->viewportFraction(), 1.0 / c.perPage);
    auto pages = carousel.pages();
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(c.entries));
    // With 1920 wide and ten entries, six share the width: each page is 320 wide and the first
    // starts at (1920 - 320) / 2 = 800.
    const double pageWidth = static_cast<double>(c.width) / c.perPage;
    auto first = test::boundsIn(pages[0], carousel.widget());
    EXPECT_NEAR(first.width, pageWidth, 1);
    // The first page, current at the start, stands in the middle with room before it.
    EXPECT_NEAR(first.x, (c.width - pageWidth) / 2, 1);
    auto second = test::boundsIn(pages[1], carousel.widget());
    EXPECT_NEAR(second.x - first.x, pageWidth, 1);
    // Pictures are decoded for the page and not for the whole carousel: 800 wide with three pages
    // gives 266.67, rounded to 267.
    EXPECT_EQ(carousel.carousel->decodeWidth(), static_cast<int>(std::lround(pageWidth)));
    EXPECT_EQ(carousel.carousel->decodeHeight(), 150);
  }
}

TEST(ImageCarousel, OnWideLayoutsEveryTurnCentresTheCurrentPageTheEndsToo) {
  // 1000 wide with 5 entries: three side by side.
  Carousel c({.entries = 5, .width = 1000});
  const double pageWidth = 1000.0 / 3;
  auto leftOf = [&](int page) { return test::boundsIn(c.pages()[page], c.widget()).x; };
  double before = leftOf(0);
  // The order covers single steps forward, both ends, one step back and a jump over three pages.
  // No index follows itself, so each round has to move the pages.
  for (int index : {1, 2, 3, 4, 3, 0}) {
    SCOPED_TRACE(index);
    c.carousel->goToIndex(index);
    c.advance(400);
    ASSERT_EQ(c.carousel->currentIndex(), index);
    c.settle();
    EXPECT_NEAR(leftOf(index), (1000 - pageWidth) / 2, 1);
    // Each turn moves the pages, not only the dots.
    EXPECT_NE(leftOf(0), before);
    before = leftOf(0);
  }
}

TEST(ImageCarousel, TheDotsStandOverThePagesSixAboveTheBottom) {
  // 500 wide shows one page and 1000 shows three, so the row is checked over both layouts.
  for (int width : {500, 1000}) {
    SCOPED_TRACE(width);
    Carousel c({.entries = 5, .width = width});
    // Measured in itself, the carousel gives its own size, against which pages and dots are
    // compared.
    auto carousel = test::boundsIn(c.widget(), c.widget());
    // The pages take the whole height: no strip is kept free below them.
    for (GtkWidget* page : c.pages())
      EXPECT_EQ(test::boundsIn(page, c.widget()).height, carousel.height);
    GtkWidget* row = WidgetTester::findByName(c.root(), "image_carousel_dots");
    ASSERT_NE(row, nullptr);
    auto r = test::boundsIn(row, c.widget());
    EXPECT_EQ(r.y + r.height, carousel.height - 6);
    EXPECT_NEAR(r.x + r.width / 2.0, carousel.width / 2.0, 1);
    test::writeCheckedPng(c.root(), "image_carousel_dots_" + std::to_string(width));
  }
}

// New entries bring new dots; the old ones are freed, not only taken out of their row.
TEST(ImageCarousel, DotsOfAnEarlierListAreFreed) {
  Carousel c({.entries = 3});
  std::vector<GtkWidget*> old = c.dots();
  ASSERT_EQ(old.size(), 3u);
  int freed = 0;
  for (GtkWidget* dot : old) {
    // The destroy signal comes when a widget is disposed of; taking it out of its container while
    // something still holds a reference does not raise it. The plus turns the lambda into a plain
    // function pointer, as the cast needs.
    g_signal_connect(dot, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer n) { ++*static_cast<int*>(n); }), &freed);
  }
  c.carousel->setEntries(c.entries(4, "Other "));
  c.settle();
  EXPECT_EQ(c.dots().size(), 4u);
  EXPECT_EQ(freed, 3);
}

// The interval counts from the start of one turn to the start of the next: turns begin at 2000,
// 4000 and 6000 and each ends 500 ms later. The checks at 2512, 4512 and 6512 therefore come just
// after an end.
TEST(ImageCarousel, TurnsByItselfEveryIntervalAndFromTheLastPageBackToTheFirst) {
  Carousel c;
  c.advance(1990);
  EXPECT_EQ(c.carousel->page(), 0);
  // Frames of 16 ms from the turn's start at 2000, on the ease-in-out curve over 500 ms.
  c.advance(10 + 256);
  // The clock stands at 2256, 256 ms into the turn, which is 0.512 of its time.
  EXPECT_NEAR(c.carousel->page(), ui::transform(ui::Curve::easeInOut, 256.0 / 500.0), 1e-6);
  c.advance(256);
  EXPECT_EQ(c.carousel->page(), 1);
  EXPECT_EQ(c.carousel->currentIndex(), 1);
  EXPECT_THAT(c.reported, ElementsAre(1));

  c.advance(2000);
  EXPECT_EQ(c.carousel->currentIndex(), 2);
  c.advance(2000);
  EXPECT_EQ(c.carousel->page(), 0);
  EXPECT_EQ(c.carousel->currentIndex(), 0);
  EXPECT_EQ(c.reported.back(), 0);
  // The carousel's own turns do not count as an interaction, so it goes on turning.
  EXPECT_TRUE(c.carousel->autoRotate());
}

TEST(ImageCarousel, NewTextsOverTheSamePicturesKeepTheTurnNewPicturesRestartIt) {
  Carousel c;
  // The turn is due at 2000 and lasts 500 ms.
  c.advance(1500);
  c.carousel->setEntries(c.entries(3, "Fresh "));
  // This leads to 2600, past the end of the turn at 2500. Had the fresh titles restarted the
  // interval at 1500, the turn would not start before 3500.
  c.advance(1100);
  EXPECT_EQ(c.carousel->currentIndex(), 1) << "fresh texts restarted the turn";

  // The next turn is due at 4000; new pictures at 3600 move it to 5600.
  auto swapped = c.entries(3);
  // The same three pictures remain, only in another order, so pictures have to be compared
  // position by position.
  std::swap(swapped[0].image, swapped[2].image);
  c.advance(1000);
  c.carousel->setEntries(std::move(swapped));
  // Now at 5100, the turn once due at 4000 would long be over, so index 1 shows that it was
  // dropped. The next step leads to 6200, past the end of the one that begins at 5600.
  c.advance(1500);
  EXPECT_EQ(c.carousel->currentIndex(), 1) << "new pictures must restart the turn";
  c.advance(1100);
  EXPECT_EQ(c.carousel->currentIndex(), 2);
}

// With no entries one page still stands there, the empty one, and a tap on it records nothing.
// With one entry the same tap records one.
TEST(ImageCarousel, OneEntryOrNoneHasNoDotsNoArrowsAndNoTurn) {
  for (int entries : {0, 1}) {
    SCOPED_TRACE(entries);
    Carousel c({.entries = entries, .loading = true});
    EXPECT_FALSE(c.shown("image_carousel_dots"));
    EXPECT_FALSE(c.shown("image_carousel_previous"));
    EXPECT_FALSE(c.shown("image_carousel_next"));
    ASSERT_EQ(c.pages().size(), 1u);
    // Three intervals of 2000 pass, so a timer left running would show.
    c.advance(6000);
    EXPECT_EQ(c.carousel->page(), 0);
    EXPECT_TRUE(c.reported.empty());
    WidgetTester::tap(c.pages()[0]);
    EXPECT_EQ(c.taps.size(), static_cast<std::size_t>(entries));
  }
}

// The flag is already right in the first build, and changing it builds the empty page once more.
TEST(ImageCarousel, WithoutEntriesTheEmptyPageShowsThePlaceholderAndTheLoadingFlag) {
  Carousel c({.entries = 0, .loading = true});
  EXPECT_THAT(c.emptyBuilds, ElementsAre(true));
  EXPECT_NE(WidgetTester::findByText(c.root(), "Loading"), nullptr);
  EXPECT_NE(WidgetTester::findByName(c.root(), "image_carousel_placeholder"), nullptr);
  c.carousel->setLoading(false);
  c.settle();
  EXPECT_THAT(c.emptyBuilds, ElementsAre(true, false));
  EXPECT_NE(WidgetTester::findByText(c.root(), "No news"), nullptr);
}

// decodeImages only undoes the Base64. The last entry therefore has a value there although its
// bytes are no picture, and it falls back to the placeholder only when its page is built: three
// results are empty, but four placeholders appear.
TEST(ImageCarousel, MissingEmptyOrBrokenImagesShowThePlaceholder) {
  Carousel c({.entries = 0});
  std::vector<ImageCarouselEntry> entries(5);
  entries[0].image = kPictures[0];
  entries[1].image = "";
  entries[2].image = std::nullopt;
  entries[3].image = "not base64!";
  entries[4].image = "aGVsbG8=";  // valid Base64 of a text, no picture
  auto decoded = ImageCarousel::decodeImages(entries);
  ASSERT_EQ(decoded.size(), 5u);
  EXPECT_TRUE(decoded[0].has_value());
  EXPECT_FALSE(decoded[1].has_value());
  EXPECT_FALSE(decoded[2].has_value());
  EXPECT_FALSE(decoded[3].has_value());
  EXPECT_TRUE(decoded[4].has_value());

  c.carousel->setEntries(entries);
  c.settle();
  EXPECT_EQ(WidgetTester::findAllByName(c.root(), "image_carousel_image").size(), 1u);
  EXPECT_EQ(WidgetTester::findAllByName(c.root(), "image_carousel_placeholder").size(), 4u);
}

// A decoded picture belongs to its page alone: nothing of the decoding (its loader) keeps it, so it
// goes with the page. Asked at a smaller size it is decoded at that size.
TEST(ImageCarousel, DecodedPicturesAreHeldByTheirPageAlone) {
  WidgetTester::initGtk();
  auto source = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 640, 360);
  source->fill(0x3080c0ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  source->save_to_buffer(buffer, size, "png");
  // The bytes are copied before g_free releases the buffer that save_to_buffer allocated.
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  struct Case {
    std::optional<int> width, height;
    int expectedWidth;
  };
  // The source is 640 x 360 and keeps its proportions: height 180 alone gives width 320. A size
  // above the source, such as 1280, does not enlarge it, and without a size it stays at 640.
  for (const Case& c : {Case{320, std::nullopt, 320}, Case{std::nullopt, 180, 320},
                        Case{std::nullopt, std::nullopt, 640}, Case{1280, std::nullopt, 640}}) {
    CoverImage picture;
    ASSERT_TRUE(picture.loadBytes(png, c.width, c.height));
    EXPECT_EQ(picture.picture()->get_width(), c.expectedWidth);
    // The one reference is the cover image's own; anything else still holding the surface would
    // raise the count.
    EXPECT_EQ(cairo_surface_get_reference_count(picture.picture()->cobj()), 1u)
        << "width " << c.width.value_or(0) << " height " << c.height.value_or(0);
  }
}

// Enlarged from the top, the picture's upper band fills the frame's upper part: neither the
// plain cover fit nor an enlargement about the middle shows it there.
TEST(CoverImage, FromTopEnlargesAboutTheTopCentre) {
  WidgetTester::initGtk();
  auto source = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 160, 90);
  source->fill(0x2040c0ff);
  // A sub-pixbuf shares its pixels with the source, so this colours the top 18 rows of the source
  // itself red and leaves the rest blue.
  Gdk::Pixbuf::create_subpixbuf(source, 0, 0, 160, 18)->fill(0xe02020ff);
  CoverImage picture;
  gchar* buffer = nullptr;
  gsize size = 0;
  source->save_to_buffer(buffer, size, "png");
  ASSERT_TRUE(picture.loadBytes(std::vector<std::uint8_t>(buffer, buffer + size)));
  g_free(buffer);
  // Painted onto a window's surface the picture goes to the display server once and is
  // composited there: it must look the same as painted into memory.
  Gtk::Window window;
  window.show();
  WidgetTester::pump();
  // Paints into memory or onto a surface like the window's, copies the result into an image
  // surface whose pixels can be read, and tells whether the middle column is red at row y.
  auto redAt = [&](bool fromTop, int y, bool onDisplay) {
    Cairo::RefPtr<Cairo::Surface> target =
        onDisplay ? window.get_window()->create_similar_surface(Cairo::CONTENT_COLOR, 160, 90)
                  : Cairo::RefPtr<Cairo::Surface>(
                        Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 160, 90));
    auto cr = Cairo::Context::create(target);
    if (fromTop) {
      picture.paintFromTop(cr, 0, 0, 160, 90, 1.7);
    } else {
      picture.paint(cr, 0, 0, 160, 90);
    }
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 160, 90);
    auto read = Cairo::Context::create(surface);
    read->set_source(target, 0, 0);
    read->paint();
    // Cairo requires a flush before the pixels are read directly.
    surface->flush();
    const auto* row = surface->get_data() + y * surface->get_stride();
    const std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(row + 80 * 4);
    // RGB24 keeps a pixel in one 32-bit word with red in bits 16 to 23. The band has 0xe0 there
    // and the rest 0x20, so 0x80 separates them clearly.
    return ((px >> 16) & 0xff) > 0x80;
  };
  // The display comes twice, so that the last round paints a picture already used there.
  for (bool onDisplay : {false, true, true}) {
    SCOPED_TRACE(onDisplay ? "on the display" : "in memory");
    // Enlarged 1.7 times from the top, the band reaches down to 18 * 1.7 = 30.6 and covers row 25;
    // in the plain fit it ends at 18. About the middle, the first 18.5 rows of the source would be
    // cut off and the band with them.
    EXPECT_TRUE(redAt(true, 25, onDisplay));
    EXPECT_FALSE(redAt(false, 25, onDisplay));
    EXPECT_TRUE(redAt(false, 8, onDisplay));
    // The lower part of the frame shows the picture's middle.
    EXPECT_FALSE(redAt(true, 80, onDisplay));
  }
}

// Another title is no change of images. After pop_back the remaining entry has the same picture as
// its counterpart, so only the shorter length makes the difference.
TEST(ImageCarousel, ImagesChangeOnlyWithTheirTexts) {
  std::vector<ImageCarouselEntry> a(2), b(2);
  a[0].image = b[0].image = kPictures[0];
  News retitled;
  retitled.title = "another title";
  b[0].news = retitled;
  EXPECT_FALSE(ImageCarousel::imagesChanged(a, b));
  b[1].image = kPictures[1];
  EXPECT_TRUE(ImageCarousel::imagesChanged(a, b));
  b.pop_back();
  EXPECT_TRUE(ImageCarousel::imagesChanged(a, b));
}

// Wrapping from the first page to the last runs over the pages between, a distance of two. Halfway
// the position is therefore twice the curve's value.
TEST(ImageCarousel, ArrowsTurnOver350MsEaseOutAndWrapAround) {
  Carousel c;
  WidgetTester::click(WidgetTester::findByName(c.root(), "image_carousel_previous"));
  c.advance(176);
  // Backwards from the first page to the last, on the ease-out curve over 350 ms.
  EXPECT_NEAR(c.carousel->page(), 2 * ui::transform(ui::Curve::easeOut, 176.0 / 350.0), 1e-6);
  c.advance(176);
  EXPECT_EQ(c.carousel->page(), 2);
  EXPECT_EQ(c.carousel->currentIndex(), 2);
  WidgetTester::click(WidgetTester::findByName(c.root(), "image_carousel_next"));
  c.advance(352);
  EXPECT_EQ(c.carousel->currentIndex(), 0);
  EXPECT_EQ(c.reported.back(), 0);
}

// The arrows are buttons of the keyboard and of assistive technology: Tab reaches them, Enter
// and Space turn the page as a click does, and the focused one shows its ring.
TEST(ImageCarousel, TheKeyboardReachesTheArrowsAndTurnsWithThem) {
  Carousel c;
  WidgetTester::activate(c.window.gobj());
  // The window gave its first control the focus as it was shown.
  gtk_window_set_focus(c.window.gobj(), nullptr);
  // With the focus cleared, the first Tab lands on the previous arrow and the second on the next
  // one.
  WidgetTester::pressTab(c.window.gobj());
  EXPECT_EQ(WidgetTester::focusedStop(c.window.gobj()),
            (test::TabStop{"push button", "Vorherige Seite"}));
  WidgetTester::pressTab(c.window.gobj());
  EXPECT_EQ(WidgetTester::focusedStop(c.window.gobj()),
            (test::TabStop{"push button", "Nächste Seite"}));
  c.settle();
  test::writeCheckedPng(c.root(), "image_carousel_next_focused");
  // Enter acts on the focused next arrow and leads to page 1. Like a click, it also ends the
  // automatic turn.
  WidgetTester::pressKey(c.window.gobj(), GDK_KEY_Return);
  c.advance(352);
  EXPECT_EQ(c.carousel->currentIndex(), 1);
  EXPECT_FALSE(c.carousel->autoRotate());
  // The true argument tabs backwards, to the previous arrow, where Space leads back to page 0.
  WidgetTester::pressTab(c.window.gobj(), true);
  WidgetTester::pressKey(c.window.gobj(), GDK_KEY_space);
  c.advance(352);
  EXPECT_EQ(c.carousel->currentIndex(), 0);
  // Its "click" action turns it as well, for a screen reader.
  AtkObject* next =
      gtk_widget_get_accessible(WidgetTester::findByName(c.root(), "image_carousel_next"));
  ASSERT_TRUE(ATK_IS_ACTION(next));
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(next), 0));
  c.advance(352);
  EXPECT_EQ(c.carousel->currentIndex(), 1);
}

enum class Touch { wheel, tapOnPage, nextArrow, dot, drag };

// The index is the page on which the carousel has to rest after the touch: the wheel and a tap on
// a page do not turn it, but still stop the automatic turn.
struct TouchCase {
  Touch touch;
  int indexAfter;
};

class ImageCarouselTouch : public ::testing::TestWithParam<TouchCase> {};

TEST_P(ImageCarouselTouch, AnyInteractionStopsTheAutomaticTurnForGood) {
  Carousel c;
  GtkWidget* page = c.pages()[0];
  switch (GetParam().touch) {
    case Touch::wheel:
      test::scrollOn(c.widget(), GDK_SCROLL_DOWN);
      break;
    case Touch::tapOnPage:
      WidgetTester::tap(page);
      break;
    case Touch::nextArrow:
      WidgetTester::click(WidgetTester::findByName(c.root(), "image_carousel_next"));
      break;
    case Touch::dot:
      WidgetTester::tap(c.dots()[2]);
      break;
    case Touch::drag:
      // The pointer moves from 300 to 60, which is 240 of the 400 a page is wide.
      test::pressAt(c.widget(), 300, 100);
      test::motionAt(c.widget(), 200, 100);
      test::motionAt(c.widget(), 60, 100);
      test::releaseAt(c.widget(), 60, 100);
      break;
  }
  EXPECT_FALSE(c.carousel->autoRotate());
  // Five intervals of 2000 pass here, and further down ten of 500, so a turn that was still armed
  // would move the index.
  c.advance(10000);
  EXPECT_EQ(c.carousel->currentIndex(), GetParam().indexAfter);
  EXPECT_EQ(c.carousel->page(), GetParam().indexAfter);
  // Neither new entries nor a new interval start it again.
  c.carousel->setEntries(c.entries(3, "Fresh "));
  c.carousel->setInterval(500);
  c.advance(5000);
  EXPECT_EQ(c.carousel->currentIndex(), GetParam().indexAfter);
}

INSTANTIATE_TEST_SUITE_P(Touches, ImageCarouselTouch,
                         ::testing::Values(TouchCase{Touch::wheel, 0},
                                           TouchCase{Touch::tapOnPage, 0},
                                           TouchCase{Touch::nextArrow, 1}, TouchCase{Touch::dot, 2},
                                           // Dragged 0.6 of a page to the left: snaps to the next.
                                           TouchCase{Touch::drag, 1}));

// Dragging by 240 of 400 passes half a page and moves on to page 1. The second drag covers 50 of
// 400, an eighth, and returns to it. Neither may open an entry.
TEST(ImageCarousel, ADragIsNoTap) {
  Carousel c;
  test::pressAt(c.widget(), 300, 100);
  test::motionAt(c.widget(), 60, 100);
  test::releaseAt(c.widget(), 60, 100);
  c.advance(400);
  c.settle();
  EXPECT_TRUE(c.taps.empty());
  // A short one snaps back.
  test::pressAt(c.widget(), 300, 100);
  test::motionAt(c.widget(), 250, 100);
  test::releaseAt(c.widget(), 250, 100);
  c.advance(400);
  EXPECT_EQ(c.carousel->page(), 1);
  EXPECT_TRUE(c.taps.empty());
}

TEST(ImageCarousel, OnWideLayoutsATapOpensTheEntryOfThePageTapped) {
  // 1600 wide with 5 entries: five side by side, the first one current.
  Carousel c({.entries = 5, .width = 1600});
  auto pages = c.pages();
  ASSERT_EQ(pages.size(), 5u);
  // Each page is 320 wide and the first stands at 640, so page 2 spans 1280 to 1600 and is in
  // view. The tap opens its entry without turning to it, as the index of 0 shows.
  WidgetTester::tap(pages[2]);
  EXPECT_THAT(c.taps, ElementsAre(2));
  EXPECT_EQ(c.carousel->currentIndex(), 0);
  WidgetTester::tap(pages[0]);
  EXPECT_THAT(c.taps, ElementsAre(2, 0));
  WidgetTester::tap(pages[1]);
  EXPECT_THAT(c.taps, ElementsAre(2, 0, 1));
}

TEST(ImageCarousel, OnNarrowLayoutsATapOpensTheCurrentEntry) {
  Carousel c;
  // The first turn runs from 2000 to 2500, so at 2600 page 1 is at rest.
  c.advance(2600);
  ASSERT_EQ(c.carousel->currentIndex(), 1);
  c.settle();
  WidgetTester::tap(c.widget());
  EXPECT_THAT(c.taps, ElementsAre(1));
}

// Index 4 no longer exists among three entries and becomes 2, the last valid one. At 400 wide a
// page fills the view, so the page now current has to start at 0.
TEST(ImageCarousel, AShorterListWhileTheLastPageIsCurrentMovesToItsLastPage) {
  Carousel c({.entries = 5});
  c.carousel->goToIndex(4);
  c.advance(352);
  ASSERT_EQ(c.carousel->currentIndex(), 4);
  c.carousel->setEntries(c.entries(3));
  c.settle();
  EXPECT_EQ(c.carousel->currentIndex(), 2);
  EXPECT_EQ(c.carousel->page(), 2);
  EXPECT_EQ(c.dots().size(), 3u);
  auto last = test::boundsIn(c.pages()[2], c.widget());
  EXPECT_EQ(last.x, 0);
}

TEST(ImageCarousel, TheCurrentDotGrowsOver300Ms) {
  Carousel c;
  // Reads the requested size, which includes the room on both sides: 12 + 2 * 4 = 20 for the
  // current dot and 8 + 2 * 4 = 16 for another.
  auto width = [&](int i) {
    int w = 0, h = 0;
    gtk_widget_get_size_request(c.dots()[i], &w, &h);
    return w;
  };
  // 12 across for the current page, 8 for the others, with 4 of room on each side.
  EXPECT_EQ(width(0), 20);
  EXPECT_EQ(width(1), 16);
  // The index changes during the turn and not at the tap, so the loop below steps frame by frame
  // until it does, for at most 30 frames.
  WidgetTester::tap(c.dots()[1]);
  // The dot grows from the moment its page becomes the current one.
  for (int i = 0; i < 30 && c.carousel->currentIndex() != 1; ++i)
    c.advance(16);
  ASSERT_EQ(c.carousel->currentIndex(), 1);
  // After 144 of 300 ms both dots are about halfway between 16 and 20, one growing and one
  // shrinking. Another 200 ms lead past the end.
  c.advance(144);
  EXPECT_NEAR(width(1), 18, 1);
  EXPECT_NEAR(width(0), 18, 1);
  c.advance(200);
  EXPECT_EQ(width(1), 20);
  EXPECT_EQ(width(0), 16);
}

TEST(ImageCarousel, PicturesInLightAndDark) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    // The theme comes before the carousel, because the fixture reads the background colour from it
    // while constructing.
    test::useTheme(b);
    const std::string suffix = b == Brightness::light ? "_light" : "_dark";
    Carousel narrow({.entries = 3, .width = 500});
    test::writeCheckedPng(narrow.root(), "image_carousel_narrow" + suffix);
    Carousel wide({.entries = 5, .width = 1000});
    test::writeCheckedPng(wide.root(), "image_carousel_wide" + suffix);
  }
  // The theme outlives the test, so the light one is put back for those that follow.
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
