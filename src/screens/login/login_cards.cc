/*
 * Builds the cards and footer of the login screen as GTK widgets from a user, a version status,
 * the theme and the catalogue. Profile and add-user cards share one path, avatar into tile, while
 * the loader and version cards fill a CardButton with their own box. Nothing is kept between
 * calls: a changed state needs a new widget, and taps reach the screen only through the callbacks
 * passed in. The widgets are managed, so the container they are packed into owns them.
 */
#include "src/screens/login/login_cards.h"

#include <atk/atk.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/enums/check_version_status.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/screens/login/login_dialog_parts.h"
#include "src/services/public_data_service.h"
#include "src/themes/theme.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/card_button.h"
#include "src/widgets/circular_progress_indicator.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/widget_theme.h"

namespace mensalo::login_cards {
namespace {

constexpr char32_t kIconPerson = icons::kPerson;
constexpr char32_t kIconAddUser = icons::kGroupAdd;
constexpr char32_t kIconChevron = icons::kChevronRight;
constexpr char32_t kIconChevronRtl = icons::kChevronLeft;
constexpr char32_t kIconRefresh = icons::kRefresh;
constexpr char32_t kIconHelp = icons::kQuestionMark;
constexpr char32_t kIconContact = icons::kCall;

// Takes the message as a member pointer so that a missing catalogue can be handled in one place;
// it then yields an empty text.
std::string textOr(const AppLocalizations* l10n, std::string (AppLocalizations::*message)() const) {
  return l10n ? (l10n->*message)() : std::string();
}

Gtk::Label* label(const std::string& text, const char* name, const std::string& css) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_name(name);
  // Starts at the left edge; callers that want centred text set 0.5 afterwards.
  l->set_xalign(0);
  setWidgetCss(*l, css);
  return l;
}

Gtk::Label* oneLine(const std::string& text, const char* name, const std::string& css) {
  auto* l = label(text, name, css);
  // A long name is cut with an ellipsis instead of widening the card.
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  l->set_single_line_mode(true);
  return l;
}

// The leading circle: the person icon, or the progress of a running sign-in.
Gtk::Widget* avatar(const Theme& theme, char32_t icon, const std::optional<double>& progress,
                    bool signingIn) {
  // The colours are copied out because the draw handler captures by value and runs long after the
  // theme reference may have ended.
  const Color primary = theme.colorScheme.primary;
  const Color onPrimary = theme.colorScheme.onPrimary;
  auto* circle = Gtk::make_managed<Gtk::DrawingArea>();
  circle->set_name("login_profile_avatar");
  circle->set_size_request(40, 40);
  circle->signal_draw().connect([=](const Cairo::RefPtr<Cairo::Context>& cr) {
    // Centre and radius of 20 fill the requested 40 by 40 area exactly.
    cr->arc(20, 20, 20, 0, 2 * M_PI);
    setSourceColor(cr, primary);
    cr->fill();
    if (signingIn && progress) {
      cr->set_line_width(3);
      setSourceColor(cr, onPrimary.withAlpha(60));
      // The faint full circle is the track under the progress arc. Radius 12 plus half the line
      // width of 3 gives an outer diameter of 27, the size the spinner below is made with.
      cr->arc(20, 20, 12, 0, 2 * M_PI);
      cr->stroke();
      setSourceColor(cr, onPrimary);
      // Cairo's zero angle points right, so the arc starts a quarter turn earlier, at twelve
      // o'clock, and grows clockwise. A progress of 0.25 ends at angle 0, three o'clock; a value
      // above 1 is held at the full circle.
      cr->arc(20, 20, 12, -M_PI / 2, -M_PI / 2 + 2 * M_PI * std::min(1.0, *progress));
      cr->stroke();
    }
    // False lets the remaining draw handling go on.
    return false;
  });
  auto* holder = Gtk::make_managed<Gtk::Overlay>();
  holder->add(*circle);
  // Exactly one thing sits in the circle: a spinner while the progress is unknown, the drawn ring
  // once it is known, or the icon when no sign-in runs.
  if (signingIn) {
    if (!progress) {
      // The size and stroke of the determinate ring above.
      auto* spinner = Gtk::make_managed<CircularProgressIndicator>(27, 3, onPrimary);
      spinner->set_name("login_profile_progress");
      spinner->set_halign(Gtk::ALIGN_CENTER);
      spinner->set_valign(Gtk::ALIGN_CENTER);
      holder->add_overlay(*spinner);
    } else {
      // Here the circle itself draws the ring, so it takes over the name that the spinner carries
      // in the other case.
      circle->set_name("login_profile_progress");
    }
  } else {
    auto* glyph = Gtk::make_managed<ui::IconGlyph>(icon, 28);
    glyph->set_name("login_profile_icon");
    glyph->setColor(toRgba(onPrimary));
    glyph->set_halign(Gtk::ALIGN_CENTER);
    glyph->set_valign(Gtk::ALIGN_CENTER);
    holder->add_overlay(*glyph);
  }
  holder->set_size_request(40, 40);
  return holder;
}

std::string titleCss(const Theme& theme) {
  return "color: " + theme.colorScheme.primary.toCss() + "; font-size: 18px; font-weight: 600;";
}

std::string subtitleCss(const Theme& theme) {
  return "color: " + theme.colorScheme.onSurfaceVariant.toCss() + "; font-size: 12px;";
}

// Lays out an avatar with one or two single-line texts. The leading widget and the callback are
// handed on to the card, so each call needs a fresh avatar.
CardButton* tile(const Theme& theme, Gtk::Widget* leading, const std::string& title,
                 const std::string& subtitle, std::function<void()> onTap) {
  CardButtonListTileParams p;
  p.color = cardSurface(theme);
  p.contentPadding = EdgeInsets{15, 10, 15, 10};
  p.leading = leading;
  p.title = oneLine(title, "login_card_title", titleCss(theme));
  // Without a subtitle the title stands alone, centred beside the avatar.
  if (!subtitle.empty()) p.subtitle = oneLine(subtitle, "login_card_subtitle", subtitleCss(theme));
  p.onTap = std::move(onTap);
  CardButton* card = CardButton::listTile(std::move(p));
  return card;
}

Gtk::Widget* chevron(const Theme& theme) {
  // Follows the application's default direction, so the arrow points to the left in right-to-left
  // languages.
  bool rtl = Gtk::Widget::get_default_direction() == Gtk::TEXT_DIR_RTL;
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(rtl ? kIconChevronRtl : kIconChevron, 24);
  glyph->set_name("login_version_chevron");
  glyph->setColor(toRgba(theme.colorScheme.primary));
  glyph->set_valign(Gtk::ALIGN_CENTER);
  return glyph;
}

// Stacks a round button over its caption. Only the circle reacts to a click; the caption is a
// plain label beneath it.
Gtk::Widget* footerButton(const char* name, char32_t icon, const std::string& text,
                          const std::string& semantics, const Theme& theme, FooterLabelStyle style,
                          std::function<void()> action) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_name(name);
  auto* surface = Gtk::make_managed<Gtk::Button>();
  surface->set_name("login_footer_button_surface");
  surface->set_halign(Gtk::ALIGN_CENTER);
  surface->set_relief(Gtk::RELIEF_NONE);
  surface->get_style_context()->add_class("footer-circle");
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(icon, 32);
  glyph->setColor(toRgba(theme.colorScheme.primary));
  surface->add(*glyph);
  surface->signal_clicked().connect([action] {
    // Calling an empty std::function throws, so a button without an action does nothing.
    if (action) action();
  });
  // The button holds only a glyph, so it needs a spoken text of its own, which may differ from the
  // visible caption.
  setAccessibleLabel(*surface, semantics);
  column->pack_start(*surface, false, false);

