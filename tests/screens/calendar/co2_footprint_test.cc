/*
 * Checks the path from a dish's CO2 figure to what the user sees: the amount per portion, the
 * level from 1 to 5, its name, colour and picture, and the dialog that shows them together. The
 * first tests call static functions of the indicator and need no window. The later ones place
 * widgets in a DialogPage, let the layout settle and then read positions, pixels or texts, because
 * sizes and drawings exist only after that. The language catalogue and the theme are global state,
 * so they have to be set before the widgets are built.
 */
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "src/models/dish.h"
#include "src/screens/calendar/co2_footprint_card.h"
#include "src/screens/calendar/co2_footprint_dialog.h"
#include "src/widgets/co2_indicator.h"
#include "src/widgets/co2_indicator_with_labels.h"
#include "src/widgets/dish_rich_text.h"
#include "tests/screens/calendar/dialog_page.h"

namespace mensalo {
namespace {

using test::WidgetTester;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each pair of neighbouring cases brackets one bound: 0.676 is still level 1 and 0.677 is level 2,
// and likewise at 0.9, 1.35 and 1.8. Zero, negative, NaN and infinite amounts have no level at
// all, which is different from level 1.
TEST(Co2Levels, BoundsBelongToTheLowerLevel) {
  struct Case {
    double kilograms;
    std::optional<int> level;
  };
  const std::vector<Case> cases = {
      {0.2, 1},
      {0.676, 1},
      {0.677, 2},
      {0.9, 2},
      {0.901, 3},
      {1.35, 3},
      {1.351, 4},
      {1.8, 4},
      {1.81, 5},
      {40, 5},
      {0, std::nullopt},
      {-0.5, std::nullopt},
      {kNaN, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kilograms);
    EXPECT_EQ(Co2Indicator::levelForValue(c.kilograms), c.level);
  }
  EXPECT_EQ(Co2Indicator::levelForValue(std::nullopt), std::nullopt);
}

// Levels outside 1 to 5 are clamped, not rejected: -3 gives the name, colour and picture of level
// 1, and 9 gives those of level 5.
TEST(Co2Levels, LookupsTakeTheNearestLevel) {
  struct Case {
    int level;
    const char* german;
    std::uint32_t argb;
    const char* asset;
  };
  const std::vector<Case> cases = {
      {-3, "Sehr gering", 0xFF1F9C63, "assets/images/co2/co2-1.svg"},
      {1, "Sehr gering", 0xFF1F9C63, "assets/images/co2/co2-1.svg"},
      {2, "Gering", 0xFF54AF3F, "assets/images/co2/co2-2.svg"},
      {3, "Mittel", 0xFFFFBD00, "assets/images/co2/co2-3.svg"},
      {4, "Hoch", 0xFFFF7A2A, "assets/images/co2/co2-4.svg"},
      {5, "Sehr hoch", 0xFFEE1B22, "assets/images/co2/co2-5.svg"},
      {9, "Sehr hoch", 0xFFEE1B22, "assets/images/co2/co2-5.svg"},
  };
  auto english = lookupAppLocalizations("en");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // A null catalogue selects the built-in German names.
    EXPECT_EQ(Co2Indicator::levelNameForLevel(c.level, nullptr), c.german);
    EXPECT_EQ(Co2Indicator::levelColorForLevel(c.level), Color(c.argb));
    EXPECT_EQ(Co2Indicator::selectedAssetPath(c.level), c.asset);
    // The expected English name comes from the same function with the level already clamped, so
    // the check is about clamping and does not depend on the wording of the translation.
    EXPECT_EQ(Co2Indicator::levelNameForLevel(c.level, english.get()),
              Co2Indicator::levelNameForLevel(std::clamp(c.level, 1, 5), english.get()));
  }
  // Shows that the catalogue is really consulted; if the German fallback always won, the
  // comparison in the loop would still hold.
  EXPECT_NE(Co2Indicator::levelNameForLevel(1, english.get()), "Sehr gering");
}

TEST(Co2Levels, PortionTotalAndLocaleTexts) {
  // The first figure is per 100 g and the second is the portion's weight in kilograms, so the
  // total is 0.05 * 10 * 0.4 = 0.2 kg.
  const auto total = Co2Indicator::totalKilogramsForDish(0.05, 0.4);
  ASSERT_TRUE(total);
  EXPECT_NEAR(*total, 0.2, 1e-12);
  EXPECT_EQ(Co2Indicator::levelForValue(*total), 1);
  // A total needs both figures and both must be usable: a missing, zero, negative or NaN input
  // gives no total instead of 0.
  for (auto [co2, weight] : std::vector<std::pair<std::optional<double>, std::optional<double>>>{
           {std::nullopt, 0.4}, {0.05, std::nullopt}, {0, 0.4}, {0.05, -1}, {kNaN, 0.4}}) {
    EXPECT_FALSE(Co2Indicator::totalKilogramsForDish(co2, weight));
  }
  struct Case {
    const char* locale;
    double kilograms;
    const char* tooltip;
  };
  // Amounts are rounded to at most two decimals without trailing zeros or grouping: 1.256 becomes
  // 1,26, 3 stays 3, and 12345.5 keeps its digits together even in French. A region such as de-DE
  // follows its language, and an unusable tag falls back to the decimal point.
  const std::vector<Case> cases = {
      {"de", *total, "0,2 kg CO\u2082"},
      {"en", *total, "0.2 kg CO\u2082"},
      {"de", 1.256, "1,26 kg CO\u2082"},
      {"fr", 12345.5, "12345,5 kg CO\u2082"},
      {"en", 3, "3 kg CO\u2082"},
      {"de-DE", 0.006, "0,01 kg CO\u2082"},
      {"not a tag!", 0.5, "0.5 kg CO\u2082"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(Co2Indicator::tooltipMessageForValue(std::string(c.locale), c.kilograms), c.tooltip);
  }
}

// Allows 8 steps per channel for blending at edges and rounding. The alpha bound comes first in
// meaning: an unpainted, transparent pixel must not pass for a dark colour.
bool near(Color a, Color b) {
  return a.alpha() > 240 && std::abs(a.red() - b.red()) <= 8 &&
         std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// The indicator draws its pictures itself: the marker of the level (in the level's colour) above
// the scale's band, on that level's field and nowhere else; the scale's "CO2" mark at its left.
TEST(Co2Indicator, DrawsTheMarkerOfItsLevelOnItsField) {
  test::DialogPage page;
  struct Case {
    double kilograms;
    int level;
  };
  for (const Case& c : std::vector<Case>{{0.5, 1}, {0.8, 2}, {1.0, 3}, {1.5, 4}, {2.5, 5}}) {
    SCOPED_TRACE(c.level);
    auto* indicator = Gtk::make_managed<Co2Indicator>(c.kilograms, "de", 150, false);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // Start alignment keeps the column at its natural size; stretched over the page, the indicator
    // could be wider than the 150 pixels that the sampling below counts on.
    column->set_halign(Gtk::ALIGN_START);
    column->set_valign(Gtk::ALIGN_START);
    column->pack_start(*indicator, false, false);
    // The host still holds the page's label or the column of the previous round, which has to go
    // before the next column comes in.
    page.host.remove();
    page.host.add(*column);
    column->show_all();
    test::settle(GTK_WIDGET(indicator->gobj()));
    ASSERT_EQ(indicator->level(), c.level);
    // An assertion and not an expectation, since every sampled position below is worked out for a
    // width of 150.
    ASSERT_EQ(indicator->get_allocated_width(), 150);
    const auto g = indicator->geometry();
    GtkWidget* drawn = GTK_WIDGET(indicator->gobj());
    // Above the scale's band, clear of the marker's frame and digit.
    const int top = static_cast<int>(0.15 * g.markerHeight);
    for (int level = 1; level <= 5; ++level) {
      // Into the marker's box on its own level; a neighbour's marker would stand centred on the
      // field, where this one's box has ended.
      const auto there = Co2Indicator::geometryFor(150, level);
      // For level 3 the marker is centred at about 100.6 and 29.3 wide, so it spans 85.9 to 115.2.
      // Its own sample is taken a quarter in, at 93, beside the digit; the sample for level 4 is
      // at that field's centre, 119, already outside the box.
      const double x = there.markerLeft + (level == c.level ? 0.25 : 0.5) * there.markerWidth;
      const Color pixel = test::pixelAt(drawn, static_cast<int>(x), top);
      if (level == c.level) {
        EXPECT_TRUE(near(pixel, Co2Indicator::levelColorForLevel(level))) << pixel.toCss();
      } else {
        // Above the band nothing but a marker is painted, so a mostly opaque pixel here would mean
        // a marker on the wrong field.
        EXPECT_LT(pixel.alpha(), 128) << level << " " << pixel.toCss();
      }
    }
    // Positions are given in units of a scale 225.83 wide: unit 10 lands on pixel 6 at a width of
    // 150, inside the mark to the left of the fields.
    const Color mark = test::pixelAt(drawn, static_cast<int>(150 * 10 / 225.83),
                                     static_cast<int>(g.markerHeight / 2));
    EXPECT_TRUE(near(mark, Color(0xFF37474F))) << mark.toCss();
  }
  test::writeCheckedPng(page.root(), "co2_indicator_level_5");
}

TEST(Co2Indicator, MarkerSitsOnItsLevelAndTheTipOpensOnHover) {
  test::DialogPage page;
  // The tip's timeout is driven by this clock, so the test steps through it exactly without
  // waiting in real time.
  VirtualClock clock;
  auto* indicator = Gtk::make_managed<Co2Indicator>(1.0, std::nullopt, 100, true);
  auto* nothing = Gtk::make_managed<Co2Indicator>(0.0, std::nullopt, 100, true);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->set_halign(Gtk::ALIGN_START);
  column->set_valign(Gtk::ALIGN_START);
  // The margins leave room around the indicator for the tip, which opens outside the indicator's
  // own area.
  column->set_margin_top(120);
  column->set_margin_start(40);
  column->pack_start(*indicator, false, false);
  column->pack_start(*nothing, false, false);
  page.host.remove();
  page.host.add(*column);
  column->show();
  indicator->show();
  test::settleWith(clock, page.root());

  ASSERT_EQ(indicator->level(), 3);
  const auto g = indicator->geometry();
  EXPECT_NEAR(g.scaleHeight, 100 * 61.45 / 225.83, 1e-9);
  EXPECT_NEAR(g.markerHeight, 1.24 * g.scaleHeight, 1e-9);
  EXPECT_NEAR(g.markerWidth, 0.5787187839305103 * g.markerHeight, 1e-9);
  // The first field is centred at unit 94.705 and each further one 28.35 units on. Level 3 is two
  // fields along, so its centre is unit 151.405, or about 67.0 pixels at a width of 100.
  EXPECT_NEAR(g.markerLeft + g.markerWidth / 2, 100 * (94.705 + 2 * 28.35) / 225.83, 1e-9);
  // The height follows the marker, which is taller than the scale; 33.7 is rounded up to 34 so
  // that its last row is not cut off.
  EXPECT_EQ(indicator->get_allocated_height(), static_cast<int>(std::ceil(g.markerHeight)));
  EXPECT_EQ(indicator->get_allocated_width(), 100);
  // The pictures as drawn: the marker stands on its field, its shadow falls on the scale beside
  // it.
  GtkWidget* drawn = GTK_WIDGET(indicator->gobj());
  // The marker ends near pixel 77. The samples at 78 and 83 both lie on the field of level 4,
  // which runs from about 73 to 86, so they differ by the shadow alone.
  const int markerRight = static_cast<int>(std::lround(g.markerLeft + g.markerWidth));
  const int middle = static_cast<int>(g.markerHeight / 2);
  const Color nearMarker = test::pixelAt(drawn, markerRight + 1, middle);
  const Color clearOfIt = test::pixelAt(drawn, markerRight + 6, middle);
  EXPECT_TRUE(near(clearOfIt, Co2Indicator::levelColorForLevel(4))) << clearOfIt.toCss();
  EXPECT_LT(nearMarker.red() + nearMarker.green() + nearMarker.blue(),
            clearOfIt.red() + clearOfIt.green() + clearOfIt.blue() - 20)
      << nearMarker.toCss();
  EXPECT_EQ(indicator->tooltipMessage(), "1 kg CO\u2082");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(indicator->gobj()))),
               "1 kg CO\u2082");
  // Nothing to show takes no space.
  EXPECT_FALSE(nothing->level());
  EXPECT_FALSE(WidgetTester::isShown(GTK_WIDGET(nothing->gobj())));

