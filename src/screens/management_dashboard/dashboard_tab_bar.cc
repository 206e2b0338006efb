/*
 * Draws a segmented row of toggle buttons whose selection lives in an index, not in the buttons.
 * setTabs stores changed labels and rebuild makes new buttons from them; restyle then paints every
 * button from the index and the current theme. Taps, setSelected and theme changes all end in
 * restyle as well, and a tap also emits the signal. Separately, each size allocation is compared
 * with the threshold, and a crossing posts a task that lets applyMode switch between shared width
 * and scrolling.
 */
#include "src/screens/management_dashboard/dashboard_tab_bar.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/viewport.h>

#include <cmath>

#include "mensalo/async/scheduler.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// The colour dots of a tab.
class TabDots : public Gtk::DrawingArea {
 public:
  // Asks for the exact room of the dots and the gaps between them: three dots need 3 * 9 + 2 * 4 =
  // 35 px. The list must not be empty, since the gap count would be negative; rebuild makes this
  // widget only for tabs with colours.
  TabDots(std::vector<Color> colors, bool outlined)
      : colors_(std::move(colors)), outlined_(outlined) {
    const int n = static_cast<int>(colors_.size());
    set_size_request(n * DashboardTabBar::kDotSize + (n - 1) * kGap, DashboardTabBar::kDotSize);
    set_valign(Gtk::ALIGN_CENTER);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double r = DashboardTabBar::kDotSize / 2.0;
    const double cy = get_allocated_height() / 2.0;
    for (std::size_t i = 0; i < colors_.size(); ++i) {
      // The centres stand one dot and one gap apart: 4.5, 17.5 and 30.5 for the first three.
      const double cx = r + static_cast<double>(i) * (DashboardTabBar::kDotSize + kGap);
      // A stroke lies half on each side of its path, so the ringed dot is drawn with radius 4 and
      // its 1 px ring ends at 4.5, the same outer size as a plain dot.
      cr->arc(cx, cy, outlined_ ? r - 0.5 : r, 0, 2 * M_PI);
      setSourceColor(cr, colors_[i]);
      if (outlined_) {
        // Keeps the path for the ring; a plain fill would clear it and leave the stroke nothing to
        // draw.
        cr->fill_preserve();
        setSourceColor(cr, kWhite);
        cr->set_line_width(1);
        cr->stroke();
      } else {
        cr->fill();
      }
    }
    return true;
  }

 private:
  static constexpr int kGap = 4;
  std::vector<Color> colors_;
  bool outlined_;
};

}  // namespace

DashboardTabBar::DashboardTabBar(std::string key, int thresholdWidth)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), threshold_(thresholdWidth) {
  set_name(key);
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Not even the shared width holds the bar wider than its room: its threshold decides.
  scroller_->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  scroller_->set_propagate_natural_height(true);
  scroller_->set_propagate_natural_width(true);
  scroller_->set_shadow_type(Gtk::SHADOW_NONE);
  // The tabs take the keyboard and scroll themselves into view; the pane is no stop of its own.
  scroller_->set_can_focus(false);
  row_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row_->set_homogeneous(true);
  // A tab reached by Tab while scrolled out of sight is scrolled into view.
  row_->set_focus_hadjustment(scroller_->get_hadjustment());
  // A box cannot scroll by itself, so the scrolled window puts a viewport around it; applyMode
  // looks for that viewport.
  scroller_->add(*row_);
  pack_start(*scroller_, true, true);
  signal_size_allocate().connect([this](Gtk::Allocation& a) {
    // A width equal to the threshold still counts as wide. While a switch is pending, further
    // allocations post nothing, so a drag of the window edge queues one task at a time.
    const bool narrow = a.get_width() < threshold_;
    if (narrow == scrolls_ || modePending_) return;
    // Changing the layout inside an allocation would be ignored: it follows right after.
    modePending_ = true;
    // The task can run after the bar is gone; the weak pointer expires with alive_ and stops it
    // before it touches any member.
    Scheduler::current().post([this, alive = std::weak_ptr<bool>(alive_)]() {
      if (alive.expired()) return;
      modePending_ = false;
      // The width is read again here, because it may have changed since the task was posted.
      applyMode(get_allocated_width() < threshold_);
    });
  });
  themeChanged_ = WidgetTheme::signalChanged().connect([this]() { restyle(); });
  show_all();
}

DashboardTabBar::~DashboardTabBar() {
  // The handler is a lambda holding a bare this, which sigc++ does not disconnect on its own; a
  // later theme change would call into a destroyed bar.
  themeChanged_.disconnect();
}