  std::string css = "font-size: 12px; font-weight: 600;";
  if (style == FooterLabelStyle::primary) {
    css += "color: " + theme.colorScheme.primary.toCss() + ";";
  } else {
    // On a picture the caption cannot rely on a known background: a light colour, slightly
    // translucent white in the dark theme and the card surface otherwise, gets a black shadow to
    // set it off.
    Color color = theme.isDark() ? kWhite.withAlpha(200) : cardSurface(theme);
    css += "color: " + color.toCss() + "; text-shadow: 1px 1px 1px #000000;";
  }
  auto* caption = label(upperCaseLabel(text), "login_footer_button_label", css);
  caption->set_xalign(0.5);
  column->pack_start(*caption, false, false);
  return column;
}

}  // namespace

Color cardSurface(const Theme& theme) {
  return theme.colorScheme.surfaceContainerLow;
}

std::string profileTitle(const User& user) {
  // Stays null unless the whole chain of client, contact card and first name entry exists; further
  // name entries are ignored.
  const VCardName* name = nullptr;
  if (user.client && user.client->vCard && !user.client->vCard->names.empty()) {
    name = &user.client->vCard->names.front();
  }
  // The username steps in only when the given name is absent, not when it is present but empty.
  // The blank is added regardless: username "4711" without a contact card gives "4711 ".
  std::string given = name && name->givenName ? *name->givenName : user.username.value_or("");
  std::string surname = name && name->surname ? *name->surname : "";
  return given + " " + surname;
}