  // The pointer enters: the tip opens at once.
  GdkEvent* enter = gdk_event_new(GDK_ENTER_NOTIFY);
  // The event owns a reference to its window and gdk_event_free releases it, so one is added here;
  // without it the widget's window would lose a reference it still needs.
  enter->crossing.window = GDK_WINDOW(g_object_ref(indicator->get_window()->gobj()));
  enter->crossing.send_event = TRUE;
  gtk_widget_event(GTK_WIDGET(indicator->gobj()), enter);
  gdk_event_free(enter);
  WidgetTester::pump();
  EXPECT_TRUE(indicator->tooltipShown());
  test::writeCheckedPng(page.root(), "co2_indicator_tip");
  // One millisecond before the timeout the tip must still be open, and the next one closes it.
  // This only works out if nothing else advances the clock after the tip opens.
  clock.advance(Co2Indicator::kTooltipMs - 1);
  EXPECT_TRUE(indicator->tooltipShown());
  clock.advance(1);
  WidgetTester::pump();
  EXPECT_FALSE(indicator->tooltipShown());
  // A click dismisses it before its time.
  indicator->showTooltip();
  WidgetTester::pump();
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  // As with the enter event, freeing the press releases this extra window reference.
  press->button.window = GDK_WINDOW(g_object_ref(indicator->get_window()->gobj()));
  press->button.button = 1;
  press->button.send_event = TRUE;
  gtk_widget_event(GTK_WIDGET(indicator->gobj()), press);
  gdk_event_free(press);
  WidgetTester::pump();
  EXPECT_FALSE(indicator->tooltipShown());
}

