/*
 * Checks the cart screen and the order question against the in-process router. A test sets the
 * cart the router answers with, opens the screen and then either publishes cart events or uses the
 * screen's controls and reads the recorded calls. Replies can be held back or made to fail, which
 * separates what the screen does at once from what it does after the answer. Cards are looked up
 * by dish id, and their parts by widget name.
 */
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

#include "src/screens/cart/cart_entry_card.h"
#include "src/screens/cart/cart_order_dialog.h"
#include "src/screens/cart/cart_screen.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/minimal_batch.h"
#include "src/widgets/widget_theme.h"
#include "tests/screens/cart/cart_page.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using Strings = std::vector<std::string>;

// 2026-03-03 23:30 UTC: already Wednesday the 4th in Berlin.
constexpr std::int64_t kLateTuesdayUtc = 1772580600000;

// Builds a complete entry: amount 2, a delivery date and a dish text of two sections, the second a
// superscript 1 with a tooltip. For id "a" the card's text therefore reads "Gericht a1".
Json entry(const std::string& id, Json extra = Json::object()) {
  Json e = {{"dishId", id},
            {"amount", 2},
            {"deliveryDate", kLateTuesdayUtc},
            {"dishDescription",
             {{"textSections",
               Json::array({{{"text", "Gericht " + id}},
                            {{"text", "1"}, {"superscript", true}, {"tooltip", "Farbstoff"}}})}}}};
  // Keys in extra replace the defaults or are added. A null value stays in the entry as null;
  // leaving a key out takes an erase by the caller.
  for (auto& [key, value] : extra.items())
    e[key] = value;
  return e;
}

Json cartOf(Json entries) {
  return {{"entries", std::move(entries)}};
}

// A missing widget gives a placeholder text, so a comparison fails with a readable message instead
// of building a string from a null pointer.
std::string labelText(GtkWidget* widget) {
  return widget ? gtk_label_get_text(GTK_LABEL(widget)) : "<none>";
}

class CartScreenTest : public test::CartPageTest {
 protected:
  void open(Json cart) {
    // Set before signing in, because the first cart is fetched then. The lambda holds its own copy
    // and ignores its argument, so each request gets the same cart.
    cartFor = [cart](const std::string&) { return cart; };
    signInAndFollow();
    // Managed, so the host that show() adds it to owns it; the member is only a pointer for the
    // tests.
    screen = Gtk::make_managed<CartScreen>();
    show(*screen);
  }
  CartScreen* screen = nullptr;
};

TEST_F(CartScreenTest, AnEmptyCartShowsOnlyTheEmptyText) {
  open(cartOf(Json::array()));
  EXPECT_TRUE(screen->showsEmpty());
  EXPECT_TRUE(WidgetTester::isShown(named("cart_empty")));
  EXPECT_EQ(labelText(named("cart_empty")), "Ihr Warenkorb ist leer.");
  // With nothing to order, the button and the hint that names it are both hidden.
  EXPECT_FALSE(WidgetTester::isShown(named("cart_order_button")));
  EXPECT_FALSE(WidgetTester::isShown(named("cart_finish_order_hint")));
}

// The hint is one sentence of the language with the order button's name in it: in capitals, in
// the language's quotation marks and, with them, in bold.
struct HintCase {
  // Also the suffix of the test's name and of its picture, so it must be unique and consist of
  // letters, digits or underscores.
  const char* language;
  // The sentence as the user reads it, without markup.
  const char* text;
  // The part in bold, including the quotation marks and, in French, the narrow no-break spaces
  // inside them.
  const char* bold;
};

class CartHintTest : public CartScreenTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(CartHintTest, TheHintNamesTheOrderButtonInTheLanguage) {
  const HintCase& c = GetParam();
  // Replaces the German catalogue set by the fixture. It must be in place before open() builds the
  // screen's texts.
  ScopedAppLocalizations catalogue{lookupAppLocalizations(c.language)};
  settings->languageCode = c.language;
  open(cartOf(Json::array({entry("order")})));
  GtkWidget* hint = named("cart_finish_order_hint");
  EXPECT_EQ(labelText(hint), c.text);
  // The label's source still contains the markup that the plain text above has lost, so only this
  // check can tell whether the bold part begins and ends at the quotation marks.
  EXPECT_NE(
      std::string(gtk_label_get_label(GTK_LABEL(hint))).find(std::string("<b>") + c.bold + "</b>"),
      std::string::npos)
      << gtk_label_get_label(GTK_LABEL(hint));
  test::writeCheckedPng(root(), std::string("cart_screen_") + c.language);
}

