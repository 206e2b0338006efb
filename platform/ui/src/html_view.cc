/*
 * Shows HTML in a GTK widget, with selectable text, links that can be clicked or reached by Tab,
 * and a copy menu. HtmlRenderer holds the parsed document and its layout; HtmlView turns GTK's
 * events into calls on it and keeps the selection and the focused link. Content must be set, then
 * laid out for a width, before painting, clicking or hovering has an effect. Text runs and link
 * boxes are gathered lazily from one recorded drawing and are valid for one layout only. Selection
 * and focus are plain indices into those lists, with -1 for none.
 */
#include "mensalo/ui/html_view.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/cursor.h>
#include <gdkmm/window.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <vector>

#include "html_container.h"

namespace mensalo::ui {
namespace {

// The cast is unchecked and holds only because document_ is filled solely from litehtml's
// createFromUTF8. The result shares ownership, so the document stays alive during the call made on
// it.
std::shared_ptr<litehtml::document> doc(const std::shared_ptr<void>& p) {
  return std::static_pointer_cast<litehtml::document>(p);
}

// The author rules travel in a style element ahead of the text, so the text's own inline
// styles still win.
std::string wrap(const std::string& html, const std::string& css) {
  // A "</style>" in the rules would close the style element early and spill the rest into the
  // text. It becomes "<\/style>", which no longer ends the element, while CSS reads "\/" as a
  // plain slash.
  std::string safeCss = css;
  for (size_t at = safeCss.find("</"); at != std::string::npos; at = safeCss.find("</", at)) {
    safeCss.replace(at, 2, "<\\/");
  }
  return "<style>" + safeCss + "</style>" + html;
}

// A text's parser makes a copy of every open formatting element (b, i, a, font, ...) for each
// piece of text and each tag that follows a block that closed them: a few kilobytes of distinct
// unclosed formatting tags and paragraphs make millions of elements, which take the main thread
// for seconds or minutes. This bounds that work from above before the parser sees the text, as
// the standard parser keeps its list of open formatting elements: an end tag takes the last one
// of its name off, a fourth one of the same name and attributes pushes the earliest out, a table
// cell, caption or object starts afresh and takes its own ones off when it closes.
constexpr std::size_t kMaxFormattingCopies = 100000;

// Expects the name in lower case, as the scanner below produces it; so do the two functions after
// it.
bool isFormatting(const std::string& name) {
  static const char* const kNames[] = {"a",    "b", "big",   "code",   "em",     "font", "i",
                                       "nobr", "s", "small", "strike", "strong", "tt",   "u"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

bool isMarker(const std::string& name) {
  return name == "td" || name == "th" || name == "caption" || name == "marquee" ||
         name == "object" || name == "applet" || name == "template";
}

bool isRawText(const std::string& name) {
  return name == "script" || name == "style" || name == "textarea" || name == "title" ||
         name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes" ||
         name == "noscript" || name == "plaintext";
}

// Walks the text once without building a tree and keeps the list of formatting elements a parser
// would have open. Every piece of text and every tag adds the list's present length. In "<b><i>x"
// the first tag adds 0, the second 1 and the x 2, which makes 3 copies.
bool formattingCopiesWithin(const std::string& html, std::size_t limit) {
  struct Entry {
    std::string name;  // empty: a marker
    std::string attributes;
  };
  // The innermost element is at the back.
  std::vector<Entry> open;
  std::size_t copies = 0;
  const std::size_t n = html.size();
  auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  std::size_t i = 0;
  while (i < n) {
    if (html[i] != '<') {
      // A piece of text.
      i = html.find('<', i);
      if (i == std::string::npos) i = n;
      copies += open.size();
    } else if (html.compare(i, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? n : end + 3;
    } else if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      const std::size_t end = html.find('>', i);
      i = end == std::string::npos ? n : end + 1;
    } else {
      const bool closing = i + 1 < n && html[i + 1] == '/';
      std::size_t at = i + (closing ? 2 : 1);
      if (at >= n || !std::isalpha(static_cast<unsigned char>(html[at]))) {
        // A "<" that starts no tag is text.
        ++i;
        copies += open.size();
        continue;
      }
      // Names are lowered while they are read, so <B> and </b> match.
      std::string name;
      while (at < n && !std::isspace(static_cast<unsigned char>(html[at])) && html[at] != '>' &&
             html[at] != '/')
        name.push_back(lower(html[at++]));
      // The attributes up to the tag's end, quoted values kept whole.
      const std::size_t attributesFrom = at;
      // Holds the quote character that is open, or 0. A ">" inside a quoted value, as in
      // title="a>b", therefore does not end the tag.
      char quote = 0;
      while (at < n && (quote != 0 || html[at] != '>')) {
        if (quote != 0) {
          if (html[at] == quote) quote = 0;
        } else if (html[at] == '"' || html[at] == '\'') {
          quote = html[at];
        }
        ++at;
      }
      // Compared as raw text: the same attributes in another order count as different, which errs
      // towards a higher count.
      const std::string attributes = html.substr(attributesFrom, at - attributesFrom);
      i = at < n ? at + 1 : n;
      copies += open.size();
      if (closing) {
        if (isMarker(name)) {
          // Closing a cell drops what was opened inside it and then its marker: b, marker, i, u
          // becomes b again.
          while (!open.empty() && !open.back().name.empty())
            open.pop_back();
          if (!open.empty()) open.pop_back();
        } else if (isFormatting(name)) {
          // Searches from the innermost outwards and stops at a marker, so a </b> inside a table
          // cell leaves a <b> from outside the cell open.
          for (auto it = open.rbegin(); it != open.rend() && !it->name.empty(); ++it) {
            if (it->name == name) {
              // A reverse iterator's base() points one element further on; advancing it first
              // makes base() name the very element that was found.
              open.erase(std::next(it).base());
              break;
            }
          }
        }
      } else if (isMarker(name)) {
        open.push_back(Entry{});
      } else if (isFormatting(name)) {
        // At most three alike since the last marker.
        std::size_t alike = 0;
        auto earliest = open.end();
        // Going backwards, earliest ends up on the match closest to the marker. With three equal
        // <b> open, a fourth removes the oldest and the list stays at three.
        for (auto it = open.end(); it != open.begin();) {
          --it;
          if (it->name.empty()) break;
          if (it->name == name && it->attributes == attributes) {
            ++alike;
            earliest = it;
          }
        }
        if (alike >= 3) open.erase(earliest);
        open.push_back(Entry{name, attributes});
      } else if (isRawText(name)) {
        // Its content is text up to its own end tag.
        std::size_t end = i;
        while (true) {
          end = html.find("</", end);
          if (end == std::string::npos) break;
          std::size_t k = 0;
          while (k < name.size() && end + 2 + k < n && lower(html[end + 2 + k]) == name[k])
            ++k;
          if (k == name.size()) break;
          // Steps over a "</" that belongs to something else, so the search moves on.
          end += 2;
        }
        // Stops on the end tag itself, so the next round handles it like any other tag. Without
        // one, the rest of the text is content.
        i = end == std::string::npos ? n : end;
        copies += open.size();
      }
    }
    if (copies > limit) return false;
  }
  return true;
}

}  // namespace

HtmlRenderer::HtmlRenderer() : container_(std::make_unique<HtmlContainer>()) {}

HtmlRenderer::~HtmlRenderer() {
  // The document calls back into the container while it is torn down.
  document_.reset();
}

// Drops the old document before anything else, and with it the layout: a width_ of -1 means "not
// laid out" and makes painting, clicking and hovering do nothing. The check must come before
// parsing, which is the costly step. A text that fails it leaves document_ empty, so its height is
// 0. Pictures already loaded stay in the container.
void HtmlRenderer::setContent(const std::string& html, const std::string& css) {
  document_.reset();
  collected_ = false;
  width_ = -1;
  height_ = 0;
  if (!formattingCopiesWithin(html, kMaxFormattingCopies)) {
    g_warning("html: a text whose formatting tags would be copied too often is not shown");
    return;
  }
  std::string text = wrap(html, css);
  document_ =
      litehtml::document::createFromUTF8(text.c_str(), container_.get(), &container_->context());
}

// Lays out for a width of at least 1 and returns the height. Repeating the same width costs only a
// comparison, so callers ask freely before each use of coordinates.
int HtmlRenderer::layout(int width) {
  if (!document_) return 0;
  width = std::max(width, 1);
  if (width == width_) return height_;
  // The document asks the container for its client area while rendering, so the viewport has to be
  // set first.
  container_->setViewport(width, 0);
  doc(document_)->render(width);
  // Runs and link boxes belong to the old width; they are gathered anew at the next request.
  collected_ = false;
  width_ = width;
  height_ = doc(document_)->height();
  return height_;
}

void HtmlRenderer::paint(cairo_t* cr, int clipX, int clipY, int clipWidth, int clipHeight) {
  if (!document_ || width_ < 0) return;
  litehtml::position clip(clipX, clipY, clipWidth, clipHeight);
  doc(document_)->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
}

// Plays a press and a release at one point in document coordinates and sees whether the container
// was told of a link. The URL is returned as written in the text; HtmlView resolves it.
std::optional<std::string> HtmlRenderer::click(int x, int y) {
  if (!document_ || width_ < 0) return std::nullopt;
  litehtml::position::vector redraw;
  // Throws away a URL left from before, so that it is not taken for this click.
  container_->takeClickedUrl();
  doc(document_)->on_lbutton_down(x, y, x, y, redraw);
  doc(document_)->on_lbutton_up(x, y, x, y, redraw);
  std::string url = container_->takeClickedUrl();
  if (url.empty()) return std::nullopt;
  return url;
}

std::string HtmlRenderer::hover(int x, int y) {
  if (!document_ || width_ < 0) return {};
  litehtml::position::vector redraw;
  // Cleared first, so a point for which the document sets no cursor gives an empty string instead
  // of the previous point's cursor.
  container_->set_cursor("");
  doc(document_)->on_mouse_over(x, y, x, y, redraw);
  return container_->cursor();
}

const std::vector<std::string>& HtmlRenderer::refusedImages() const {
  return container_->refusedImages();
}

// Fills runs_ and links_ for the present layout. The flag is set even if there is nothing to draw;
// layout and setContent reset it, so an empty result is not kept once a layout exists.
void HtmlRenderer::collect() {
  collected_ = true;
  runs_.clear();
  links_.clear();
  if (!document_ || width_ < 0) return;
  // One drawing of the whole text onto nothing notes where every piece of text went.
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  container_->startRecording();
  // Covers the whole document, because pieces outside the clip might not be drawn and would then
  // be missing from the runs.
  litehtml::position all(0, 0, std::max(width_, 1), std::max(height_, 1));
  doc(document_)->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &all);
  container_->stopRecording();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  for (const HtmlTextRun& run : container_->runs()) {
    runs_.push_back({{run.box.x, run.box.y, run.box.width, run.box.height}, run.text});
  }
  if (auto root = doc(document_)->root()) {
    for (const auto& element : root->select_all(litehtml::tstring("a"))) {
      const char* href = element->get_attr("href");
      // Anchors without an href are mere targets, so they take no place among the links that Tab
      // visits.
      if (href == nullptr) continue;
      Link link{href, {}};
      litehtml::position::vector boxes;
      element->get_inline_boxes(boxes);
      for (const auto& b : boxes)
        link.boxes.push_back({b.x, b.y, b.width, b.height});
      // An anchor without inline boxes is represented by its whole placement, so each link has at
      // least one box for the focus frame.
      if (boxes.empty()) {
        litehtml::position p = element->get_placement();
        link.boxes.push_back({p.x, p.y, p.width, p.height});
      }
      links_.push_back(std::move(link));
    }
  }
}

const std::vector<HtmlRenderer::TextRun>& HtmlRenderer::textRuns() {
  if (!collected_) collect();
  return runs_;
}

const std::vector<HtmlRenderer::Link>& HtmlRenderer::links() {
  if (!collected_) collect();
  return links_;
}

// Joins the runs from first to last, both included, and rebuilds the blanks and line breaks that
// drawing left out. An end beyond the list is cut to the last run; a first greater than last gives
// an empty text.
std::string HtmlRenderer::textOf(std::size_t first, std::size_t last) {
  const auto& runs = textRuns();
  std::string text;
  if (runs.empty() || first > last) return text;
  last = std::min(last, runs.size() - 1);
  for (std::size_t i = first; i <= last; ++i) {
    const TextRun& run = runs[i];
    // A new line starts when a run lies more than half the previous run's height lower. After a
    // run at y 0 and 20 high, one at y 24 is on a new line, while one shifted down by 4 is still
    // on the same.
    if (i > first && run.box.y > runs[i - 1].box.y + runs[i - 1].box.height / 2) {
      // A line that ended well before the right edge ended its paragraph; a full one wrapped.
      const TextRun& before = runs[i - 1];
      // At a width of 400 the limit is 280: a line ending at 250 gets a line break, one ending at
      // 350 only a space.
      bool ended = before.box.x + before.box.width < width_ * 0.7;
      if (!text.empty() && text.back() == ' ') text.pop_back();
      text += ended ? "\n" : " ";
    } else if (i > first && run.box.x > runs[i - 1].box.x + runs[i - 1].box.width &&
               !text.empty() && text.back() != ' ') {
      // Spaces are not drawn: a gap between two words on a line is one.
      text += ' ';
    }
    text += run.text;
  }
  auto end = text.find_last_not_of(" \n");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

HtmlView::HtmlView() {
  // The widget has to ask for these events, or GDK does not deliver them; being focusable is what
  // lets keys and Tab reach it.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
             Gdk::LEAVE_NOTIFY_MASK | Gdk::KEY_PRESS_MASK | Gdk::FOCUS_CHANGE_MASK);
  set_can_focus(true);
}

HtmlView::~HtmlView() = default;

void HtmlView::setHtml(const std::string& html) {
  html_ = html;
  rebuild();
}

void HtmlView::setStylesheet(const std::string& css) {
  css_ = css;
  rebuild();
}

// Needs no rebuild, since the address is used only when a link is opened.
void HtmlView::setBaseUrl(const std::string& url) {
  baseUrl_ = url;
}

void HtmlView::setLinkHandler(std::function<void(const std::string&)> handler) {
  linkHandler_ = std::move(handler);
}

// Run and link indices refer to the old text and must go with it. The new text may differ in
// height, hence the resize besides the redraw.
void HtmlView::rebuild() {
  renderer_.setContent(html_, css_);
  anchorRun_ = focusRun_ = -1;
  focusedLink_ = -1;
  queue_resize();
  queue_draw();
}

int HtmlView::heightForWidth(int width) {
  return renderer_.layout(width);
}

// Makes an href absolute: with a base ending in /help/index.html, "faq.html" becomes
// /help/faq.html. Links within the text, starting with "#", are passed on as written, and so is an
// href that cannot be resolved.
std::string HtmlView::resolve(const std::string& href) const {
  if (baseUrl_.empty() || href.empty() || href[0] == '#') return href;
  GError* error = nullptr;
  char* resolved = g_uri_resolve_relative(baseUrl_.c_str(), href.c_str(), G_URI_FLAGS_NONE, &error);
  if (resolved == nullptr) {
    if (error != nullptr) g_error_free(error);
    return href;
  }
  std::string result = resolved;
  g_free(resolved);
  return result;
}

// Returns whether a link was hit, even if no handler is set to receive it.
bool HtmlView::tapAt(int x, int y) {
  // An allocated width of 1 or less means that GTK has not placed the widget yet; the width of the
  // last layout is kept in that case.
  renderer_.layout(get_allocated_width() > 1 ? get_allocated_width() : renderer_.laidOutWidth());
  std::optional<std::string> url = renderer_.click(x, y);
  if (!url) return false;
  if (linkHandler_) linkHandler_(resolve(*url));
  return true;
}

Gtk::SizeRequestMode HtmlView::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void HtmlView::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // Asks for next to nothing, so the parent decides the width and long lines wrap instead of
  // widening the window.
  minimum = 1;
  natural = 1;
}

void HtmlView::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  // Leaves the renderer laid out at the width asked about, which need not be the one allocated in
  // the end. That is why drawing and the event handlers lay out again before they use coordinates.
  minimum = natural = renderer_.layout(width);
}