TEST(Co2IndicatorWithLabels, NamesStandUnderTheirFields) {
  test::DialogPage page;
  auto* scale = Gtk::make_managed<Co2IndicatorWithLabels>(1.5, "de", 300);
  page.host.remove();
  page.host.add(*scale);
  scale->show();
  test::settle(page.root());
  // The labels get their places after the scale itself, so the last label is waited for separately
  // before any box is measured.
  test::settle(GTK_WIDGET(scale->labels()[4]->gobj()));
  ASSERT_TRUE(WidgetTester::isShown(GTK_WIDGET(scale->labels()[4]->gobj())));
  ASSERT_EQ(scale->labels().size(), 5u);
  const std::vector<std::string> names = {"Sehr gering", "Gering", "Mittel", "Hoch", "Sehr hoch"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Gtk::Label* label = scale->labels()[i];
    EXPECT_EQ(label->get_text(), names[i]);
    const GdkRectangle box = test::boundsIn(GTK_WIDGET(label->gobj()), GTK_WIDGET(scale->gobj()));
    // At a width of 300 the first name starts near pixel 107 and the last near 258, each about
    // 37.7 wide. GTK allocates whole pixels, hence the tolerance of one.
    EXPECT_NEAR(box.x, 300 * (80.53 + i * 28.35) / 225.83, 1.0);
    EXPECT_NEAR(box.width, 300 * 28.35 / 225.83, 1.0);
  }
  EXPECT_EQ(scale->indicator().level(), 4);
}

