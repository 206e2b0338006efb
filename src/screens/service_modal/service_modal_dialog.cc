/*
 * Shows one notice as a dialog and stores the wish to hide it. show fills a State that the dialog
 * and the close callback share, so the choice outlives the widgets. The body widgets are made
 * before the base class, because the frame's parameters need them, and a delegating constructor
 * passes them on. The OK button and the close callback both end in
 * persistDismissPreferenceIfNeeded, which acts once per State. The HTML text is laid out for a
 * remembered width, which a later allocation corrects.
 */
#include "src/screens/service_modal/service_modal_dialog.h"

#include <glib-object.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <any>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/map_reader.h"
#include "src/provider/service_provider.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "src/services/url_service.h"
#include "src/services/util_service.h"
#include "src/themes/app_html_theme_data.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/text_line_height.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr char32_t kOkIcon = icons::kClose;
constexpr double kMaxWidth = 540;
// The text's width in a dialog of full width: the frame's margins and the scrollbar gutter off.
constexpr int kTextWidth = 540 - 2 * 20 - 20;

// rfind with position 0 can match only at the very start, so the rest of a long text is not
// searched.
bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The part of the tree the dialog was opened from may be gone by the time it closes.
class WeakWidget {
 public:
  explicit WeakWidget(Gtk::Widget& widget) { g_weak_ref_init(&ref_, widget.gobj()); }
  ~WeakWidget() { g_weak_ref_clear(&ref_); }
  // GObject keeps the address of ref_ while the weak reference is set, so a copy at another
  // address would not be known to it.
  WeakWidget(const WeakWidget&) = delete;
  WeakWidget& operator=(const WeakWidget&) = delete;

  // A strong reference while the widget lives, else null; release with g_object_unref.
  GtkWidget* lock() { return static_cast<GtkWidget*>(g_weak_ref_get(&ref_)); }

 private:
  GWeakRef ref_;
};

}  // namespace

// Plain pointers that own nothing; they carry the widgets from makeParts to the frame's parameters
// and then to the dialog's members.
struct ServiceModalDialog::Parts {
  ui::HtmlView* html = nullptr;
  Gtk::Switch* toggle = nullptr;
  Gtk::Widget* toggleRow = nullptr;
  Gtk::Button* ok = nullptr;
  Gtk::Label* toggleTitle = nullptr;
  Gtk::Label* toggleSubtitle = nullptr;
};

struct ServiceModalDialog::State {
  State(Gtk::Widget& context, ServiceModalData data) : data(std::move(data)), context(context) {}

  ServiceModalData data;
  // Mirrors the switch, so the choice can still be read when the widget is gone.
  bool hideSwitch = false;
  // Set by the first pass through persistDismissPreferenceIfNeeded; the close callback that
  // follows an OK click then does nothing.
  bool dismissHandled = false;
  // The record and its store as the context saw them when the dialog opened.
  std::shared_ptr<Settings> settings;
  // Stays null when no provider was found at opening; the store is then looked up again when the
  // choice is saved.
  SettingsService* settingsService = nullptr;
  WeakWidget context;
};

namespace {

// Without a catalogue the switch's texts are empty, while the button falls back to "OK" so that it
// keeps a label.
ServiceModalDialog::Parts makeParts(Gtk::Widget& context) {
  auto catalogue = AppLocalizations::of(context);
  ServiceModalDialog::Parts parts;
  parts.html = Gtk::make_managed<ui::HtmlView>();
  parts.html->set_name("service_modal_html");

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  parts.toggleTitle = Gtk::make_managed<Gtk::Label>(
      catalogue ? catalogue->screen_service_modal_toggle_hide_title() : std::string());
  parts.toggleTitle->set_name("service_modal_toggle_title");
  parts.toggleSubtitle = Gtk::make_managed<Gtk::Label>(
      catalogue ? catalogue->screen_service_modal_toggle_hide_sub_title() : std::string());
  parts.toggleSubtitle->set_name("service_modal_toggle_sub_title");
  for (Gtk::Label* label : {parts.toggleTitle, parts.toggleSubtitle}) {
    label->set_xalign(0);
    label->set_line_wrap(true);
    texts->pack_start(*label, false, false);
  }
  row->pack_start(*texts, true, true);
  parts.toggle = Gtk::make_managed<Gtk::Switch>();
  parts.toggle->set_name("service_modal_hide_switch");
  parts.toggle->set_valign(Gtk::ALIGN_CENTER);
  // The switch looks as every switch does (the theme's); its title names it.
  a11y::labelControl(*parts.toggleTitle, *parts.toggle);
  row->pack_start(*parts.toggle, false, false);
  row->set_name("service_modal_hide_row");
  parts.toggleRow = row;

  parts.ok = static_cast<Gtk::Button*>(makeFilledIconButton(
      kOkIcon, catalogue ? catalogue->util_alert_dialog_action_ok() : std::string("OK")));
  parts.ok->set_name("service_modal_ok");
  return parts;
}

DefaultDialogParams paramsFor(const ServiceModalData& data, const ServiceModalDialog::Parts& parts,
                              Gtk::Widget& context) {
  auto catalogue = AppLocalizations::of(context);
  DefaultDialogParams params;
  params.title = data.title
                     ? *data.title
                     : (catalogue ? catalogue->util_alert_dialog_title_info() : std::string());
  params.children = {parts.html};
  params.footer = {parts.toggleRow};
  params.actions = {parts.ok};
  params.maxWidth = kMaxWidth;
  return params;
}

}  // namespace