// Each language supplies its own marks and word order, so the expected sentences are written out
// in full. In German capitals the ß becomes SS, as in "ABSCHLIESSEN".
INSTANTIATE_TEST_SUITE_P(
    Languages, CartHintTest,
    ::testing::Values(
        HintCase{"de",
                 "Überprüfen Sie bitte Ihre Bestellung und schließen Sie den Vorgang durch "
                 "„BESTELLUNG ABSCHLIESSEN“ ab.",
                 "„BESTELLUNG ABSCHLIESSEN“"},
        HintCase{"en",
                 "Please review your order and confirm it with “COMPLETE ORDER” to complete the "
                 "process.",
                 "“COMPLETE ORDER”"},
        HintCase{"es",
                 "Revise su pedido y confírmelo con «FINALIZAR PEDIDO» para finalizar el proceso.",
                 "«FINALIZAR PEDIDO»"},
        HintCase{"fr",
                 "Veuillez vérifier votre commande et la valider avec «\u202fFINALISER LA "
                 "COMMANDE\u202f» pour terminer.",
                 "«\u202fFINALISER LA COMMANDE\u202f»"},
        HintCase{"uk",
                 "Будь ласка, перевірте своє замовлення та підтвердіть його кнопкою «ОФОРМИТИ "
                 "ЗАМОВЛЕННЯ», щоб завершити оформлення.",
                 "«ОФОРМИТИ ЗАМОВЛЕННЯ»"}),
    [](const ::testing::TestParamInfo<HintCase>& info) {
      return std::string(info.param.language);
    });

TEST_F(CartScreenTest, AMissingCartShowsOnlyTheEmptyText) {
  // The router refuses the request for the cart, so the service ends up with no cart at all, which
  // is a different state from a cart with an empty list.
  answer("get.caller.cart", [](const Ctx&, Reply r) { r->error("mensalo.error.cart"); });
  open(Json());
  ASSERT_FALSE(calendar.cart());
  EXPECT_TRUE(screen->showsEmpty());
  EXPECT_TRUE(WidgetTester::isShown(named("cart_empty")));
}

TEST_F(CartScreenTest, EntryKindsShowTheirAmountAndBadge) {
  // One entry for each kind: plain, changed, cancelled, an amount sent as 1.0, and one with
  // selected articles and a null description.
  open(cartOf(Json::array(
      {entry("order", {{"amount", 2}}), entry("change", {{"amount", 3}, {"isChanged", true}}),
       entry("cancel", {{"amount", 1}, {"isCanceled", true}}), entry("whole", {{"amount", 1.0}}),
       entry("articles", {{"amount", 4},
                          {"selectedArticles", Json::array({"Apfel", "Birne"})},
                          {"dishDescription", nullptr}})})));
  ASSERT_FALSE(screen->showsEmpty());
  EXPECT_EQ(screen->shownDishIds(), (Strings{"order", "change", "cancel", "whole", "articles"}));
  EXPECT_EQ(labelText(named("cart_finish_order_hint")),
            "Überprüfen Sie bitte Ihre Bestellung und schließen Sie den Vorgang durch "
            "„BESTELLUNG ABSCHLIESSEN“ ab.");

  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  // A null amount or badge means that the card must not have that widget; badgeColor is compared
  // only when a badge is expected.
  struct Case {
    const char* id;
    const char* amount;
    const char* badge;
    Color badgeColor;
  };
  const std::vector<Case> cases = {
      {"order", "2 x", nullptr, Color()},
      {"change", "3 x", "UMBESTELLUNG", scheme.secondary},
      {"cancel", nullptr, "ABBESTELLUNG", scheme.error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    GtkWidget* card = GTK_WIDGET(screen->cardFor(c.id)->gobj());
    // The delivery date is 23:30 UTC on 3 March, which is 00:30 on the 4th in Berlin, so a card
    // formatting it in UTC would show the wrong day. The trailing spaces belong to the label
    // texts.
    EXPECT_EQ(labelText(WidgetTester::findByName(card, "cart_entry_date")), "4. März 2026 ");
    EXPECT_EQ(labelText(WidgetTester::findByName(card, "cart_entry_weekday")), "(Mittwoch)  ");
    GtkWidget* amount = WidgetTester::findByName(card, "cart_entry_amount");
    if (c.amount) {
      EXPECT_EQ(labelText(amount), c.amount);
    } else {
      // A cancelled entry has an amount of 1 in the data, yet its card shows none.
      EXPECT_EQ(amount, nullptr);
    }
    // A badge that was not found stays null through the wrap and the cast, so the same pointer
    // serves both branches below.
    auto* badge =
        dynamic_cast<MinimalBatch*>(Glib::wrap(WidgetTester::findByName(card, "cart_entry_badge")));
    if (c.badge) {
      ASSERT_NE(badge, nullptr);
      EXPECT_EQ(badge->get_text(), c.badge);
      EXPECT_EQ(badge->backgroundColor(), c.badgeColor);
    } else {
      EXPECT_EQ(badge, nullptr);
    }
    auto* text = dynamic_cast<DishRichText*>(
        Glib::wrap(WidgetTester::findByName(card, "cart_entry_dish_text")));
    ASSERT_NE(text, nullptr);
    // Both text sections run together without a space, so "order" gives "Gericht order1".
    EXPECT_EQ(text->text(), std::string("Gericht ") + c.id + "1");
    Gtk::Button& remove = screen->cardFor(c.id)->deleteButton();
    EXPECT_TRUE(remove.get_can_focus());
    EXPECT_STRNE(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(remove.gobj()))), "");
  }
  // A whole amount sent as a real number shows without decimals.
  EXPECT_EQ(labelText(WidgetTester::findByName(GTK_WIDGET(screen->cardFor("whole")->gobj()),
                                               "cart_entry_amount")),
            "1 x");
  GtkWidget* articles = GTK_WIDGET(screen->cardFor("articles")->gobj());
  // With no description, the selected articles stand in for the dish text, joined by a comma.
  EXPECT_NE(WidgetTester::findByText(articles, "Apfel, Birne"), nullptr);
  EXPECT_EQ(labelText(WidgetTester::findByName(articles, "cart_entry_amount")), "4 x");
  test::writeCheckedPng(root(), "cart_screen_light");
}

