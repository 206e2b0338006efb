/*
 * Leads a new customer from choosing a school to a filled-in registration. The state in state_
 * decides what is shown: rebuild() empties the body and puts in one view, which is the selection,
 * the scanner, a progress indicator, the wizard or the success notice. Inside the wizard, pages
 * are built only once their step is reachable; forward() checks the current step, opens the next
 * one and moves there. Larger changes set the state first and then call rebuild(), while smaller
 * ones update the header, the cards or the Send button in place. Coroutines test an alive token
 * after waiting, because the screen may be gone by then.
 */
#include "src/screens/registration/registration_screen.h"
#include "src/extensions/icon_glyphs.h"
#include "src/widgets/circular_progress_indicator.h"
#include "src/widgets/discard_widget.h"

#include <atk/atk.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <algorithm>

#include "mensalo/async/scheduler.h"
#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/config/tenant_config.h"
#include "src/extensions/display_language.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/registration/qr_code_scanner.h"
#include "src/screens/registration/registration_cards.h"
#include "src/screens/registration/registration_legal_texts.h"
#include "src/screens/registration/registration_search_card.h"
#include "src/screens/registration/registration_step_header.h"
#include "src/services/registration_service.h"
#include "src/services/router_service.h"
#include "src/services/util_service.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/page_swipe.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using AL = AppLocalizations;

constexpr int kGap = 15;
constexpr unsigned kPageTransitionMs = 300;

// A column that takes at most its width and stands in the middle of wider windows: a form
// stretched over a whole desktop window is hard to read.
class ReadableColumn : public Gtk::Box {
 public:
  static constexpr int kMaxWidth = 760;
  ReadableColumn() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kGap) { set_halign(Gtk::ALIGN_CENTER); }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    // A centred widget gets no more than its natural width, so this value is the cap. Content with
    // a minimum of 300 asks for 760 and can shrink towards 300 in a narrow window; a minimum of
    // 800 gives 800, since the natural width must not be below the minimum.
    natural = std::max(minimum, kMaxWidth);
  }
};

// A filled button with an icon before or after its label; the icon fades with the label.
Gtk::Button* iconButton(const std::string& name, char32_t icon, const std::string& label,
                        bool iconAfter) {
  // The button is managed, so the container it is packed into owns it and deletes it.
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(icon, 18);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  if (iconAfter) {
    row->pack_start(*text, false, false);
    row->pack_start(*glyph, false, false);
  } else {
    row->pack_start(*glyph, false, false);
    row->pack_start(*text, false, false);
  }
  button->add(*row);
  // Connected before the button is handed out, so a caller that makes it insensitive right away,
  // as for Back on the first page, also gets the faded icon.
  button->signal_state_flags_changed().connect([button, glyph](Gtk::StateFlags) {
    glyph->set_opacity(button->is_sensitive() ? 1.0 : 0.38);
  });
  button->show_all();
  return button;
}

Gtk::Label* wrapped(const std::string& name, const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word when the word alone is wider than the line, so that one long word does
  // not force the page wider.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->get_style_context()->add_class("text-bodyLarge");
  return label;
}