// The state is copied here, not moved: the target constructor still needs it, and makeParts must
// run before the base class is built.
ServiceModalDialog::ServiceModalDialog(Gtk::Widget& context, std::shared_ptr<State> state,
                                       std::string website)
    : ServiceModalDialog(context, state, std::move(website), makeParts(context)) {}

// The base class is initialised first and reads state->data; only then is state moved into state_.
// The body must therefore use state_, as state is empty by then.
ServiceModalDialog::ServiceModalDialog(Gtk::Widget& context, std::shared_ptr<State> state,
                                       std::string website, const Parts& parts)
    : DefaultDialog(paramsFor(state->data, parts, context)),
      state_(std::move(state)),
      website_(std::move(website)),
      html_(parts.html),
      switch_(parts.toggle),
      toggleTitle_(parts.toggleTitle),
      toggleSubtitle_(parts.toggleSubtitle),
      textWidth_(kTextWidth) {
  set_name("service_modal_dialog");
  html_->setHtml(state_->data.html);
  html_->setLinkHandler([this](const std::string& href) { openLink(href); });
  // Copied on each change, since the close callback sees only the State and not the switch.
  switch_->property_active().signal_changed().connect(
      [this]() { state_->hideSwitch = switch_->get_active(); });
  parts.ok->signal_clicked().connect([this]() {
    // The choice is stored before the dialog goes, as the close handler would.
    persistDismissPreferenceIfNeeded(*state_);
    UtilService::closeDialog(*this);
  });
  // The scroll view asks the text for its height before it knows the width: it is told the width
  // the text will have, and again whenever the allocation says otherwise.
  html_->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // Only a new width needs a new layout. textWidth_ starts at 540 - 40 - 20 = 480; an allocation
    // 300 wide stores 300 and lays the text out again, and a second one at 300 stops here.
    if (allocation.get_width() == textWidth_) return;
    textWidth_ = allocation.get_width();
    const int before = html_->renderer().layout(textWidth_);
    // Posted so that the resize is asked for outside the running allocation. The dialog may be
    // gone by then, so the lambda holds its own share of the alive flag and tests it before
    // touching html.
    Scheduler::current().post([html = html_, before, alive = alive_]() {
      if (*alive && html->get_allocated_height() != before) html->queue_resize();
    });
  });
  // sigc::mem_fun ties the slot to this widget's lifetime, so a theme change after the dialog is
  // gone does not reach it.
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &ServiceModalDialog::restyle));
  restyle();
  show_all();
}

ServiceModalDialog::~ServiceModalDialog() {
  *alive_ = false;
}

bool ServiceModalDialog::hideSwitch() const {
  return state_->hideSwitch;
}

void ServiceModalDialog::restyle() {
  const Theme& theme = WidgetTheme::current();
  HtmlStyles styles = buildAppHtmlStyles(theme);
  // Links stand out in every tenant, whatever its HTML theme says.
  auto link = std::find_if(styles.begin(), styles.end(),
                           [](const auto& rule) { return rule.first == "a"; });
  // Without a rule for links one is appended. The insertion can invalidate the iterator found
  // before, so it is taken anew from the end.
  if (link == styles.end()) {
    styles.emplace_back("a", HtmlStyle{});
    link = std::prev(styles.end());
  }
  link->second.color = theme.colorScheme.primary;
  link->second.textDecoration = "underline";
  html_->setStylesheet(htmlStylesToCss(styles));
  // The returned height is not used; the call has the text measured for the remembered width under
  // the new rules.
  html_->heightForWidth(textWidth_);

  TextStyle title = theme.textTheme.bodyLarge;
  // The theme's general font steps in only where the text style names none; the same holds for the
  // subtitle below.
  if (!title.fontFamily) title.fontFamily = theme.fontFamily;
  title.color = theme.colorScheme.onSurface;
  styleLabel(*toggleTitle_, title);
  TextStyle subtitle = theme.textTheme.bodyMedium;
  if (!subtitle.fontFamily) subtitle.fontFamily = theme.fontFamily;
  subtitle.color = theme.colorScheme.onSurfaceVariant;
  styleLabel(*toggleSubtitle_, subtitle);
}

