/*
 * Shows the dashboard's filters and reports the user's choices through callbacks, without applying
 * them itself. Data comes in through update, which copies the screen state into the controls while
 * updating_ is set, so that the signals of the list and the checkbox do not come back as user
 * input. The period text has a path of its own: its candidates are kept, and one is picked again
 * whenever they or the label's width change. Colours come from restyle, which runs at construction
 * and on each theme change.
 */
#include "src/screens/management_dashboard/management_dashboard_filter_card.h"

#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/management_dashboard/dashboard_tab_bar.h"
#include "src/screens/management_dashboard/responsive_row.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// Styles the internal parts of a combo box too (its button), which a widget's own style sheet
// does not reach.
void styleTree(GtkWidget* widget, const std::string& css) {
  setWidgetStylesheet(*Glib::wrap(widget), css);
  if (GTK_IS_CONTAINER(widget)) {
    // Unlike get_children, gtk_container_forall also visits internal children. It finishes before
    // it returns, so passing the address of css is enough. The lambda captures nothing because GTK
    // takes a plain C function pointer.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          styleTree(child, *static_cast<const std::string*>(data));
        },
        const_cast<std::string*>(&css));
  }
}

// Names the buttons inside a widget's internal parts, which the keyboard reaches: for screen
// readers and, with a key, for finding them.
void nameInnerButtons(GtkWidget* widget, const std::string& name, const char* key = nullptr) {
  // The walk goes on below a button, so a button nested in it would get the same name and key. A
  // null key leaves the widget names as they are.
  if (GTK_IS_BUTTON(widget)) {
    atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
    if (key != nullptr) gtk_widget_set_name(widget, key);
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  // Name and key travel together through the single user data pointer. The pair can live on the
  // stack because the calls are over when gtk_container_forall returns.
  std::pair<const std::string*, const char*> named{&name, key};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* named = static_cast<std::pair<const std::string*, const char*>*>(data);
        nameInnerButtons(child, *named->first, named->second);
      },
      &named);
}

}  // namespace

std::string fittingLabel(Gtk::Widget& label, const std::vector<std::string>& candidates,
                         int width) {
  // Candidates are tried in order of preference, and the label itself is not changed. With text
  // widths of 180, 120 and 60 pixels, a width of 120 gives the second, and a width of 40 gives the
  // third although it is too wide. No candidates give an empty text.
  if (candidates.empty()) return {};
  auto layout = label.create_pango_layout("");
  // A new layout takes its font from the widget's style but not the attributes set on the label.
  // Without copying them, a text styled that way would be measured in the wrong size.
  if (auto* l = dynamic_cast<Gtk::Label*>(&label)) {
    if (auto attributes = l->get_attributes(); attributes.gobj() != nullptr) {
      layout->set_attributes(attributes);
    }
  }
  for (const std::string& candidate : candidates) {
    layout->set_text(candidate);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    if (w <= width) return candidate;
  }
  return candidates.back();
}