bool startsWith(const std::string& text, const char* prefix) {
  // With start position 0, rfind can match only at the beginning, so the rest of the text is not
  // searched: "/login/registration" starts with "/login", "/a/login" does not.
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

RegistrationScreen::RegistrationScreen() : Screen("screen_registration") {}

// Defined here because the header only forward declares the types its unique_ptr members hold, and
// deleting them needs the complete types.
RegistrationScreen::~RegistrationScreen() = default;

// Takes the message as a pointer to a member function of the localizations. Without localizations,
// and so before onAttached() too, the result is an empty string.
std::string RegistrationScreen::text(std::string (AppLocalizations::*message)() const) const {
  return l10n_ ? ((*l10n_).*message)() : std::string();
}

// Valid only after onAttached() has set the pointer.
RegistrationService& RegistrationScreen::service() {
  return *service_;
}

// The tenant, the service and the texts are set first, because everything built below reads them.
void RegistrationScreen::onAttached(ServiceProvider& provider) {
  tenant_ = provider.tenant;
  service_ = &provider.service<RegistrationService>();
  l10n_ = AppLocalizations::of(*this);
  const TenantConfig& config = TenantConfig::of(tenant_);

  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body_->set_name("registration_body");
  body_->set_vexpand(true);
  ContentScreenParams params;
  params.title = text(&AL::navigation_drawer_label_registration);
  params.headerImage =
      config.branding.registrationHeaderImage.value_or(RegistrationScreen::kDefaultHeaderImage);
  params.scrollable = false;
  params.children = {body_};
  auto* frame = Gtk::make_managed<ContentScreen>(std::move(params));
  frame->set_vexpand(true);
  // The body fills the sheet: each view scrolls by itself.
  if (auto* sheet = dynamic_cast<Gtk::Box*>(body_->get_parent())) {
    sheet->child_property_expand(*body_) = true;
    sheet->child_property_fill(*body_) = true;
  }
  pack_start(*frame, true, true);
  tabBar_ = buildTabBar();
  pack_start(*tabBar_, false, false);
  show_all();
  // This call is for the look of the tabs, so the tab bar must exist by now. It rebuilds only when
  // the scan state changes, so the first view comes from rebuild(). That call is also last because
  // show_all() has just made the tab bar visible, and rebuild() decides whether it stays so.
  setScanActive(false);
  rebuild();
}

// Asks the router first, then the last path the router service knows, and falls back to "/logout".
// A location "/login/registration" gives "/login", and the search pages are then pushed below that
// area.
std::string RegistrationScreen::registrationBaseRoute() const {
  auto areaOf = [](const std::string& path) -> std::optional<std::string> {
    if (startsWith(path, "/logout")) return std::string("/logout");
    if (startsWith(path, "/login")) return std::string("/login");
    return std::nullopt;
  };
  if (Router* router = Router::of(*this)) {
    const LocationState& state = router->state();
    // The matched location can be empty; the path of the URI stands in for it then.
    const std::string& location =
        state.matchedLocation.empty() ? state.uri.path : state.matchedLocation;
    if (auto area = areaOf(location)) return *area;
  }
  const auto& last =
      ServiceProvider::serviceOf<RouterService>(const_cast<RegistrationScreen&>(*this)).currentPath;
  if (last) {
    if (auto area = areaOf(*last)) return *area;
  }
  return "/logout";
}

// ---- Views ----------------------------------------------------------------------------------

void RegistrationScreen::rebuild() {
  // Before onAttached() there is no body to fill.
  if (body_ == nullptr) return;
  // The scanner is owned here; the other views go with the next turn.
  if (scanner_) body_->remove(*scanner_);
  scanner_.reset();
  discardChildren(*body_);
  // The widgets behind these pointers are being discarded. Null tells updateHeader(),
  // updateSendButton(), goToStep() and focusFirstError() that no wizard is shown, so none of them
  // touches an old widget.
  header_ = nullptr;
  pages_ = nullptr;
  sendButton_ = nullptr;
  pagesBuilt_ = 0;
  Gtk::Widget* view = nullptr;
  // The order of the tests matters. After a successful submit the school is still selected and the
  // steps are still filled, so registrationDone has to be asked before the wizard's conditions. A
  // selected school with empty steps is the state in which setSchool() waits for the options,
  // hence the progress indicator.
  if (state_.registrationDone) {
    view = buildSuccessNotice();
  } else if (state_.scanActive) {
    view = buildScanner();
  } else if (!state_.selectedSchool) {
    view = buildSelectionView();
  } else if (state_.steps.empty()) {
    auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
        36, 4, WidgetTheme::current().colorScheme.primary);
    spinner->set_name("registration_loading");
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    view = spinner;
  } else {
    view = buildWizard();
  }
  view->set_vexpand(true);
  body_->pack_start(*view, true, true);
  body_->show_all();
  // The tabs switch between search and scan, so they are hidden as soon as a school is chosen, and
  // on the success notice.
  if (tabBar_ != nullptr) tabBar_->set_visible(!state_.selectedSchool && !state_.registrationDone);
}