std::string profileSubtitle(const User& user) {
  return user.client ? user.client->costCenterName.value_or("") : "";
}

CardButton* profileCard(const User& user, const Theme& theme, std::function<void()> onTap) {
  bool signingIn =
      user.authenticationStatus && user.authenticationStatus->loginState == LoginState::progress;
  std::optional<double> progress;
  // A progress of 0 counts as unknown and shows the spinner; from the first positive value, such
  // as 0.1, the ring is drawn.
  if (signingIn && user.authenticationStatus->progress > 0) {
    progress = user.authenticationStatus->progress;
  }
  CardButton* card = tile(theme, avatar(theme, kIconPerson, progress, signingIn),
                          profileTitle(user), profileSubtitle(user), std::move(onTap));
  card->set_name("login_profile_card");
  // Title and subtitle are joined into one name, so the card is read out as a single item.
  setAccessibleLabel(*card, profileTitle(user) + " " + profileSubtitle(user));
  return card;
}

CardButton* addUserCard(const AppLocalizations* l10n, const Theme& theme,
                        std::function<void()> onTap) {
  std::string title = textOr(l10n, &AppLocalizations::screen_login_button_add_user_title);
  std::string subtitle = textOr(l10n, &AppLocalizations::screen_login_button_add_user_sub_title);
  CardButton* card =
      tile(theme, avatar(theme, kIconAddUser, std::nullopt, false), title, subtitle, onTap);
  card->set_name("login_add_user_card");
  setAccessibleLabel(*card, title + " " + subtitle);
  return card;
}

CardButton* loaderCard(const AppLocalizations* l10n, const Theme& theme) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 15);
  column->property_margin() = 15;
  auto* caption =
      label(textOr(l10n, &AppLocalizations::screen_login_loader_caption_check_version),
            "login_version_loader_caption", "color: " + theme.colorScheme.onSurface.toCss() + ";");
  caption->set_xalign(0.5);
  column->pack_start(*caption, false, false);
  auto* spinner = Gtk::make_managed<CircularProgressIndicator>(36, 4, theme.colorScheme.primary);
  spinner->set_halign(Gtk::ALIGN_CENTER);
  column->pack_start(*spinner, false, false);
  // The empty callback leaves the card without a tap action while the check runs.
  auto* card = Gtk::make_managed<CardButton>(column, std::function<void()>{},
                                             CardButtonVariant::none, cardSurface(theme));
  card->set_name("login_version_loader");
  // The spinner is exposed as a progress bar named after the caption, so assistive technology can
  // tell what is being waited for.
  a11y::setRole(*spinner, ATK_ROLE_PROGRESS_BAR);
  a11y::setName(*spinner, caption->get_text());
  return card;
}