// A figure that is not given leaves its key out of the map entirely, so the dish is read as one
// without that value and not as one with zero.
FoodDayDish co2Dish(std::optional<double> co2, std::optional<double> weight) {
  Json map = {
      {"id", "dish-1"},
      {"name", "Linsencurry"},
      {"dishDescription", {{"textSections", Json::array({{{"text", "Linsencurry mit Reis"}}})}}},
      {"recipeGroups", Json::array({{{"name", "Vegan"}}, {{"name", " "}}})}};
  if (co2) map["co2Per100g"] = *co2;
  if (weight) map["dishWeight"] = *weight;
  return FoodDayDish::fromMap(map);
}

// Glib::wrap returns the C++ object behind the widget. A missing widget or one of another type
// gives an empty text, so the caller's comparison fails with a message instead of crashing.
std::string richText(GtkWidget* widget) {
  auto* rich = dynamic_cast<DishRichText*>(Glib::wrap(widget));
  return rich ? rich->text() : "";
}

TEST(Co2FootprintDialog, WithoutCatalogueTheGermanTextsShow) {
  test::DialogPage page(nullptr);
  auto first = Co2FootprintDialog::show(*page.page, co2Dish(0.3, 0.45));
  // Asking again while the dialog is open must not stack a second one: one dialog stays open, and
  // closing it completes both results.
  auto again = Co2FootprintDialog::show(*page.page, co2Dish(0.3, 0.45));
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 1u);
  auto* dialog =
      dynamic_cast<Co2FootprintDialog*>(Glib::wrap(page.named(Co2FootprintDialog::kName)));
  ASSERT_NE(dialog, nullptr);
  const auto& texts = dialog->card().texts();
  // 0.3 * 10 * 0.45 = 1.35 kg, right on the upper bound of level 3, which still belongs to that
  // level.
  EXPECT_NEAR(texts.kilograms, 1.35, 1e-9);
  EXPECT_EQ(texts.level, 3);
  EXPECT_EQ(texts.title, "CO₂-Fußabdruck");
  EXPECT_EQ(texts.stageLabel, "(Stufe 3)");
  EXPECT_EQ(texts.amountText, "1,35 kg CO₂-Äquivalent je Portion");
  EXPECT_EQ(richText(page.named("co2FootprintHeadline")), "CO₂-Fußabdruck: MITTEL (Stufe 3)");
  EXPECT_NE(WidgetTester::findByText(page.root(), "Informationen"), nullptr);
  EXPECT_NE(page.named("co2FootprintDetails"), nullptr);
  EXPECT_GE(dialog->card().scaleWidth(), Co2FootprintCard::kMinScaleWidth);
  EXPECT_LE(dialog->card().scaleWidth(), Co2FootprintCard::kMaxScaleWidth);
  test::writeCheckedPng(page.root(), "co2_footprint_dialog_light");
  WidgetTester::click(page.named("default_dialog_submit"));
  WidgetTester::pump();
  // Both results become ready through the one click on the submit button.
  EXPECT_TRUE(first.isReady());
  EXPECT_TRUE(again.isReady());
}