Gtk::Widget* RegistrationScreen::buildSelectionView() {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kGap);
  column->set_name("registration_selection_view");
  column->pack_start(*wrapped("registration_select_method_1",
                              text(&AL::screen_registration_screen_select_school_method_1)),
                     false, false);
  Gtk::Button* search =
      iconButton("registration_select_search", icons::kSearch,
                 text(&AL::screen_registration_screen_select_button_title_search), false);
  search->set_halign(Gtk::ALIGN_START);
  // A click handler cannot wait, so the coroutine is started and left to run; it checks by itself
  // whether the screen still exists when the search page closes.
  search->signal_clicked().connect([this]() { unawaited(findSchool()); });
  column->pack_start(*search, false, false);
  column->pack_start(*wrapped("registration_select_method_2",
                              text(&AL::screen_registration_screen_select_school_method_2)),
                     false, false);
  Gtk::Button* scan =
      iconButton("registration_select_scan", icons::kQrCodeScanner,
                 text(&AL::screen_registration_screen_select_button_title_scan), false);
  scan->set_halign(Gtk::ALIGN_START);
  // The same path as the scan tab, so the tab's marking follows this button too.
  scan->signal_clicked().connect([this]() { setScanActive(true); });
  column->pack_start(*scan, false, false);
  scroller->add(*column);
  return scroller;
}

Gtk::Widget* RegistrationScreen::buildSuccessNotice() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kGap);
  column->set_name("registration_success_notice");
  const std::string error = WidgetTheme::current().colorScheme.error.toCss();
  for (auto [name, message] :
       {std::pair{"registration_notice_success", &AL::screen_registration_notice_success},
        std::pair{"registration_notice_success_spam",
                  &AL::screen_registration_notice_success_spam}}) {
    Gtk::Label* label = wrapped(name, text(message));
    label->set_xalign(1);
    label->set_justify(Gtk::JUSTIFY_RIGHT);
    setWidgetCss(*label, "color:" + error + ";");
    column->pack_start(*label, false, false);
  }
  Gtk::Button* back = iconButton("registration_notice_success_button", icons::kArrowBack,
                                 text(&AL::screen_registration_notice_success_button), false);
  back->set_halign(Gtk::ALIGN_END);
  back->signal_clicked().connect([this]() {
    Router* router = Router::of(*this);
    if (router == nullptr) return;
    // A screen pushed over another one returns to it. When it was opened directly there is nothing
    // below to return to, so the login page is shown.
    if (router->canPop()) {
      router->pop();
    } else {
      router->go("/login");
    }
  });
  column->pack_start(*back, false, false);
  return column;
}

Gtk::Widget* RegistrationScreen::buildScanner() {
  // The scan result waits in the scheduler's queue, and the screen can be destroyed in the
  // meantime. The weak token then has expired and the result is dropped without using this.
  std::weak_ptr<bool> alive = aliveToken();
  scanner_ = std::make_unique<QRCodeScanner>(
      [this, alive](const std::optional<std::string>& text) {
        // After the scanner's own turn: applying the code takes the scanner off the screen.
        Scheduler::current().post([this, alive, text]() {
          if (!alive.expired()) unawaited(onScan(text));
        });
      },
      CutoutInsets{}, 16, text(&AL::screen_registration_scanner_no_camera));
  // Unlike the other views this widget is not managed: scanner_ owns it, and the body must let go
  // of it before scanner_ is reset, as rebuild() does.
  return scanner_.get();
}