// Chooses between two layouts by hasUpdateInformation. With it, title, version and message appear
// only where present and non-empty; without it, an error text and a retry button take their place.
// Only the callback belonging to the chosen layout is used.
CardButton* versionCard(const CheckVersionStatus& status, const AppLocalizations* l10n,
                        const Theme& theme, std::function<void()> onOpenLink,
                        std::function<void()> onRetry) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 15);
  row->property_margin() = 15;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_hexpand(true);
  row->pack_start(*column, true, true);
  const std::string textCss = "color: " + theme.colorScheme.onSurface.toCss() + ";";
  // Stays empty unless a link is found below, so a notice without a link and a failed check have
  // no tap action on the card itself.
  std::function<void()> onTap;
  if (status.hasUpdateInformation()) {
    if (status.title && !status.title->empty()) {
      column->pack_start(*label(*status.title, "login_version_title",
                                textStyleCss(theme.textTheme.titleSmall) + textCss),
                         false, false);
    }
    if (status.version && !status.version->empty()) {
      std::string prefix =
          textOr(l10n, &AppLocalizations::screen_login_button_version_check_version_prefix);
      column->pack_start(*label(prefix + " " + *status.version, "login_version_number", textCss),
                         false, false);
    }
    if (status.message && !status.message->empty()) {
      auto* message = label(*status.message, "login_version_message", textCss);
      message->set_line_wrap(true);
      message->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      column->pack_start(*message, false, false);
    }
    if (status.linuxLink && !status.linuxLink->empty()) {
      // The arrow and the tap action are set together, so the arrow shows only on a card that
      // opens something.
      row->pack_end(*chevron(theme), false, false);
      onTap = std::move(onOpenLink);
    }
  } else {
    // A missing error code is looked up as 0.
    auto* message = label(PublicDataService::getSocketErrorMessage(
                              l10n, static_cast<int>(status.errorCode.value_or(0))),
                          "login_version_error", textCss);
    message->set_line_wrap(true);
    message->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    // GTK applies the line limit only to a label that both wraps and ellipsizes, so the three
    // settings belong together.
    message->set_lines(5);
    message->set_ellipsize(Pango::ELLIPSIZE_END);
    column->pack_start(*message, false, false);
    Gtk::Button* retry =
        makeLoginDialogButton("login_version_retry", kIconRefresh,
                              textOr(l10n, &AppLocalizations::screen_login_button_retry),
                              LoginDialogButtonStyle::filled, false, std::move(onRetry));
    retry->set_halign(Gtk::ALIGN_END);
    column->pack_start(*retry, false, false);
  }
  const bool failure = !status.hasUpdateInformation();
  std::string announced;
  if (failure) {
    announced = PublicDataService::getSocketErrorMessage(
        l10n, static_cast<int>(status.errorCode.value_or(0)));
  }
  auto* card = Gtk::make_managed<CardButton>(row, std::move(onTap), CardButtonVariant::none,
                                             cardSurface(theme));
  card->set_name("login_version_card");
  if (failure) {
    // A failed check is announced, not left for the reader to find.
    a11y::setRole(*card, ATK_ROLE_ALERT);
    // Carries the complete message, even where the visible label is cut after five lines.
    a11y::setName(*card, announced);
  }
  return card;
}

// Lays the buttons out in a fixed order with equal gaps. The actions arrive by value and each is
// moved into its own button, so the caller's struct need not outlive the call.
Gtk::Widget* footer(const AppLocalizations* l10n, const Theme& theme, FooterLabelStyle style,
                    FooterActions actions) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name("login_footer_buttons");
  row->set_halign(Gtk::ALIGN_CENTER);
  row->pack_start(
      *footerButton(
          "login_footer_add_user", kIconAddUser,
          textOr(l10n, &AppLocalizations::screen_login_footer_button_label_add_user),
          textOr(l10n, &AppLocalizations::screen_login_footer_button_label_add_user_semantics),
          theme, style, std::move(actions.addUser)),
      false, false);
  row->pack_start(
      *footerButton(
          "login_footer_help", kIconHelp,
          textOr(l10n, &AppLocalizations::screen_login_footer_button_label_help),
          textOr(l10n, &AppLocalizations::screen_login_footer_button_label_help_semantics), theme,
          style, std::move(actions.help)),
      false, false);
  row->pack_start(
      *footerButton(
          "login_footer_contact", kIconContact,
          textOr(l10n, &AppLocalizations::screen_login_footer_button_label_contact),
          textOr(l10n, &AppLocalizations::screen_login_footer_button_label_contact_semantics),
          theme, style, std::move(actions.contact)),
      false, false);
  return row;
}

void setAccessibleLabel(Gtk::Widget& widget, const std::string& text) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj())) {
    // ATK keeps its own copy of the name, so the temporary strings passed by callers are enough.
    atk_object_set_name(accessible, text.c_str());
  }
}

}  // namespace mensalo::login_cards