ManagementDashboardFilterCard::ManagementDashboardFilterCard(Handlers handlers)
    : DashboardCard(WidgetTheme::current().colorScheme.surfaceContainerLow, std::nullopt, kPadding),
      handlers_(std::move(handlers)) {
  set_name("management_dashboard_filter");

  firstRow_ = Gtk::make_managed<ResponsiveRow>(kSideBySideFrom, 12, 12);

  auto* listBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  listBox_ = listBox;
  listBox->set_size_request(-1, kRowHeight);
  auto* listIcon = Gtk::make_managed<ui::IconGlyph>(icons::kLocationCity, 24);
  listIcon->set_name("management_dashboard_cost_center_icon");
  listBox->pack_start(*listIcon, false, false);
  costCenters_ = Gtk::make_managed<Gtk::ComboBoxText>();
  costCenters_->set_name("management_dashboard_cost_center");
  costCenters_->set_hexpand(true);
  costCenters_->set_valign(Gtk::ALIGN_CENTER);
  // Long names are cut with an ellipsis, so they do not force the list, and with it the card, to
  // their full width.
  for (Gtk::CellRenderer* cell : costCenters_->get_cells()) {
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
    }
  }
  costCenters_->signal_changed().connect([this]() {
    // Filling the list and setting its active row in update emit this signal too. With no active
    // row the id is empty and the handler is not called.
    if (updating_) return;
    const std::string id = costCenters_->get_active_id();
    if (!id.empty() && handlers_.costCenter) handlers_.costCenter(id);
  });
  listBox->pack_start(*costCenters_, true, true);

  period_ = Gtk::make_managed<Gtk::Button>();
  period_->set_name("management_dashboard_date_range");
  period_->set_size_request(-1, kRowHeight);
  auto* periodRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  periodRow->pack_start(*Gtk::make_managed<ui::IconGlyph>(icons::kDateRange, 20), false, false);
  periodLabel_ = Gtk::make_managed<Gtk::Label>();
  periodLabel_->set_name("management_dashboard_date_range_label");
  // The ellipsis is more than a last resort for a text that is still too wide. It also lets the
  // label shrink below its current text; otherwise it would ask for the full width of that text
  // and a shorter candidate would never get its turn.
  periodLabel_->set_ellipsize(Pango::ELLIPSIZE_END);
  periodLabel_->set_single_line_mode(true);
  periodLabel_->set_justify(Gtk::JUSTIFY_CENTER);
  periodLabel_->set_hexpand(true);
  periodRow->pack_start(*periodLabel_, true, true);
  periodRow->pack_end(*Gtk::make_managed<ui::IconGlyph>(icons::kArrowDropDown, 24), false, false);
  period_->add(*periodRow);
  period_->signal_clicked().connect([this]() {
    if (handlers_.period) handlers_.period();
  });
  periodLabel_->signal_size_allocate().connect([this](Gtk::Allocation&) {
    // One posted fit serves all the allocations that arrive before it runs, since it reads the
    // label's width only then.
    if (fitPending_) return;
    // A new text inside an allocation would be laid out late: it follows right after.
    fitPending_ = true;
    Scheduler::current().post([this, alive = std::weak_ptr<bool>(alive_)]() {
      // alive_ goes with the card. This test has to come before any member is touched, because the
      // posted call can outlast the card.
      if (alive.expired()) return;
      fitPending_ = false;
      fitPeriodText();
    });
  });

  // Side by side the list takes two parts of the width and the button three.
  firstRow_->append(*listBox, 2);
  firstRow_->append(*period_, 3);
  pack_start(*firstRow_, false, false);

  quickPeriods_ = Gtk::make_managed<DashboardTabBar>("management_dashboard_quick_period",
                                                     kQuickPeriodThreshold);
  quickPeriods_->signalTapped().connect([this](int tab) {
    if (handlers_.quickPeriod) handlers_.quickPeriod(tab);
  });
  pack_start(*quickPeriods_, false, false);

  weekends_ = Gtk::make_managed<Gtk::CheckButton>();
  weekends_->set_name("management_dashboard_exclude_weekends");
  weekends_->set_hexpand(true);
  weekends_->signal_toggled().connect([this]() {
    if (updating_) return;
    if (handlers_.weekends) handlers_.weekends(weekends_->get_active());
  });
  pack_start(*weekends_, false, false);

  // The card is a sigc::trackable, so a mem_fun slot is disconnected when it is destroyed. A plain
  // lambda capturing this would stay connected to the theme signal.
  WidgetTheme::signalChanged().connect(
      sigc::mem_fun(*this, &ManagementDashboardFilterCard::restyle));
  // Gives the controls their first colours. It dereferences the widgets made above, so it has to
  // follow their creation.
  restyle();
  show_all();
}

bool ManagementDashboardFilterCard::stacked() const {
  return !firstRow_->sideBySide();
}

void ManagementDashboardFilterCard::fitPeriodText() {
  const std::string text =
      fittingLabel(*periodLabel_, periodCandidates_, periodLabel_->get_allocated_width());
  // A new text can cause another allocation, which posts another fit. Setting the text only when
  // it differs lets that cycle end once the choice is stable.
  if (periodLabel_->get_text() != text) periodLabel_->set_text(text);
}

void ManagementDashboardFilterCard::restyle() {
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  // The base class received its fill from the theme current at construction, so a theme change has
  // to set it again.
  setFill(s.surfaceContainerLow);
  const std::string outlined = "background-image:none;background-color:" + s.surface.toCss() +
                               ";color:" + s.onSurface.toCss() + ";border:1px solid " +
                               s.outline.toCss() + ";border-radius:8px;box-shadow:none;";
  styleTree(GTK_WIDGET(costCenters_->gobj()),
            "* {color:" + s.onSurface.toCss() + ";} button {" + outlined +
                "padding:4px 12px;min-height:38px;} menu, .menu {background-color:" +
                s.surfaceContainerLowest.toCss() + ";}");
  setWidgetStylesheet(*period_, "button {" + outlined + "padding:4px 12px;} button:hover {" +
                                    "background-color:" + s.primary.withAlpha(20).toCss() + ";}");
  applyTextStyle(*periodLabel_, theme.textTheme.bodyLarge, theme, s.onSurface);
  for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(period_->get_child())}) {
    if (auto* row = dynamic_cast<Gtk::Box*>(w)) {
      // The row in the button holds two glyphs around the label; the label fails the cast and
      // keeps the style applied above.
      for (Gtk::Widget* part : row->get_children()) {
        if (auto* glyph = dynamic_cast<ui::IconGlyph*>(part)) glyph->setColor(toRgba(s.primary));
      }
    }
  }
  if (auto* row = dynamic_cast<Gtk::Box*>(listBox_)) {
    for (Gtk::Widget* part : row->get_children()) {
      if (auto* glyph = dynamic_cast<ui::IconGlyph*>(part)) glyph->setColor(toRgba(s.primary));
    }
  }
  setWidgetStylesheet(*weekends_, "checkbutton { color:" + s.onSurface.toCss() +
                                      "; } check { border-color:" + s.outline.toCss() +
                                      "; } check:checked { background-color:" + s.primary.toCss() +
                                      "; color:" + s.onPrimary.toCss() + "; }");
}