Gtk::Widget* RegistrationScreen::buildTabBar() {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  bar->set_name("registration_tab_bar");
  bar->set_size_request(-1, 60);
  // Both tabs get half of the width, however long their labels are.
  bar->set_homogeneous(true);
  setWidgetCss(*bar, "background-color:" + scheme.primary.toCss() + ";");
  bar->get_style_context()->add_class("on-primary");
  auto tab = [&](const char* name, char32_t icon, const std::string& label, bool scan) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_CENTER);
    auto* glyph = Gtk::make_managed<ui::IconGlyph>(icon, 22);
    glyph->setColor(toRgba(scheme.onPrimary));
    row->pack_start(*glyph, false, false);
    row->pack_start(*Gtk::make_managed<Gtk::Label>(upperCaseLabel(label)), false, false);
    button->add(*row);
    button->signal_clicked().connect([this, scan]() {
      // rebuild() asks for scanActive before it looks at the selected school, so without this test
      // a press could put the scanner in place of a running wizard.
      if (!state_.selectedSchool) setScanActive(scan);
    });
    bar->pack_start(*button, true, true);
    return button;
  };
  // The order of these two calls is fixed: setScanActive() tells the tabs apart by position, 0 for
  // search and 1 for scan.
  tab("registration_tab_search", icons::kSearch,
      text(&AL::screen_registration_tab_title_school_search), false);
  tab("registration_tab_scan", icons::kQrCodeScanner,
      text(&AL::screen_registration_tab_title_qr_code_scan), true);
  return bar;
}

// Restyles the tabs on each call but replaces the view only when the scan state really changes.
void RegistrationScreen::setScanActive(bool active) {
  tabScan_ = active;
  if (tabBar_ != nullptr) {
    const ColorScheme& scheme = WidgetTheme::current().colorScheme;
    // The cast relies on tabBar_ being the box that buildTabBar() returns.
    auto* bar = static_cast<Gtk::Box*>(tabBar_);
    auto tabs = bar->get_children();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      // With active true, tab 1 gives true == true and is selected, while tab 0 gives false ==
      // true and is not. With active false, tab 0 gives false == false and is selected.
      const bool selected = (i == 1) == active;
      // The mark of the selected tab is an inset shadow, a 3 px line along the bottom edge. A
      // shadow takes no room in the layout, so the label does not move when the selection changes.
      setWidgetStylesheet(
          *tabs[i],
          "button {background-color:transparent;border-radius:0;color:" + scheme.onPrimary.toCss() +
              ";box-shadow:inset 0 " +
              (selected ? "-3px 0 " + scheme.onPrimary.toCss() : "0 0 transparent") +
              ";} button:hover {background-color:" + scheme.onPrimary.withAlpha(20).toCss() + ";}");
    }
  }
  // Pressing the scan tab again must not rebuild, because that would destroy the running scanner
  // and start a new one.
  if (state_.scanActive == active) return;
  state_.scanActive = active;
  rebuild();
}

// ---- Wizard ---------------------------------------------------------------------------------

void RegistrationScreen::buildSteps() {
  // steps and stepKinds are parallel lists in which the same index means the same step. They are
  // cleared and filled together, or pages and titles would no longer match.
  state_.steps.clear();
  state_.stepKinds.clear();
  auto add = [&](WizardStep kind, std::string title) {
    state_.stepKinds.push_back(kind);
    // The list is still empty when the first entry is made, so only the first step starts out
    // reachable; forward() opens the others.
    state_.steps.push_back(StepEntry{std::move(title), state_.steps.empty(), false});
  };
  add(WizardStep::institution, text(&AL::screen_registration_wizard_step_title_1));
  add(WizardStep::client, text(&AL::screen_registration_wizard_step_title_2));
  add(WizardStep::billing, text(&AL::screen_registration_wizard_step_title_3));
  // The bank step shifts what follows: contract has index 4 with it and index 3 without. Code that
  // needs a certain step therefore compares stepKinds and not the index.
  if (state_.needsBankData()) {
    add(WizardStep::bank, text(&AL::screen_customer_data_sub_title_bank_data));
  }
  add(WizardStep::contract, text(&AL::screen_registration_wizard_step_title_5));
}

