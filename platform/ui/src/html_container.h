/*
 * Declares the bridge between litehtml and the toolkit, and the record of drawn text that
 * selection and accessibility are built on. A user sets the viewport, lets a document render and
 * draw through the container, and then reads back what the callbacks left behind: the clicked URL,
 * the cursor, the refused pictures and the recorded runs. Callbacks only store such results and
 * start no action themselves. The container must outlive each document made with it.
 */
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <litehtml.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mensalo::ui {

// Our master style sheet: the browser defaults the HTML texts rely on.
extern const char* const kHtmlMasterStylesheet;

// Decodes a data: URL; false when it is not one or the payload is broken.
bool decodeDataUrl(const std::string& url, std::string& mime, std::string& bytes);

// One piece of text as laid out: its box and its characters.
struct HtmlTextRun {
  // In the coordinates handed to draw_text; HtmlRenderer draws at 0, 0 when it records, so they
  // are relative to the document's top left.
  litehtml::position box;
  std::string text;
};

// Measures and paints litehtml's boxes with Pango and Cairo.
class HtmlContainer : public litehtml::document_container {
 public:
  // While recording, every drawn piece of text is noted in drawing order.
  void startRecording() {
    // Cleared at the start and not at the stop, so runs() stays readable after stopRecording until
    // the next recording.
    runs_.clear();
    recording_ = true;
  }
  void stopRecording() { recording_ = false; }
  const std::vector<HtmlTextRun>& runs() const { return runs_; }

  HtmlContainer();
  ~HtmlContainer();

  // The master rules every text starts from, parsed once for all texts.
  static litehtml::context& context();
  void setViewport(int width, int height) {
    viewportWidth_ = width;
    viewportHeight_ = height;
  }
  // Empties the stored URL as it returns it, so a click is reported once.
  std::string takeClickedUrl() { return std::exchange(clickedUrl_, {}); }
  const std::string& cursor() const { return cursor_; }
  const std::vector<std::string>& refusedImages() const { return refused_; }

  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                 litehtml::font_style italic, unsigned int decoration,
                                 litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr hFont) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override;
  // Multiplies first, because 96 / 72 alone is 1 in integers: 12pt gives 16px and 10pt gives 13px.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "FiraSansCondensed"; }
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                  bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                      litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                    const litehtml::position& draw_pos, bool root) override;
  void set_caption(const litehtml::tchar_t*) override {}
  // A base address in the text has no effect here; HtmlView resolves links against its own.
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  // Called in the middle of the document's mouse handling, so it only stores the URL;
  // HtmlRenderer::click picks it up once the document has returned.
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override {
    clickedUrl_ = url != nullptr ? url : "";
  }
  void set_cursor(const litehtml::tchar_t* cursor) override { cursor_ = cursor ? cursor : ""; }
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  // Style sheets are never fetched.
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  // Clips nest, so they are kept as a stack and combined in beginClip. Rounded corners are
  // ignored.
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool,
                bool) override {
    clips_.push_back(pos);
  }
  void del_clip() override {
    if (!clips_.empty()) clips_.pop_back();
  }
  void get_client_rect(litehtml::position& client) const override;
  // Null leaves the choice to litehtml, which then builds its own element for the tag.
  std::shared_ptr<litehtml::element> create_element(
      const litehtml::tchar_t*, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "de";
    culture.clear();
  }

 private:
  struct Font;
  void beginClip(cairo_t* cr) const;
  PangoLayout* layoutFor(const Font& font, const char* text) const;

  PangoContext* pango_ = nullptr;
  // Owns one reference per loaded picture; null marks a source that failed.
  std::map<std::string, GdkPixbuf*> images_;
  std::vector<std::string> refused_;
  std::vector<litehtml::position> clips_;
  std::string clickedUrl_;
  std::string cursor_;
  std::vector<HtmlTextRun> runs_;
  bool recording_ = false;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
};

}  // namespace mensalo::ui