TEST(Co2FootprintDialog, WithoutAValueItShowsLevelOneAndZero) {
  test::DialogPage page("en");
  Co2FootprintDialog::show(*page.page, co2Dish(std::nullopt, 0.4));
  WidgetTester::pump();
  auto* dialog =
      dynamic_cast<Co2FootprintDialog*>(Glib::wrap(page.named(Co2FootprintDialog::kName)));
  ASSERT_NE(dialog, nullptr);
  // The card needs some level to draw, so a dish without a figure gets level 1 here, although the
  // indicator's own lookup gives no level for zero.
  EXPECT_EQ(dialog->card().texts().level, 1);
  EXPECT_EQ(dialog->card().texts().kilograms, 0);
  EXPECT_NE(dialog->card().texts().amountText.find("0 kg"), std::string::npos);
}

// The headline joins the title and the level as the language joins a label and its value.
TEST(Co2FootprintDialog, TheHeadlineInTheLanguagesThatWriteItApart) {
  // French sets a narrow no-break space (U+202F) before the colon, Ukrainian none. The level's
  // name is put in capitals, accents and Cyrillic letters included.
  const std::pair<const char*, const char*> cases[] = {
      {"fr", "Empreinte CO₂\u202f: MOYEN (niveau 3)"},
      {"uk", "Вуглецевий слід: СЕРЕДНІЙ (рівень 3)"},
  };
  for (const auto& [language, headline] : cases) {
    SCOPED_TRACE(language);
    // A new page for each language installs its catalogue before the dialog is built, and its end
    // closes the dialog of this round.
    test::DialogPage page(language);
    Co2FootprintDialog::show(*page.page, co2Dish(0.3, 0.45));
    WidgetTester::pump();
    EXPECT_EQ(richText(page.named("co2FootprintHeadline")), headline);
    test::writeCheckedPng(page.root(), std::string("co2_footprint_dialog_") + language);
  }
}