void HtmlView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = renderer_.layout(std::max(1, renderer_.laidOutWidth()));
}

void HtmlView::layoutNow() {
  renderer_.layout(get_allocated_width() > 1 ? get_allocated_width() : renderer_.laidOutWidth());
}

// Paints from back to front: selection, text, focus frame. All three use document coordinates,
// which are also the widget's.
bool HtmlView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  renderer_.layout(get_allocated_width());
  if (anchorRun_ >= 0 && focusRun_ >= 0) {
    // The selection lies behind the text, in the desktop's selection colour.
    Gdk::RGBA selected("#3584e4");
    get_style_context()->lookup_color("theme_selected_bg_color", selected);
    cr->set_source_rgba(selected.get_red(), selected.get_green(), selected.get_blue(), 0.35);
    const auto& runs = renderer_.textRuns();
    // Dragging backwards puts the focus before the anchor, so the two are ordered here and in
    // selectedText.
    auto [first, last] = std::minmax(anchorRun_, focusRun_);
    for (int i = first; i <= last && i < static_cast<int>(runs.size()); ++i) {
      const HtmlBox& b = runs[static_cast<std::size_t>(i)].box;
      int width = b.width;
      // The space up to the next selected word on the same line is selected too.
      if (i < last && i + 1 < static_cast<int>(runs.size())) {
        const HtmlBox& next = runs[static_cast<std::size_t>(i) + 1].box;
        // With a run at x 10, 30 wide, and the next at 45, the band is 35 wide and closes the gap.
        if (next.y == b.y && next.x > b.x + b.width) width = next.x - b.x;
      }
      cr->rectangle(b.x, b.y, width, b.height);
    }
    // One fill for all rectangles: where they overlap, the translucent colour is laid on once and
    // not twice.
    cr->fill();
  }
  double x1, y1, x2, y2;
  cr->get_clip_extents(x1, y1, x2, y2);
  renderer_.paint(cr->cobj(), static_cast<int>(x1), static_cast<int>(y1),
                  static_cast<int>(x2 - x1) + 1, static_cast<int>(y2 - y1) + 1);
  const auto& links = renderer_.links();
  if (has_focus() && focusedLink_ >= 0 && focusedLink_ < static_cast<int>(links.size())) {
    for (const HtmlBox& b : links[static_cast<std::size_t>(focusedLink_)].boxes) {
      get_style_context()->render_focus(cr, b.x - 2, b.y - 1, b.width + 4, b.height + 2);
    }
  }
  return true;
}