// Only an address with a leading slash is joined. "/menu" and a site ending in one slash give the
// site followed by "/menu" with a single slash between them; "/menu" with a blank site, or
// "menu.html" with any site, comes back trimmed but otherwise unchanged.
std::string ServiceModalDialog::linkTarget(const std::string& href, const std::string& website) {
  std::string address = trimmed(href);
  if (address.empty()) return {};
  if (startsWith(address, "http://") || startsWith(address, "https://") ||
      startsWith(address, "mailto:") || startsWith(address, "tel:")) {
    return address;
  }
  if (address[0] == '/') {
    std::string base = trimmed(website);
    if (base.empty()) return address;
    if (base.back() == '/') base.pop_back();
    return base + address;
  }
  return address;
}

void ServiceModalDialog::openLink(const std::string& href) const {
  std::string target = linkTarget(href, website_);
  if (target.empty()) return;
  // A notice file comes from outside: the URL service lets only web, mail and telephone links
  // leave the program.
  unawaited(UrlService::open(target));
}

// For example " a ", "a", "" and "b" become "a" and "b". The comparison follows the trimming, so
// entries that differ only in outer blanks count as repeats.
std::vector<std::string> ServiceModalDialog::cleanedHashes(const std::vector<std::string>& hashes) {
  std::vector<std::string> cleaned;
  for (const std::string& entry : hashes) {
    std::string hash = trimmed(entry);
    if (hash.empty() || std::find(cleaned.begin(), cleaned.end(), hash) != cleaned.end()) continue;
    cleaned.push_back(std::move(hash));
  }
  return cleaned;
}

void ServiceModalDialog::persistDismissPreferenceIfNeeded(State& state) {
  if (state.dismissHandled) return;
  // Set before the checks below, so a close with the switch off also counts as handled.
  state.dismissHandled = true;
  const std::string hash = trimmed(state.data.hash);
  // A notice with a blank hash could not be told from others, so it is not stored even with the
  // switch on.
  if (!state.hideSwitch || hash.empty()) return;
  std::shared_ptr<Settings> settings = state.settings;
  SettingsService* store = state.settingsService;
  // lock gives a strong reference that keeps the widget alive during the lookup; it has to be
  // released below. If the widget is gone, the record and store from the opening are used.
  if (GtkWidget* context = state.context.lock()) {
    // A record loaded anew since the dialog opened is the one to change.
    if (auto current = ServiceProvider::maybeOf(*Glib::wrap(context))) {
      if (current->settings) settings = current->settings;
      if (store == nullptr) store = &current->service<SettingsService>();
    }
    g_object_unref(context);
  }
  if (!settings || store == nullptr) return;
  std::vector<std::string> hashes = cleanedHashes(settings->hiddenServiceModalHashes);
  // An already hidden notice needs no save, and the record is left as it is.
  if (std::find(hashes.begin(), hashes.end(), hash) != hashes.end()) return;
  hashes.push_back(hash);
  // The cleaned list replaces the stored one, so old blanks and repeats go with this save.
  settings->hiddenServiceModalHashes = std::move(hashes);
  unawaited(store->saveSettings(settings));
}

Future<void> ServiceModalDialog::show(Gtk::Widget& context, const ServiceModalData& data) {
  auto state = std::make_shared<State>(context, data);
  std::string website;
  if (ServiceProvider* provider = ServiceProvider::maybeOf(context)) {
    state->settings = provider->settings;
    state->settingsService = &provider->service<SettingsService>();
    website = TenantConfig::of(provider->tenant).company.website;
  } else {
    website = TenantConfig::of(AuthenticationService::currentTenant()).company.website;
  }
  // The constructor is private, so std::make_unique could not call it; the pointer goes straight
  // into its owner.
  std::unique_ptr<Gtk::Widget> dialog(new ServiceModalDialog(context, state, std::move(website)));
  Future<std::any> closed =
      UtilService::openDialog(context, std::move(dialog), true, std::string(kGuardKey));
  Promise<void> done;
  // The callback holds its own share of the state and touches no widget of the dialog, so it may
  // run after the dialog is destroyed. The future completes once the save has been started, not
  // once it is finished.
  closed.then([state, done](const Future<std::any>&) mutable {
    // Barrier, Escape, the close cross or any other pop: the choice is stored all the same.
    persistDismissPreferenceIfNeeded(*state);
    done.setValue();
  });
  return done.future();
}

}  // namespace mensalo
