/*
 * Turns a flat list of failed calculations into a column of expandable rows, grouped by reason and
 * stage and then by cost centre. The list widget groups the records once while it is built, puts a
 * divider and a heading before each group and adds one row per cost centre. A row turns its
 * records into labels at construction and keeps no reference to them. From then on its only
 * changing state is whether the revealer shows the details, and header clicks change it through
 * setExpanded.
 */
#include "src/screens/management_dashboard/management_dashboard_failures.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <algorithm>
#include <map>
#include <set>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/management_dashboard/management_dashboard_parts.h"
#include "src/screens/management_dashboard/management_dashboard_status.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"
#include "src/widgets/wrap_box.h"

namespace mensalo {

// Linear searches instead of a sorted map keep groups, cost centres and records in input order.
// Records (late, load, A), (late, save, B), (late, load, C) and (late, load, A) give first the
// group late/load, with two records under A and one under C, then late/save with B.
std::vector<FailureGroup> groupFailures(const std::vector<ManagementDashboardFailure>& failures) {
  std::vector<FailureGroup> groups;
  for (const ManagementDashboardFailure& f : failures) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const FailureGroup& g) {
      return g.reason == f.reason && g.stage == f.stage;
    });
    if (group == groups.end()) {
      groups.push_back({f.reason, f.stage, {}});
      // push_back may move the elements and invalidate the iterator from the search, so it is
      // taken anew from the end. The cost centre below needs the same.
      group = groups.end() - 1;
    }
    auto center = std::find_if(group->costCenters.begin(), group->costCenters.end(),
                               [&](const auto& entry) { return entry.first == f.costCenterId; });
    if (center == group->costCenters.end()) {
      group->costCenters.push_back({f.costCenterId, {}});
      center = group->costCenters.end() - 1;
    }
    center->second.push_back(f);
  }
  return groups;
}

std::string costCenterFailureTitle(const std::string& name,
                                   const std::vector<ManagementDashboardFailure>& records,
                                   const AppLocalizations& texts) {
  // The set drops repeated months and sorts them as text: months b, a, b are listed as "a, b",
  // while a, b, c give the localised text for a count of 3.
  std::set<std::string> months;
  for (const auto& r : records)
    months.insert(r.month);
  std::string list;
  if (months.size() > 2) {
    list =
        texts.screen_management_dashboard_failure_months(static_cast<std::int64_t>(months.size()));
  } else {
    for (const std::string& m : months) {
      if (!list.empty()) list += ", ";
      list += m;
    }
  }
  return name + " · " + list;
}

CostCenterFailureRow::CostCenterFailureRow(const std::string& key, const std::string& name,
                                           const std::vector<ManagementDashboardFailure>& records,
                                           const AppLocalizations& texts, const Theme& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name(key);
  const ColorScheme& s = theme.colorScheme;
  auto* header = Gtk::make_managed<Gtk::Button>();
  header->set_name(key + "_header");
  header->get_style_context()->add_class("text");
  setWidgetCss(*header,
               "background-color:transparent;padding:6px 0;color:" + s.onSurface.toCss() + ";");
  auto* headerRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  const std::string title = costCenterFailureTitle(name, records, texts);
  auto* label = makeTextLabel(title, theme.textTheme.bodyMedium, theme, s.onSurface);
  headerRow->pack_start(*label, true, true);
  // Starts as the expand arrow because a new revealer hides its child.
  auto* arrow = Gtk::make_managed<ui::IconGlyph>(icons::kExpandMore, 24);
  arrow->setColor(toRgba(s.onSurfaceVariant));
  arrow_ = arrow;
  headerRow->pack_end(*arrow, false, false);
  header->add(*headerRow);
  setAccessibleName(*header, title);
  pack_start(*header, false, false);

  details_ = Gtk::make_managed<Gtk::Revealer>();
  // The details appear and vanish in one step, without an animated resize of the rows below.
  details_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_NONE);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->property_margin_start() = 12;
  content->property_margin_bottom() = 12;
  for (const ManagementDashboardFailure& r : records) {
    content->pack_start(*makeTextLabel(r.month, theme.textTheme.labelLarge, theme, s.onSurface),
                        false, false);
    auto* facts = Gtk::make_managed<WrapBox>(12, 4);
    // A record without an error number, or with no attempts, gets no label for it rather than an
    // empty or zero one.
    if (r.errorNum) {
      facts->append(*makeTextLabel("ArangoDB: " + std::to_string(*r.errorNum),
                                   theme.textTheme.bodySmall, theme, s.onSurfaceVariant));
    }
    if (r.attempts > 0) {
      facts->append(*makeTextLabel(texts.screen_management_dashboard_failure_attempts(r.attempts),
                                   theme.textTheme.bodySmall, theme, s.onSurfaceVariant));
    }
    content->pack_start(*facts, false, false);
    // Without a retry time the row shows the manual retry text; otherwise the time is formatted
    // for the catalogue's locale.
    const std::string retry = r.retryAt ? texts.screen_management_dashboard_retry_after(
                                              dateTimeText(*r.retryAt, texts.localeCode))
                                        : texts.screen_management_dashboard_retry_manual();
    content->pack_start(*makeTextLabel(retry, theme.textTheme.bodySmall, theme, s.onSurfaceVariant),
                        false, false);
  }
  details_->add(*content);
  pack_start(*details_, false, false);
  header->signal_clicked().connect([this]() { setExpanded(!expanded()); });
  show_all();
}