// Finds the run at a point, or the nearest one, so a drag may start or end beside the text.
// Returns -1 only if there are no runs.
int HtmlView::runAt(int x, int y) {
  const auto& runs = renderer_.textRuns();
  int best = -1;
  long bestDistance = LONG_MAX;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const HtmlBox& b = runs[i].box;
    if (b.contains(x, y)) return static_cast<int>(i);
    // Lines count first: a point beside a line takes that line's nearest piece.
    long dy = y < b.y ? b.y - y : (y >= b.y + b.height ? y - (b.y + b.height) + 1 : 0);
    long dx = x < b.x ? b.x - x : (x >= b.x + b.width ? x - (b.x + b.width) + 1 : 0);
    // A vertical pixel weighs as much as 100000 horizontal ones: a run 500 pixels away on the same
    // line scores 500 and beats one directly above at a distance of 3, which scores 300000.
    long distance = dy * 100000 + dx;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::string HtmlView::selectedText() {
  if (anchorRun_ < 0 || focusRun_ < 0) return {};
  auto [first, last] = std::minmax(anchorRun_, focusRun_);
  return renderer_.textOf(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
}

void HtmlView::selectAll() {
  // The runs must match the allocated width before their number is taken.
  layoutNow();
  const auto& runs = renderer_.textRuns();
  if (runs.empty()) return;
  anchorRun_ = 0;
  focusRun_ = static_cast<int>(runs.size()) - 1;
  queue_draw();
}

void HtmlView::clearSelection() {
  if (anchorRun_ < 0 && focusRun_ < 0) return;
  anchorRun_ = focusRun_ = -1;
  queue_draw();
}

bool HtmlView::copySelection() {
  std::string text = selectedText();
  // The false result lets the key handler pass Ctrl+C on when nothing is selected.
  if (text.empty()) return false;
  Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->set_text(text);
  return true;
}

void HtmlView::popupMenuAt(int x, int y, GdkEvent* trigger) {
  auto menu = std::make_unique<Gtk::Menu>();
  // The desktop's own wording of the two entries, as every text field offers them.
  auto* copy = Gtk::make_managed<Gtk::MenuItem>(g_dgettext("gtk30", "_Copy"), true);
  copy->set_name("html_view_menu_copy");
  // Decided as the menu opens; a new menu is built each time, so the state is current.
  copy->set_sensitive(!selectedText().empty());
  copy->signal_activate().connect([this]() { copySelection(); });
  auto* all = Gtk::make_managed<Gtk::MenuItem>(g_dgettext("gtk30", "Select _All"), true);
  all->set_name("html_view_menu_select_all");
  all->signal_activate().connect([this]() { selectAll(); });
  menu->append(*copy);
  menu->append(*all);
  menu->show_all();
  menu->attach_to_widget(*this);
  // The menu hangs below this one-pixel rectangle, its top left corner at the rectangle's bottom
  // left.
  Gdk::Rectangle at(x, y, 1, 1);
  if (get_window()) {
    menu->popup_at_rect(get_window(), at, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST,
                        trigger);
  }
  // The menu must outlive this function, or it would close at once. Storing it also destroys the
  // previous one.
  menu_ = std::move(menu);
}

bool HtmlView::on_button_press_event(GdkEventButton* event) {
  // GDK sends extra events for double and triple clicks besides the plain presses; they are not
  // handled.
  if (event->type != GDK_BUTTON_PRESS) return false;
  layoutNow();
  if (event->button == 3) {
    popupMenuAt(static_cast<int>(event->x), static_cast<int>(event->y),
                reinterpret_cast<GdkEvent*>(event));
    return true;
  }
  if (event->button != 1) return false;
  if (get_can_focus() && !is_focus()) grab_focus();
  // The press only notes where it happened. Whether it becomes a tap or a selection is settled by
  // the movement and the release.
  pressAt_ = {static_cast<int>(event->x), static_cast<int>(event->y)};
  selecting_ = false;
  return true;
}

bool HtmlView::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !pressAt_) return false;
  // A copy, so the coordinates survive the reset on the next line.
  auto [x, y] = *pressAt_;
  pressAt_.reset();
  if (selecting_) {
    selecting_ = false;
    std::string text = selectedText();
    // Selecting with the mouse fills the primary selection, the one pasted with the middle button;
    // the ordinary clipboard changes only on an explicit copy.
    if (!text.empty()) Gtk::Clipboard::get(GDK_SELECTION_PRIMARY)->set_text(text);
    return true;
  }
  clearSelection();
  // A drag that ends elsewhere is no tap.
  if (std::abs(x - static_cast<int>(event->x)) > 8 ||
      std::abs(y - static_cast<int>(event->y)) > 8) {
    return true;
  }
  tapAt(x, y);
  return true;
}