TEST_F(CartScreenTest, AnEntryWithoutDateShowsNoDateLine) {
  Json undated = entry("undated");
  // Removes the key itself, so the entry has no date at all rather than a null one.
  undated.erase("deliveryDate");
  open(cartOf(Json::array({undated})));
  GtkWidget* card = GTK_WIDGET(screen->cardFor("undated")->gobj());
  // The whole line is missing, not just emptied, while amount and dish text are unaffected.
  EXPECT_EQ(WidgetTester::findByName(card, "cart_entry_date_line"), nullptr);
  EXPECT_EQ(labelText(WidgetTester::findByName(card, "cart_entry_amount")), "2 x");
  EXPECT_NE(WidgetTester::findByName(card, "cart_entry_dish_text"), nullptr);
}

TEST_F(CartScreenTest, ACartEventWhileOpenRedrawsTheList) {
  open(cartOf(Json::array({entry("a"), entry("b")})));
  EXPECT_EQ(screen->shownDishIds(), (Strings{"a", "b"}));
  // The event carries the complete new cart: "a" and "b" vanish because they are not in it, not
  // because anything removed them.
  publishCart(cartOf(Json::array({entry("c")})));
  EXPECT_EQ(screen->shownDishIds(), (Strings{"c"}));
  publishCart(cartOf(Json::array()));
  EXPECT_TRUE(screen->showsEmpty());
  EXPECT_TRUE(WidgetTester::isShown(named("cart_empty")));
}

// A cart event builds cards only for the entries it changed or added; the others keep theirs, in
// the cart's new order.
TEST_F(CartScreenTest, ACartEventBuildsOnlyTheEntriesItChanged) {
  open(cartOf(Json::array({entry("a"), entry("b"), entry("c")})));
  // Marked, so that a card built anew cannot pass for it.
  for (const char* id : {"a", "b", "c"})
    g_object_set_data(G_OBJECT(screen->cardFor(id)->gobj()), "mensalo-test-built-first", this);
  // The mark sits on the GTK object and disappears with it. A newly built card has no such data,
  // so the lookup gives null, which never equals this.
  auto builtFirst = [&](const char* id) {
    return g_object_get_data(G_OBJECT(screen->cardFor(id)->gobj()), "mensalo-test-built-first") ==
           this;
  };
  // Covers the cases together: "c" and "a" are unchanged but change places, "d" is new, and "b"
  // goes from amount 2 to 3.
  publishCart(
      cartOf(Json::array({entry("c"), entry("d"), entry("a"), entry("b", {{"amount", 3}})})));
  EXPECT_EQ(screen->shownDishIds(), (Strings{"c", "d", "a", "b"}));
  EXPECT_TRUE(builtFirst("a"));
  EXPECT_TRUE(builtFirst("c"));
  // The same dish id is not enough to keep a card; the changed amount makes it a new one.
  EXPECT_FALSE(builtFirst("b"));
  EXPECT_FALSE(builtFirst("d"));
  // The changed entry shows its new amount.
  EXPECT_EQ(labelText(WidgetTester::findByName(GTK_WIDGET(screen->cardFor("b")->gobj()),
                                               "cart_entry_amount")),
            "3 x");
  test::writeCheckedPng(root(), "cart_screen_after_an_event");
}

