#pragma once

#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/models/dish_text_spans.h"
#include "src/themes/text_style.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace mensalo {

// Dish spans shaped by Pango for the widget that shows them: the text, its attributes and inline
// pictures, its measures and the layout at the drawn width, kept until the text or what it is laid
// out with changes. Every widget that draws a dish text uses one, so that texts measure, wrap and
// draw alike whether they stand alone or inside a control that draws them itself.
class DishTextLayout {
 public:
  explicit DishTextLayout(Gtk::Widget& owner);
  ~DishTextLayout();
  DishTextLayout(const DishTextLayout&) = delete;
  DishTextLayout& operator=(const DishTextLayout&) = delete;

  void setSpans(std::vector<DishSpan> spans);
  const std::vector<DishSpan>& spans() const { return spans_; }
  // Centres every line.
  void setCentered(bool centered);
  // Forgets the measures and the kept layout: the font, the text scale or the screen changed.
  void forget() const;
  // forget() when what the widget's style gives the text (font settings, resolution) changed
  // since the text was laid out; called after the widget took its new style. Most new styles
  // (a widget put in its place, the window's focus) change nothing of it, and shaping the text is
  // the dearest part of a card.
  void forgetIfRestyled() const;
  // forget() when the widget came onto another screen than the one the text was laid out for
  // (or its text settings changed meanwhile). A widget put into a window for the first time
  // hears of a new screen too: a text measured before, on the same screen, stays.
  void forgetIfScreenChanged() const;

  // The text as laid out, pictures as U+FFFC.
  const std::string& text() const { return text_.text; }
  bool empty() const { return text_.text.empty(); }
  bool hasTooltips() const { return !text_.tooltips.empty(); }
  std::size_t imageCount() const { return text_.images.size(); }
  // The narrowest width the words allow and the width unwrapped, in pixels.
  std::pair<int, int> widths() const;
  int heightForWidth(int width) const;
  // Draws the text wrapped at `width` with its top left corner at the current point's origin.
  void draw(cairo_t* cr, int width) const;
  // The tooltip of the run under a point of the text wrapped at `width`, or none.
  std::optional<std::string> tooltipAt(double x, double y, int width) const;
  // How many layouts of dish texts were shaped since the start: what texts cost a page, for the
  // tests and the benchmark.
  static std::uint64_t shapedLayouts();
  // Where the first run holding `part` starts in the text wrapped at `width`.
  std::optional<std::pair<double, double>> positionOf(const std::string& part, int width) const;

 private:
  // A layout of the text wrapped at width pixels (-1: unwrapped); the caller unrefs it.
  PangoLayout* layoutAt(int width) const;
  // The layout wrapped at `width`, kept for the next draw.
  PangoLayout* keptLayout(int width) const;

  Gtk::Widget& owner_;
  std::vector<DishSpan> spans_;
  PangoDishText text_;
  std::map<std::size_t, std::shared_ptr<GdkPixbuf>> imagesByIndex_;
  bool centered_ = false;
  // Shaping a text is the dearest part of a card: a page of cards asks each text for its size
  // several times in one layout, so the measures and the drawn layout are kept.
  mutable std::optional<std::pair<int, int>> widths_;
  mutable std::map<int, int> heights_;
  mutable PangoLayout* kept_ = nullptr;
  mutable int keptWidth_ = 0;
  // The owner's text settings and screen the measures were taken with.
  mutable unsigned contextSerial_ = 0;
  mutable const void* screen_ = nullptr;
};

// What a screen reader reads of spans: the runs' texts and the pictures' labels.
std::string readableTextOf(const std::vector<DishSpan>& spans);

// Rich text made of dish spans (Pango runs with colours, weights and rises, inline pictures and a
// tooltip per run), wrapped to the width it gets. It serves every dish text of the program, so
// that marks, icons and their explanations look and behave alike everywhere.
class DishRichText : public Gtk::DrawingArea {
 public:
  DishRichText();
  ~DishRichText() override;

  // Spans made by `source`, again after every change of theme (colours follow the surface).
  void setSpanSource(std::function<std::vector<DishSpan>()> source);
  void setSpans(std::vector<DishSpan> spans);
  // What a screen reader reads; without it the runs' texts and the pictures' labels.
  void setAccessibleText(std::string text);
  // Widest width asked for when there is room (logical pixels).
  void setMaxNaturalWidth(int width);
  // Centres every line.
  void setCentered(bool centered);

  // The text as laid out, pictures as U+FFFC.
  const std::string& text() const { return layout_.text(); }
  const DishTextLayout& layout() const { return layout_; }
  const std::string& accessibleText() const { return accessibleText_; }
  std::size_t imageCount() const { return layout_.imageCount(); }
  // The tooltip of the run under a point of the widget, or none.
  std::optional<std::string> tooltipAt(double x, double y) const;
  // Where the first run holding `part` starts (pixels of the widget), for tests and tooltips.
  std::optional<std::pair<double, double>> positionOf(const std::string& part) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  void apply(std::vector<DishSpan> spans);

  std::function<std::vector<DishSpan>()> source_;
  DishTextLayout layout_;
  std::string accessibleText_;
  bool ownAccessibleText_ = false;
  int maxNaturalWidth_ = 480;
  sigc::connection themeChanged_;
};

// The width a dish text asks for: as narrow as its widest word allows, but never so wide that
// one long word widens a dialog; at most `maxNatural` when there is room.
void dishTextPreferredWidth(const DishTextLayout& layout, int maxNatural, int& minimum,
                            int& natural);

// The base style of dish texts from a theme text style, in the theme's font and the on-surface
// colour unless the style has its own.
DishTextStyle dishTextStyleOf(const TextStyle& style);
// What toSpanList needs of the place a dish text is shown: the interface language (the catalogue's,
// else the settings' locale), the theme's body text style, the catalogue and the screen's scale.
DishTextContext dishTextContextOf(const Gtk::Widget& context);
Rgba toRgbaColor(Color color);
// One plain run of text in the style.
DishSpan textRun(std::string text, DishTextStyle style);

}  // namespace mensalo