bool HtmlView::on_motion_notify_event(GdkEventMotion* event) {
  const int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
  if (pressAt_) {
    auto [px, py] = *pressAt_;
    if (!selecting_ && (std::abs(px - x) > 8 || std::abs(py - y) > 8)) {
      selecting_ = true;
      // The anchor is the run under the original press, not under the pointer, which has by then
      // moved more than 8 pixels. A movement of exactly 8 still counts as a tap.
      anchorRun_ = runAt(px, py);
    }
    if (selecting_) {
      focusRun_ = runAt(x, y);
      queue_draw();
      return true;
    }
  }
  std::string cursor = renderer_.hover(x, y);
  // The cursor is replaced only when the document's answer changes, not on every movement.
  // Anything but "pointer" shows the text cursor.
  if (cursor != cursor_ && get_window()) {
    cursor_ = cursor;
    get_window()->set_cursor(cursor == "pointer" ? Gdk::Cursor::create(get_display(), "pointer")
                                                 : Gdk::Cursor::create(get_display(), "text"));
  }
  return false;
}

void HtmlView::openLink(std::size_t index) {
  const auto& links = renderer_.links();
  if (index >= links.size() || !linkHandler_) return;
  linkHandler_(resolve(links[index].href));
}

// True means that the key was used here; false lets GTK offer it elsewhere. Return and space
// therefore act only with a focused link, and Escape only with a selection, so a surrounding
// window can still react to them.
bool HtmlView::on_key_press_event(GdkEventKey* event) {
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  if (control && (event->keyval == GDK_KEY_c || event->keyval == GDK_KEY_C ||
                  event->keyval == GDK_KEY_Insert)) {
    return copySelection();
  }
  if (control && (event->keyval == GDK_KEY_a || event->keyval == GDK_KEY_A)) {
    selectAll();
    return true;
  }
  if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
       event->keyval == GDK_KEY_space) &&
      focusedLink_ >= 0) {
    openLink(static_cast<std::size_t>(focusedLink_));
    return true;
  }
  if (event->keyval == GDK_KEY_Menu ||
      (event->keyval == GDK_KEY_F10 && (event->state & GDK_SHIFT_MASK) != 0)) {
    popupMenuAt(0, 0, reinterpret_cast<GdkEvent*>(event));
    return true;
  }
  if (event->keyval == GDK_KEY_Escape && anchorRun_ >= 0) {
    clearSelection();
    return true;
  }
  return false;
}