void ManagementDashboardFilterCard::update(const ManagementDashboardScreenState& state,
                                           const AppLocalizations& texts) {
  // Stays set until the last line. A return added in between would leave the list and the checkbox
  // unable to report any later choice.
  updating_ = true;
  const std::string allText = texts.screen_management_dashboard_all_cost_centers();
  // The rows are rebuilt only when something visible in them differs. With three centres shown and
  // three in the state, a new label on the second stops the comparison at i = 1 and rebuilds the
  // list. The text for all centres is compared as well, so a change of language also counts.
  bool sameCenters = allText == shownAllText_ && state.costCenters.size() == shownCenters_.size();
  for (std::size_t i = 0; sameCenters && i < state.costCenters.size(); ++i) {
    sameCenters = state.costCenters[i].id == shownCenters_[i].id &&
                  state.costCenters[i].label() == shownCenters_[i].label();
  }
  if (!sameCenters) {
    costCenters_->remove_all();
    costCenters_->append(kAllCostCenters, allText);
    for (const ManagementCostCenter& c : state.costCenters)
      costCenters_->append(c.id, c.label());
    // Remembers what the rows now show, for the comparison in the next update.
    shownCenters_ = state.costCenters;
    shownAllText_ = allText;
  }
  // A chosen cost centre the list no longer holds shows nothing chosen.
  if (!costCenters_->set_active_id(state.costCenterId)) costCenters_->set_active(-1);
  // With no active row there is no text, so the accessible name falls back to the id from the
  // state.
  const std::string chosen = costCenters_->get_active_text().empty()
                                 ? state.costCenterId
                                 : std::string(costCenters_->get_active_text());
  setAccessibleName(*costCenters_, chosen);
  // The keyboard lands on the list's inner button: it says the choice too.
  nameInnerButtons(GTK_WIDGET(costCenters_->gobj()), chosen,
                   "management_dashboard_cost_center_button");

  periodCandidates_ = dateRangeLabelCandidates(state.selectedDateRange, texts.localeCode);
  // front() needs at least one candidate. The accessible name is the preferred form and stays the
  // same even when the label shows a shorter one.
  setAccessibleName(*period_, periodCandidates_.front());
  // New candidates do not have to change the label's size, so the fit cannot be left to the
  // allocation signal alone.
  fitPeriodText();

  // The order of the tabs has to match the numbering used by quickPeriodTab and by the quickPeriod
  // handler; moving an entry changes which period a number selects.
  quickPeriods_->setTabs({
      {texts.screen_management_dashboard_last_thirty_days(),
       {},
       false,
       "management_dashboard_period_last_thirty_days"},
      {texts.screen_management_dashboard_today(), {}, false, "management_dashboard_period_today"},
      {texts.screen_management_dashboard_week(), {}, false, "management_dashboard_period_week"},
      {texts.screen_management_dashboard_month(), {}, false, "management_dashboard_period_month"},
      {texts.screen_management_dashboard_year(), {}, false, "management_dashboard_period_year"},
  });
  quickPeriods_->setSelected(state.quickPeriodTab);

  // Has to come before the wrap settings: it supplies the label they are applied to.
  weekends_->set_label(texts.screen_management_dashboard_exclude_weekends());
  // The text wraps in a narrow window rather than widen the page.
  if (auto* label = dynamic_cast<Gtk::Label*>(weekends_->get_child())) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    label->set_xalign(0);
  }
  // Emits the toggled signal when the value changes, which is why updating_ is cleared only
  // afterwards.
  weekends_->set_active(state.ignoreWeekends);
  updating_ = false;
}

}  // namespace mensalo