Gtk::Widget* RegistrationScreen::buildWizard() {
  // The cards reach back to the screen only through these hooks. Capturing this is fine because
  // the screen owns the cards and so outlives them.
  RegistrationCards::Hooks hooks;
  hooks.findSchool = [this]() { unawaited(findSchool()); };
  hooks.findClientGroup = [this]() { unawaited(findClientGroup()); };
  hooks.contractChanged = [this]() { updateSendButton(); };
  hooks.downloadFile = [this](const std::string& file) {
    if (!state_.selectedSchool) return;
    // A group is optional here: without one the file is asked for by school alone.
    const ClientGroup* group = state_.clientGroup();
    service().downloadFile(*this, *state_.selectedSchool,
                           group ? group->id : std::optional<std::string>(), file);
  };
  hooks.languageCode = [this]() { return displayLanguageOf(*this); };
  const TenantConfig& config = TenantConfig::of(tenant_);
  // The cards must exist before addReachablePages() runs, since buildPage() takes the content of
  // each page from them.
  cards_ = std::make_unique<RegistrationCards>(
      state_, tenant_, l10n_, config.legal.registrationContractText.value_or(""), std::move(hooks));

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_name("registration_wizard");
  header_ = Gtk::make_managed<RegistrationStepHeader>([this](int index) { goToStep(index); });
  column->pack_start(*header_, false, false);
  pages_ = Gtk::make_managed<Gtk::Stack>();
  pages_->set_name("registration_pages");
  pages_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
  // Tests let animations jump to their end; the stack's runs on the real frame clock.
  pages_->set_transition_duration(AnimatedValue::jumpsToEnd() ? 0 : kPageTransitionMs);
  pages_->set_vexpand(true);
  // The stack then takes the size of the page shown instead of the largest page.
  pages_->set_hhomogeneous(false);
  pages_->set_vhomogeneous(false);
  column->pack_start(*pages_, true, true);
  // Swiping shows the page beside the current one; it becomes the current step.
  swipe_ = std::make_unique<PageSwipe>(*pages_, [this](int by) {
    const int index = state_.currentStep + by;
    // Only built pages can be swiped to. On step 0 with two pages built, by = -1 gives -1 and is
    // ignored, while by = 1 shows page 1. An unopened step cannot be reached this way.
    if (index < 0 || static_cast<std::size_t>(index) >= pagesBuilt_) return;
    pages_->set_visible_child("page_" + std::to_string(index));
    setStep(index);
  });
  pagesBuilt_ = 0;
  addReachablePages();
  column->show_all();
  // The first step is reachable, so at least one page is built and the upper bound is not below 0.
  // A current step of 3 with only two pages built becomes 1.
  state_.currentStep = std::clamp(state_.currentStep, 0, static_cast<int>(pagesBuilt_) - 1);
  pages_->set_visible_child("page_" + std::to_string(state_.currentStep));
  updateHeader();
  return column;
}

void RegistrationScreen::addReachablePages() {
  if (pages_ == nullptr) return;
  // Continues where the last call stopped and ends at the first step that is not reachable, so
  // calling it again adds only new pages. The page names "page_0", "page_1" and so on are what the
  // other methods use to find a page.
  while (pagesBuilt_ < state_.steps.size() && state_.steps[pagesBuilt_].reachable) {
    Gtk::Widget* page = buildPage(pagesBuilt_);
    pages_->add(*page, "page_" + std::to_string(pagesBuilt_));
    if (swipe_) swipe_->follow(*page);
    // A stack does not switch to a hidden child, so the page has to be shown before anyone selects
    // it.
    page->show_all();
    ++pagesBuilt_;
  }
  // The contract page may just have been added with a new Send button, which needs its first
  // state.
  updateSendButton();
}

// Needs cards_ and a valid index into stepKinds. The page is a scroller around one readable column
// that ends with the step's buttons.
Gtk::Widget* RegistrationScreen::buildPage(std::size_t index) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_name("registration_page_" + std::to_string(index));
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<ReadableColumn>();
  column->property_margin_bottom() = kGap;
  column->property_margin_end() = 4;
  // A field that takes the focus (by Tab, or after a failed check) scrolls into view.
  column->set_focus_vadjustment(scroller->get_vadjustment());
  const WizardStep kind = state_.stepKinds[index];
  if (kind != WizardStep::contract) column->pack_start(*cards_->requiredFieldInfo(), false, false);
  switch (kind) {
    case WizardStep::institution:
      column->pack_start(*cards_->schoolInfoCard(), false, false);
      break;
    case WizardStep::client:
      column->pack_start(*cards_->clientInfoCard(), false, false);
      break;
    case WizardStep::billing:
      column->pack_start(*cards_->invoiceCard(), false, false);
      break;
    case WizardStep::bank:
      column->pack_start(*cards_->bankCard(), false, false);
      break;
    case WizardStep::contract:
      // There may be no files card; the contract card then stands alone.
      if (Gtk::Widget* files = cards_->filesCard()) column->pack_start(*files, false, false);
      column->pack_start(*cards_->contractCard(), false, false);
      break;
  }
  column->pack_start(*buttonNavigation(index), false, false);
  scroller->add(*column);
  return scroller;
}