// Returning true keeps the focus in this widget, false lets GTK move on. With three links, Tab
// from index 2 gives 3, and Shift+Tab from 0 gives -1; both leave the widget and clear the focused
// link. Entering starts at the first link going forward and at the last going back.
bool HtmlView::on_focus(Gtk::DirectionType direction) {
  // Tab visits the links one by one; a text without links is passed over.
  layoutNow();
  const int count = static_cast<int>(renderer_.links().size());
  if (count == 0) return false;
  const bool forward = direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_DOWN ||
                       direction == Gtk::DIR_RIGHT;
  int next;
  if (!is_focus() || focusedLink_ < 0) {
    next = forward ? 0 : count - 1;
  } else {
    next = focusedLink_ + (forward ? 1 : -1);
  }
  if (next < 0 || next >= count) {
    focusedLink_ = -1;
    queue_draw();
    return false;
  }
  focusedLink_ = next;
  // Done before the focus is taken, so the accessible name is already that of the link when the
  // focus arrives.
  describeFocusedLink();
  if (!is_focus()) grab_focus();
  queue_draw();
  return true;
}

// Gives the whole widget the role and name of the focused link, since the links are not widgets of
// their own.
void HtmlView::describeFocusedLink() {
  const auto& links = renderer_.links();
  if (focusedLink_ < 0 || focusedLink_ >= static_cast<int>(links.size())) return;
  const HtmlRenderer::Link& link = links[static_cast<std::size_t>(focusedLink_)];
  // The link's text: the runs its boxes cover, in reading order.
  const auto& runs = renderer_.textRuns();
  int first = -1, last = -1;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const HtmlBox& b = runs[i].box;
    for (const HtmlBox& box : link.boxes) {
      // A run belongs to the link if its centre lies in one of the boxes, so small differences at
      // the edges do not matter: a run at x 40, 20 wide, is tested at 50.
      if (box.contains(b.x + b.width / 2, b.y + b.height / 2)) {
        if (first < 0) first = static_cast<int>(i);
        last = static_cast<int>(i);
        break;
      }
    }
  }
  std::string name =
      first >= 0 ? renderer_.textOf(static_cast<std::size_t>(first), static_cast<std::size_t>(last))
                 : std::string();
  // A link without text, such as one around a picture, is named by its address.
  if (name.empty()) name = link.href;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  if (accessible == nullptr) return;
  atk_object_set_role(accessible, ATK_ROLE_LINK);
  atk_object_set_name(accessible, name.c_str());
}

bool HtmlView::on_focus_out_event(GdkEventFocus* event) {
  // Forgetting the link makes the next Tab into the widget start from an end again.
  focusedLink_ = -1;
  queue_draw();
  return Gtk::DrawingArea::on_focus_out_event(event);
}

}  // namespace mensalo::ui
