#pragma once

#include <gtkmm/drawingarea.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace mensalo::ui {

class HtmlContainer;

// A box in the text's own pixels.
struct HtmlBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// Lays out and paints one HTML text with our master style sheet. Runs no scripts and loads
// nothing from the network: images come only from data: URLs or the asset folder.
class HtmlRenderer {
 public:
  HtmlRenderer();
  ~HtmlRenderer();
  HtmlRenderer(const HtmlRenderer&) = delete;
  HtmlRenderer& operator=(const HtmlRenderer&) = delete;

  // css is the author style sheet (for example the theme's HTML styles).
  void setContent(const std::string& html, const std::string& css);
  // Lays the text out to the width and answers its height in pixels.
  int layout(int width);
  int laidOutWidth() const { return width_; }
  void paint(cairo_t* cr, int clipX, int clipY, int clipWidth, int clipHeight);
  // Press and release at a point; answers the href of the link there, if any.
  std::optional<std::string> click(int x, int y);
  // The cursor name the text asks for at a point ("pointer" over links).
  std::string hover(int x, int y);
  // Image sources that were refused because they are neither data: URLs nor assets.
  const std::vector<std::string>& refusedImages() const;

  // The pieces of text of the laid-out text (words and spaces) in reading order.
  struct TextRun {
    HtmlBox box;
    std::string text;
  };
  const std::vector<TextRun>& textRuns();
  // The links in reading order: target and the boxes their text covers.
  struct Link {
    std::string href;
    std::vector<HtmlBox> boxes;
  };
  const std::vector<Link>& links();
  // The runs from first to last (inclusive) as plain text: words on one line joined as laid
  // out, a short line ending a line of the copy.
  std::string textOf(std::size_t first, std::size_t last);

 private:
  void collect();

  std::vector<TextRun> runs_;
  std::vector<Link> links_;
  bool collected_ = false;
  std::unique_ptr<HtmlContainer> container_;
  std::shared_ptr<void> document_;
  int width_ = -1;
  int height_ = 0;
};

// A widget showing an HTML text at its allocated width (height for width). Its text can be
// selected with the pointer and copied (Ctrl+C, or the context menu); Tab moves through its
// links and Enter opens the one in focus.
class HtmlView : public Gtk::DrawingArea {
 public:
  HtmlView();
  ~HtmlView() override;

  void setHtml(const std::string& html);
  void setStylesheet(const std::string& css);
  // Relative links are resolved against this address before they reach the handler.
  void setBaseUrl(const std::string& url);
  void setLinkHandler(std::function<void(const std::string& url)> handler);

  int heightForWidth(int width);
  // Taps the point as a pointer press and release would; true when a link was hit.
  bool tapAt(int x, int y);
  HtmlRenderer& renderer() { return renderer_; }

  // The selected text, empty without a selection.
  std::string selectedText();
  void selectAll();
  void clearSelection();
  // Puts the selection on the clipboard; false when nothing is selected.
  bool copySelection();
  // The link that has the keyboard focus, or -1.
  int focusedLink() const { return focusedLink_; }
  // Opens the context menu (copy, select all) at the point.
  void popupMenuAt(int x, int y, GdkEvent* trigger = nullptr);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_focus_out_event(GdkEventFocus* event) override;

 private:
  void rebuild();
  std::string resolve(const std::string& href) const;
  void layoutNow();
  // The run under the point, else the nearest one in reading order; -1 without text.
  int runAt(int x, int y);
  void openLink(std::size_t index);
  // Tells assistive technology of the link in focus: a link, named by its text.
  void describeFocusedLink();

  mutable HtmlRenderer renderer_;
  std::string html_;
  std::string css_;
  std::string baseUrl_;
  std::string cursor_;
  std::function<void(const std::string&)> linkHandler_;
  std::optional<std::pair<int, int>> pressAt_;
  bool selecting_ = false;
  int anchorRun_ = -1;
  int focusRun_ = -1;
  int focusedLink_ = -1;
  std::unique_ptr<Gtk::Widget> menu_;
};

}  // namespace mensalo::ui