// Switches the existing buttons between the two modes without rebuilding them. The mode is stored
// in scrolls_, from which rebuild packs later buttons the same way.
void DashboardTabBar::applyMode(bool scrolls) {
  if (scrolls == scrolls_) return;
  scrolls_ = scrolls;
  scroller_->set_policy(scrolls ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  // Scrolling, each tab keeps the width of its text in one line instead of being squeezed.
  if (auto* view = dynamic_cast<Gtk::Viewport*>(scroller_->get_child())) {
    // With the natural policy the viewport gives the row its full text width and scrolls the rest;
    // with the minimum policy the row may shrink until its labels wrap.
    view->set_hscroll_policy(scrolls ? Gtk::SCROLL_NATURAL : Gtk::SCROLL_MINIMUM);
  }
  row_->set_homogeneous(!scrolls);
  row_->set_halign(scrolls ? Gtk::ALIGN_START : Gtk::ALIGN_FILL);
  for (Gtk::ToggleButton* b : buttons_)
    gtk_box_set_child_packing(row_->gobj(), GTK_WIDGET(b->gobj()), !scrolls, !scrolls, 0,
                              GTK_PACK_START);
}

// An equal list returns early, so the buttons, their keyboard focus and the scroll position
// survive repeated calls. The selected index carries over to the new tabs by position.
void DashboardTabBar::setTabs(std::vector<TabLabel> tabs) {
  // Different sizes end the comparison before the loop, which keeps tabs_[i] in range.
  bool same = tabs.size() == tabs_.size();
  for (std::size_t i = 0; same && i < tabs.size(); ++i) {
    same = tabs[i].text == tabs_[i].text && tabs[i].colors == tabs_[i].colors &&
           tabs[i].outlined == tabs_[i].outlined && tabs[i].key == tabs_[i].key;
  }
  if (same) return;
  tabs_ = std::move(tabs);
  rebuild();
}

// Gives null for an index out of range. The pointer is good only until the next rebuild, which
// deletes the buttons.
Gtk::ToggleButton* DashboardTabBar::tab(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<std::size_t>(index)];
}

void DashboardTabBar::rebuild() {
  for (Gtk::ToggleButton* b : buttons_) {
    // gtkmm keeps a removed managed widget alive so that it can be added elsewhere, hence the
    // explicit delete.
    row_->remove(*b);
    delete b;
  }
  buttons_.clear();
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const TabLabel& tab = tabs_[i];
    auto* button = Gtk::make_managed<Gtk::ToggleButton>();
    button->set_name(tab.key);
    button->set_size_request(-1, kTabHeight);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->set_halign(Gtk::ALIGN_CENTER);
    if (!tab.colors.empty()) {
      content->pack_start(*Gtk::make_managed<TabDots>(tab.colors, tab.outlined), false, false);
    }
    auto* text = Gtk::make_managed<Gtk::Label>(tab.text);
    text->set_line_wrap(true);
    text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    text->set_lines(2);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->set_justify(Gtk::JUSTIFY_CENTER);
    content->pack_start(*text, false, false);
    button->add(*content);
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(button->gobj()))) {
      atk_object_set_role(accessible, ATK_ROLE_PAGE_TAB);
      atk_object_set_name(accessible, tab.text.c_str());
    }
    const int index = static_cast<int>(i);
    // The index is captured by value and stays right because any change of the list replaces all
    // buttons.
    button->signal_clicked().connect([this, index]() { onTabClicked(index); });
    row_->pack_start(*button, !scrolls_, !scrolls_);
    buttons_.push_back(button);
  }
  row_->show_all();
  restyle();
}

// An index without a tab is ignored, so the tabs must be set before the selection.
void DashboardTabBar::setSelected(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  selected_ = index;
  restyle();
}

// A click flips a toggle button even if it was already active. Restyling presses it again, so
// tapping the selected tab leaves it selected and still emits its index.
void DashboardTabBar::onTabClicked(int index) {
  if (updating_) return;
  selected_ = index;
  restyle();
  tapped_.emit(index);
}

void DashboardTabBar::restyle() {
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  setWidgetStylesheet(*scroller_, "scrolledwindow { background-color:" +
                                      s.surfaceContainerHighest.toCss() + "; border-radius:8px; }");
  // set_active emits clicked whenever it changes a button. Without this flag, that would re-enter
  // onTabClicked, move the selection and report taps nobody made.
  updating_ = true;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    Gtk::ToggleButton* b = buttons_[i];
    const bool on = static_cast<int>(i) == selected_;
    b->set_active(on);
    const Color fg = on ? s.onPrimary : s.onSurface;
    const std::string bg = on ? s.primary.toCss() : std::string("transparent");
    setWidgetStylesheet(
        *b, "button { background-image:none; background-color:" + bg + "; color:" + fg.toCss() +
                "; border-radius:8px; padding:2px 12px; min-height:0; box-shadow:none; }"
                "button:hover { background-color:" +
                (on ? lerpColor(s.primary, s.onPrimary, 0.08) : s.primary.withAlpha(20)).toCss() +
                "; }"
                "button:focus { outline: 2px solid " +
                (on ? s.onPrimary : s.primary).toCss() + "; outline-offset:-4px; }");
    // The text colour is also applied to the label itself, along with the theme's font; the casts
    // pass over the dots, which keep their own colours.
    if (auto* content = dynamic_cast<Gtk::Box*>(b->get_child())) {
      for (Gtk::Widget* child : content->get_children()) {
        if (auto* label = dynamic_cast<Gtk::Label*>(child)) {
          TextStyle style = theme.textTheme.labelLarge;
          applyTextStyle(*label, style, theme, fg);
        }
      }
    }
  }
  updating_ = false;
}

}  // namespace mensalo