TEST_F(CartScreenTest, AfterItWasClosedCartEventsNoLongerReachIt) {
  open(cartOf(Json::array({entry("a")})));
  // The host gives the screen up before it is deleted. The event published afterwards would run
  // into a destroyed object if the screen were still subscribed.
  host.remove();
  delete screen;
  WidgetTester::pump();
  screen = nullptr;
  publishCart(cartOf(Json::array({entry("b")})));
  EXPECT_EQ(calendar.cart()->entries->size(), 1u);
}

TEST_F(CartScreenTest, TheBarOrdersAndClearsTheCart) {
  open(cartOf(Json::array({entry("a")})));
  WidgetTester::click(named("cart_order_button"));
  // Draining after each click lets the first call reach the router before the second is made,
  // which fixes the order compared below.
  clock.drain();
  WidgetTester::click(named("cart_clear_button"));
  clock.drain();
  EXPECT_EQ(orderProcedures(), (Strings{"order.caller.cart", "clear.caller.cart"}));
  // The outcome arrives with the cart event; until then the entry stays.
  EXPECT_EQ(screen->shownDishIds(), Strings{"a"});
  EXPECT_TRUE(gtk_widget_get_can_focus(named("cart_order_button")));
  EXPECT_TRUE(gtk_widget_get_can_focus(named("cart_clear_button")));
}

TEST_F(CartScreenTest, TheDeleteButtonRemovesTheEntry) {
  open(cartOf(Json::array({entry("a"), entry("b")})));
  WidgetTester::click(GTK_WIDGET(screen->cardFor("b")->deleteButton().gobj()));
  clock.drain();
  ASSERT_EQ(orderProcedures(), Strings{"remove.caller.cart.entry"});
  // The entry is identified by its dish id alone; the amount and date are not sent.
  EXPECT_EQ(orderCalls[0].second, (Json{{"dishId", "b"}}));
}

TEST_F(CartScreenTest, ASwipedEntryLeavesAtOnceAndComesBackWhenTheRemovalFails) {
  open(cartOf(Json::array({entry("a"), entry("b")})));
  // Held replies keep the removal pending, so the list can be examined between the swipe and the
  // answer.
  holdReplies = true;
  // The refusal's userMessage is the text that the error dialog has to show at the end.
  failing["remove.caller.cart.entry"] = {{"userMessage", "Zu spät für Änderungen."}};
  CartEntryCard* card = screen->cardFor("a");
  // Measured once and used for both drags: on a card 600 pixels wide they are 120 and 360 pixels,
  // one too short and one far enough.
  const int width = card->get_allocated_width();
  // Not far enough: the card springs back and nothing is sent.
  card->dragBy(width * 0.2);
  // The drag uncovers the delete mark at the end side.
  WidgetTester::pump();
  // The picture has to be taken between dragBy and endDrag, because ending this short drag closes
  // the gap again.
  test::writeCheckedPng(root(), "cart_screen_swipe");
  card->endDrag();
  clock.drain();
  EXPECT_TRUE(orderCalls.empty());
  EXPECT_EQ(screen->shownDishIds(), (Strings{"a", "b"}));

  // The card is looked up again instead of trusting the earlier pointer after the first drag has
  // ended.
  screen->cardFor("a")->dragBy(width * 0.6);
  screen->cardFor("a")->endDrag();
  clock.drain();
  WidgetTester::pump();
  // The entry is already hidden although the reply is still held.
  EXPECT_EQ(screen->shownDishIds(), Strings{"b"});
  ASSERT_EQ(orderProcedures(), Strings{"remove.caller.cart.entry"});
  // No cart event follows a refusal: the entry is back as soon as the call ends.
  release();
  test::settleWith(clock, root());
  EXPECT_EQ(screen->shownDishIds(), (Strings{"a", "b"}));
  // The refusal opens exactly one dialog, on the screen where the swipe happened.
  EXPECT_EQ(host.openCount(), 1u);
  EXPECT_NE(WidgetTester::findByText(root(), "Zu spät für Änderungen."), nullptr);
}