Gtk::Widget* RegistrationScreen::buttonNavigation(std::size_t index) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kGap);
  row->set_name("registration_buttons");
  Gtk::Button* back = iconButton("registration_button_back", icons::kArrowBack,
                                 text(&AL::screen_registration_wizard_button_back), false);
  back->set_sensitive(index > 0);
  back->signal_clicked().connect([this]() { this->back(); });
  row->pack_start(*back, false, false);
  if (state_.stepKinds[index] == WizardStep::contract) {
    // Kept in a member so that updateSendButton() can reach it later; rebuild() clears it with the
    // page.
    sendButton_ = iconButton("registration_button_send", icons::kSend,
                             text(&AL::screen_registration_wizard_button_send), true);
    sendButton_->signal_clicked().connect([this]() { unawaited(submit()); });
    row->pack_end(*sendButton_, false, false);
  } else {
    Gtk::Button* next = iconButton("registration_button_forward", icons::kArrowForward,
                                   text(&AL::screen_registration_wizard_button_forward), true);
    // The future is kept instead of being left to run unseen, so that a caller can wait for the
    // check through lastForward().
    next->signal_clicked().connect([this]() { lastForward_ = forward(); });
    row->pack_end(*next, false, false);
  }
  return row;
}

void RegistrationScreen::updateHeader() {
  if (header_ != nullptr) header_->update(state_.steps, state_.currentStep);
}

void RegistrationScreen::updateSendButton() {
  if (sendButton_ != nullptr) {
    // Depends on two things that change apart from each other: the consent, reported by the
    // contractChanged hook, and a running submit(). Both sides call this method after their
    // change.
    sendButton_->set_sensitive(state_.registration.acceptContract == true && !state_.sending);
  }
}

// Used by the header, Back and Forward. Steps outside the list or not yet reachable are ignored,
// so back() on step 0 may ask for -1 and nothing happens.
void RegistrationScreen::goToStep(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= state_.steps.size()) return;
  if (!state_.steps[index].reachable) return;
  // A page that is not built yet cannot be shown; the step is still recorded, and buildWizard()
  // shows the recorded step's page.
  if (pages_ != nullptr && static_cast<std::size_t>(index) < pagesBuilt_) {
    pages_->set_visible_child("page_" + std::to_string(index));
  }
  setStep(index);
}

// Records the step and updates the header but does not switch the page. goToStep() and the swipe
// handler do that before they call it.
void RegistrationScreen::setStep(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= state_.steps.size()) return;
  state_.currentStep = index;
  // The contract page can have been built before an earlier step was changed, so its summary is
  // renewed each time the step is entered.
  if (cards_ && state_.stepKinds[index] == WizardStep::contract) cards_->refreshContractSummary();
  updateHeader();
  if (header_ != nullptr) header_->scrollToStep(index);
}

void RegistrationScreen::back() {
  goToStep(state_.currentStep - 1);
}

Future<void> RegistrationScreen::showGroupMissing(bool thenFocusTheGroup) {
  std::string message = l10n_
                            ? l10n_->screen_registration_wizard_form_button_sub_title_client_group()
                            : std::string("Please select your group.");
  std::weak_ptr<bool> alive = aliveToken();
  Future<void> closed = UtilService::showError(*this, message);
  co_await closed;
  // While the message was open the screen may have gone or been taken down, or setSchool() may
  // have dropped the cards.
  if (!thenFocusTheGroup || alive.expired() || !mounted() || !cards_) co_return;
  if (Gtk::Widget* tile = cards_->groupTile()) tile->grab_focus();
}