// The revealer's own flag is the only record of the state, so there is no second copy to keep in
// step.
bool CostCenterFailureRow::expanded() const {
  return details_->get_reveal_child();
}

void CostCenterFailureRow::setExpanded(bool expanded) {
  // Flag, arrow and accessible state change together here. Changing the revealer directly would
  // leave the other two showing the old state.
  details_->set_reveal_child(expanded);
  // arrow_ is declared as a plain widget; the cast relies on the constructor having stored an
  // IconGlyph in it.
  static_cast<ui::IconGlyph*>(arrow_)->setCodepoint(expanded ? icons::kExpandLess
                                                             : icons::kExpandMore);
  // The header is found as the first child, which holds as long as the constructor packs it before
  // the details. A widget packed ahead of it would get the notification instead.
  if (auto* header = get_children().empty() ? nullptr : get_children().front()) {
    if (AtkObject* accessible = gtk_widget_get_accessible(header->gobj())) {
      atk_object_notify_state_change(accessible, ATK_STATE_EXPANDED, expanded);
    }
  }
}

ManagementDashboardFailures::ManagementDashboardFailures(
    const std::vector<ManagementDashboardFailure>& failures,
    const std::vector<ManagementCostCenter>& costCenters, const AppLocalizations& texts,
    const Theme& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("management_dashboard_failures");
  const ColorScheme& s = theme.colorScheme;
  // emplace keeps the first label if two cost centres share an id.
  std::map<std::string, std::string> labels;
  for (const ManagementCostCenter& c : costCenters)
    labels.emplace(c.id, c.label());
  // The vector returned by groupFailures lives until the loop ends, which is long enough because
  // the rows only read it while they are constructed.
  for (const FailureGroup& group : groupFailures(failures)) {
    pack_start(*makeDivider(theme), false, false);
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    heading->property_margin_top() = 8;
    heading->property_margin_bottom() = 8;
    heading->pack_start(
        *makeTextLabel(texts.screen_management_dashboard_failure_reason(group.reason),
                       theme.textTheme.titleSmall, theme, s.onSurface),
        false, false);
    heading->pack_start(
        *makeTextLabel(texts.screen_management_dashboard_failure_stage(group.stage) + " · " +
                           texts.screen_management_dashboard_failure_centers(
                               static_cast<std::int64_t>(group.costCenters.size())),
                       theme.textTheme.bodySmall, theme, s.onSurfaceVariant),
        false, false);
    pack_start(*heading, false, false);
    for (const auto& [id, records] : group.costCenters) {
      auto found = labels.find(id);
      // An id without an entry in costCenters is shown as it stands, so its failures still appear.
      const std::string name = found != labels.end() ? found->second : id;
      // Reason late, stage load and id 7 give "management_dashboard_failure_late_load_7"; the
      // row's button has the same name with "_header" added.
      const std::string key =
          "management_dashboard_failure_" + group.reason + "_" + group.stage + "_" + id;
      pack_start(*Gtk::make_managed<CostCenterFailureRow>(key, name, records, texts, theme), false,
                 false);
    }
  }
  show_all();
}

}  // namespace mensalo
