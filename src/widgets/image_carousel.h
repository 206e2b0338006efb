#pragma once

#include <gtkmm/eventbox.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "src/themes/color.h"
#include "src/widgets/animated_value.h"

namespace Gtk {
class Box;
class Overlay;
}  // namespace Gtk

namespace mensalo {

struct ImageCarouselEntry {
  // The image as Base64 text (the encoded part alone); none or empty means no image.
  std::optional<std::string> image;
  // Runs when the user taps this entry's page.
  std::function<void()> tap;
  // The record the entry stands for (a News for the news carousel), held as any value so that the
  // widget serves every feature; only the owner's builder reads it, with std::any_cast.
  std::any news;
};

struct ImageCarouselParams {
  std::vector<ImageCarouselEntry> entries;
  // The height at which the owner shows the images; it sets the decode height.
  double imageHeight = 0;
  // Period of the automatic turn.
  std::int64_t intervalMs = 2000;
  // Handed to emptyBuilder.
  bool loading = false;
  // Builds the page of one entry around the carousel's image widget (both managed). Pointer
  // input on a page goes to the carousel (tap, drag), not to the page's own widgets.
  std::function<Gtk::Widget*(const ImageCarouselEntry& entry, Gtk::Widget* image)> itemBuilder;
  // Builds the single page shown while there are no entries.
  std::function<Gtk::Widget*(Gtk::Widget* image, bool loading)> emptyBuilder;
  // Told every new current page once.
  std::function<void(int index)> onPageChanged;
  // Previous and next buttons (only with more than one entry).
  bool showArrows = false;
  // Distance of the arrows from the top; none centres them.
  std::optional<double> arrowTop;
  // Distance of the page dots from the top; none puts them 6 above the bottom.
  std::optional<double> indicatorTop;
  Color background = Color(0x00000000);
};

// A horizontally paged strip of image pages: one page per view below 800 logical pixels of width,
// three or more side by side from 800 on. It turns by itself every interval until the user
// touches it, and has page dots and optional arrow buttons.
class ImageCarousel : public Gtk::EventBox {
 public:
  static constexpr const char* kPlaceholderAsset = "assets/images/header/no_news.jpg";
  static constexpr std::int64_t kAutoTurnMs = 500;
  static constexpr std::int64_t kUserTurnMs = 350;
  static constexpr std::int64_t kDotMs = 300;

  explicit ImageCarousel(ImageCarouselParams params);
  ~ImageCarousel() override;

  // A new list of entries: the images are decoded again only when their texts changed, and a
  // current page beyond the new list moves to its last page.
  void setEntries(std::vector<ImageCarouselEntry> entries);
  void setInterval(std::int64_t intervalMs);
  void setLoading(bool loading);
  // A new picture height (and places of the arrows and dots) for a new width of the owner; the
  // pages and the current one stay.
  void setImageLayout(double imageHeight, std::optional<double> arrowTop,
                      std::optional<double> indicatorTop);

  void goToNext();
  void goToPrevious();
  void goToIndex(int index);

  // Entries side by side for a width.
  static int entriesPerPage(double width, int entryCount);
  // The Base64 decoding of each entry's image; none for a missing, empty or invalid text.
  static std::vector<std::optional<std::vector<std::uint8_t>>> decodeImages(
      const std::vector<ImageCarouselEntry>& entries);
  static bool imagesChanged(const std::vector<ImageCarouselEntry>& before,
                            const std::vector<ImageCarouselEntry>& after);

  int currentIndex() const { return currentIndex_; }
  double viewportFraction() const { return viewportFraction_; }
  // The page position the strip shows (fractional while turning).
  double page() const { return page_.value(); }
  bool autoRotate() const { return autoRotate_; }
  std::optional<int> decodeWidth() const { return decodeWidth_; }
  std::optional<int> decodeHeight() const { return decodeHeight_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  void on_map() override;

 private:
  class PageStrip;
  class PageImage;
  class Dot;
  class ArrowButton;
  friend class PageStrip;

  int count() const { return static_cast<int>(params_.entries.size()); }
  void buildPages();
  void buildControls();
  void placeControls();
  void raiseControls();
  void updateViewportFraction(double fraction);
  void updateDecodeSizes(double width);
  void animateToPage(int page, std::int64_t ms, AnimationCurve curve);
  void onPagePosition();
  void handlePageChanged(int page);
  void handleTap(int pageIndex);
  void startAutoRotation();
  void disableAutoRotation();
  void pagePressed(double x);
  void pageDragged(double x);
  void pageReleased(int pageIndex, double x);

  ImageCarouselParams params_;
  std::vector<std::optional<std::vector<std::uint8_t>>> decodedImages_;
  double viewportFraction_ = 1;
  int currentIndex_ = 0;
  bool autoRotate_ = true;
  Timer rotationTimer_;
  AnimatedValue page_;
  std::optional<int> decodeWidth_;
  std::optional<int> decodeHeight_;
  double width_ = 0;
  double smoothScrollX_ = 0;

  // Pointer drag on the pages.
  bool pointerDown_ = false;
  bool dragging_ = false;
  double dragStartX_ = 0;
  double dragStartPage_ = 0;

  Gtk::Overlay* overlay_ = nullptr;
  PageStrip* strip_ = nullptr;
  std::vector<PageImage*> images_;
  Gtk::Box* dots_ = nullptr;
  std::vector<Dot*> dotWidgets_;
  ArrowButton* previous_ = nullptr;
  ArrowButton* next_ = nullptr;
  sigc::connection themeChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