void RegistrationScreen::focusFirstError(int step) {
  // A negative step turns into a huge number in the cast and is turned away here as well.
  if (pages_ == nullptr || static_cast<std::size_t>(step) >= state_.stepKinds.size()) return;
  Gtk::Widget* page = pages_->get_child_by_name("page_" + std::to_string(step));
  if (page == nullptr) return;
  // Without the mandate the bank step shows no field message: the mandate is what is missing.
  if (state_.stepKinds[step] == WizardStep::bank && state_.registration.acceptMandate != true) {
    if (cards_ && cards_->mandate()) cards_->mandate()->grab_focus();
    return;
  }
  focus::focusFirstInError(*page);
}

Future<void> RegistrationScreen::tryAutoSelectClientGroupOnContinue() {
  // Looks for the group by the remark typed into the form, only for this tenant and only while no
  // group is selected.
  if (state_.selectedClientGroup || tenant_ != Tenant::orv) co_return;
  const std::string remark = trimmed(state_.texts.clientGroupInfo);
  if (remark.empty() || !state_.selectedSchool || !state_.selectedSchool->id ||
      state_.selectedSchool->id->empty()) {
    co_return;
  }
  std::weak_ptr<bool> alive = aliveToken();
  // A copy, because another school can be selected while the lookup runs.
  const std::string schoolId = *state_.selectedSchool->id;
  Future<std::optional<ClientGroup>> resolved =
      service().resolveClientGroupForInfo(*this, remark, schoolId);
  std::optional<ClientGroup> group = co_await resolved;
  // No match leaves the state as it was, and the caller then finds that the group is still
  // missing.
  if (alive.expired() || !group) co_return;
  state_.registration.clientGroup = *group;
  if (mounted()) {
    state_.selectedClientGroup = *group;
    if (cards_) cards_->refreshSchoolInfo();
  }
}

// Returns whether the step may be left. Marking the step and moving on is left to forward().
Future<bool> RegistrationScreen::runCheck(WizardStep step) {
  switch (step) {
    case WizardStep::institution: {
      std::weak_ptr<bool> alive = aliveToken();
      co_await tryAutoSelectClientGroupOnContinue();
      if (alive.expired()) co_return false;
      if (state_.selectedClientGroup) co_return true;
      // Not awaited: the check fails at once, so the step is marked in the header while the
      // message is still open.
      if (mounted()) unawaited(showGroupMissing(true));
      co_return false;
    }
    case WizardStep::client:
      co_return state_.clientForm.validate();
    case WizardStep::billing:
      co_return state_.invoiceForm.validate();
    case WizardStep::bank:
      // Without the mandate the step fails at once, without the fields' messages.
      if (state_.registration.acceptMandate != true) co_return false;
      co_return state_.bankForm.validate();
    case WizardStep::contract:
      // Nothing is checked here, because the consent is what enables the Send button.
      co_return true;
  }
  co_return false;
}

Future<void> RegistrationScreen::forward() {
  // Taken before the wait: the user can swipe to another page while the check runs, and the result
  // belongs to the step that was checked.
  const int step = state_.currentStep;
  if (step < 0 || static_cast<std::size_t>(step) >= state_.steps.size()) co_return;
  std::weak_ptr<bool> alive = aliveToken();
  bool passed = co_await runCheck(state_.stepKinds[step]);
  if (alive.expired() || !mounted()) co_return;
  // setSchool() can clear or shorten the steps during the wait, so the index is tested a second
  // time before it is used.
  if (static_cast<std::size_t>(step) >= state_.steps.size()) co_return;
  if (!passed) {
    state_.steps[step].hasError = true;
    updateHeader();
    focusFirstError(step);
    co_return;
  }
  state_.steps[step].hasError = false;
  if (static_cast<std::size_t>(step) + 1 < state_.steps.size()) {
    // The order counts: addReachablePages() builds only reachable steps, and goToStep() refuses a
    // step that is not reachable and can show only a built page. From step 1, step 2 is opened,
    // built and then shown.
    state_.steps[step + 1].reachable = true;
    addReachablePages();
    goToStep(step + 1);
  } else {
    updateHeader();
  }
}

}  // namespace mensalo