// A dish whose name wraps in the dialog: the body is as tall as its wrapped text where the
// window has room, with nothing cut off and nothing to scroll. A name a little wider than the
// dialog on one line is the one whose lost line was cut off.
TEST(Co2FootprintDialog, ADishNameThatWrapsShowsWholeWithoutScrolling) {
  const std::vector<Json> sections = {
      Json::array({{{"text", "Rindergulasch"}},
                   {{"text", " mit Bandnudeln"}},
                   {{"text", " und Gurkensalat"}},
                   {{"text", "A,C,J,1"}, {"superscript", true}, {"tooltip", "Senf"}}}),
      Json::array({{{"text",
                     "Hausgemachte Gemüselasagne mit Tomatensoße, Blattspinat, Ricotta "
                     "und frischem Basilikum, dazu Blattsalat der Saison mit Kräuter-"
                     "Joghurt-Dressing und ein Stück Vollkornbaguette"}}}),
  };
  for (std::size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(i);
    test::DialogPage page;
    WidgetTester::resize(page.window.gobj(), 1280, 720);
    FoodDayDish dish = co2Dish(1.1, 0.54);
    // Replaces the short text from co2Dish: first a name made of several runs with a superscript,
    // then a single long run that needs several lines.
    dish.dishDescription = DishDescription::fromMap({{"textSections", sections[i]}});
    Co2FootprintDialog::show(*page.page, dish);
    WidgetTester::pump();
    // The scale is built again for the width the card got: the dialog stands after that.
    WidgetTester::settleLayout(page.named(Co2FootprintDialog::kName));
    GtkWidget* content = page.named("default_dialog_content");
    ASSERT_NE(content, nullptr);
    // The scrolled window around the content is what the user sees; the content itself may be
    // taller than that without any sign of it in its own allocation.
    GtkWidget* view = gtk_widget_get_ancestor(content, GTK_TYPE_SCROLLED_WINDOW);
    ASSERT_NE(view, nullptr);
    int needed = 0, natural = 0;
    auto measure = [&] {
      // The natural height of wrapped text depends on the width, so it is asked for at the width
      // the content has now and again after each layout.
      gtk_widget_get_preferred_height_for_width(content, gtk_widget_get_allocated_width(content),
                                                &needed, &natural);
    };
    measure();
    // A loaded display may deliver the last frame late: wait for it a moment, no longer.
    for (int wait = 0; wait < 50 && gtk_widget_get_allocated_height(view) < natural; ++wait) {
      WidgetTester::waitForEvent(20);
      WidgetTester::settleLayout(page.named(Co2FootprintDialog::kName));
      measure();
    }
    EXPECT_GE(gtk_widget_get_allocated_height(view), natural) << "the body is cut off and scrolls";
    EXPECT_LT(gtk_widget_get_allocated_height(page.named(Co2FootprintDialog::kName)), 720);
    test::writeCheckedPng(page.root(), "co2_footprint_dialog_wrapped_name_" + std::to_string(i));
  }
}

TEST(Co2FootprintDialog, Dark) {
  // The theme outlives the page, so the inner block destroys the dark page first and light is
  // restored afterwards for the tests that follow.
  test::useTheme(Brightness::dark);
  {
    test::DialogPage page;
    Co2FootprintDialog::show(*page.page, co2Dish(0.5, 0.4));
    WidgetTester::pump();
    test::writeCheckedPng(page.root(), "co2_footprint_dialog_dark");
  }
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