TEST_F(CartScreenTest, ATakenSwipeStaysGoneUntilTheCartShowsIt) {
  open(cartOf(Json::array({entry("a"), entry("b")})));
  holdReplies = true;
  CartEntryCard* card = screen->cardFor("a");
  card->dragBy(card->get_allocated_width() * 0.6);
  card->endDrag();
  clock.drain();
  // The held reply goes out as a success, but no cart event comes with it. The service's cart
  // still lists "a", so the screen itself has to keep it hidden.
  release();
  WidgetTester::pump();
  EXPECT_EQ(screen->shownDishIds(), Strings{"b"});
  holdReplies = false;
  // This cart no longer contains "a", which confirms the removal and ends the need to hide it.
  // Without that step the next event could not bring the dish back.
  publishCart(cartOf(Json::array({entry("b")})));
  EXPECT_EQ(screen->shownDishIds(), Strings{"b"});
  // Added again later, it shows again.
  publishCart(cartOf(Json::array({entry("a"), entry("b")})));
  EXPECT_EQ(screen->shownDishIds(), (Strings{"a", "b"}));
}

TEST_F(CartScreenTest, Dark) {
  // Chosen before open(), so the cards are built with the dark colours, and set back afterwards
  // because the theme is shared by all tests of the process.
  test::useTheme(Brightness::dark);
  open(cartOf(Json::array({entry("order"), entry("change", {{"isChanged", true}}),
                           entry("cancel", {{"isCanceled", true}})})));
  test::writeCheckedPng(root(), "cart_screen_dark");
  test::useTheme(Brightness::light);
}

// ---- the order question ----

class CartOrderDialogTest : public test::CartPageTest {
 protected:
  // Call it once per test: it also builds the window and puts the page into it. Further questions
  // are asked on the existing page.
  Future<std::optional<bool>> open() {
    page = Gtk::make_managed<Gtk::Label>("Einstellungen");
    show(*page);
    auto answer = CartOrderDialog::show(*page);
    WidgetTester::pump();
    return answer;
  }
  Gtk::Label* page = nullptr;
};

TEST_F(CartOrderDialogTest, ProceedCancelAndDismiss) {
  // The question has three outcomes, asked one after another on the same page: submit answers
  // true, cancel answers false and Escape leaves the optional empty.
  auto proceed = open();
  ASSERT_NE(named(CartOrderDialog::kName), nullptr);
  EXPECT_NE(WidgetTester::findByText(root(), "Warenkorb bestellen"), nullptr);
  EXPECT_NE(WidgetTester::findByText(root(),
                                     "Möchten Sie alle vorliegenden Bestellungen des "
                                     "Warenkorbs kostenpflichtig bestellen?"),
            nullptr);
  test::writeCheckedPng(root(), "cart_order_dialog_light");
  GtkWidget* submit = named("default_dialog_submit");
  ASSERT_NE(submit, nullptr);
  WidgetTester::click(submit);
  test::settleWith(clock, root());
  ASSERT_TRUE(proceed.isReady());
  EXPECT_EQ(proceed.value(), std::optional<bool>(true));

  auto cancel = CartOrderDialog::show(*page);
  WidgetTester::pump();
  GtkWidget* cancelButton = WidgetTester::findByText(root(), "ABBRECHEN");
  ASSERT_NE(cancelButton, nullptr);
  // The text search may return the label inside the button, so this climbs to the enclosing
  // button. Without one it ends at null, which the next check catches.
  while (cancelButton && !GTK_IS_BUTTON(cancelButton))
    cancelButton = gtk_widget_get_parent(cancelButton);
  ASSERT_NE(cancelButton, nullptr);
  WidgetTester::click(cancelButton);
  test::settleWith(clock, root());
  ASSERT_TRUE(cancel.isReady());
  EXPECT_EQ(cancel.value(), std::optional<bool>(false));

  auto dismissed = CartOrderDialog::show(*page);
  WidgetTester::pump();
  WidgetTester::pressKey(window->gobj(), GDK_KEY_Escape);
  test::settleWith(clock, root());
  ASSERT_TRUE(dismissed.isReady());
  // Dismissing is kept apart from cancelling: no value here, false above.
  EXPECT_EQ(dismissed.value(), std::nullopt);
}

}  // namespace
}  // namespace mensalo
