/*
 * Tests the date pickers from the inside out: first the clamping of a range, then the calendar
 * widget with its picks, keys and drawing, then the range and the day dialog in a host window. A
 * dialog is asked for through a function that returns a future, which stays pending until OK,
 * cancel or Escape settles it, so these tests pump the loop before they look at widgets or
 * results. Expected texts are in the language of the request. Two independent checks compare the
 * toolkit's words with the catalogue and the line breaking of the wrap box.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cairomm/context.h>

#include <cmath>

#include "mensalo/async/virtual_clock.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/date_picker_dialog.h"
#include "src/widgets/date_range_calendar.h"
#include "src/widgets/date_range_picker_dialog.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/widget_theme.h"
#include "src/widgets/wrap_box.h"
#include "tests/support/process_locale.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// Takes plain numbers in the order year, month, day; it doesn't check that they form a real date.
date::year_month_day ymd(int y, unsigned m, unsigned d) {
  return date::year{y} / date::month{m} / date::day{d};
}

// Both bounds belong to the allowed range. The last one is the first day of a month, so January
// 2035 can be shown but offers a single day.
const date::year_month_day kFirst = ymd(2020, 1, 1);
const date::year_month_day kLast = ymd(2035, 1, 1);

// Each end is clamped by itself. A range wholly before or after the bounds therefore shrinks to
// one day at the nearer bound and doesn't become empty; no range at all stays none.
TEST(DateRangePicker, TheInitialRangeIsClampedIntoTheBounds) {
  EXPECT_EQ(clampedRange(std::nullopt, kFirst, kLast), std::nullopt);
  EXPECT_EQ(clampedRange(PickedDateRange{ymd(2019, 5, 1), ymd(2019, 6, 1)}, kFirst, kLast),
            (PickedDateRange{kFirst, kFirst}));
  EXPECT_EQ(clampedRange(PickedDateRange{ymd(2019, 5, 1), ymd(2020, 3, 1)}, kFirst, kLast),
            (PickedDateRange{kFirst, ymd(2020, 3, 1)}));
  EXPECT_EQ(clampedRange(PickedDateRange{ymd(2034, 12, 1), ymd(2036, 1, 1)}, kFirst, kLast),
            (PickedDateRange{ymd(2034, 12, 1), kLast}));
  EXPECT_EQ(clampedRange(PickedDateRange{ymd(2040, 1, 1), ymd(2041, 1, 1)}, kFirst, kLast),
            (PickedDateRange{kLast, kLast}));
  // An end before the start becomes the start.
  EXPECT_EQ(clampedRange(PickedDateRange{ymd(2026, 3, 9), ymd(2026, 3, 2)}, kFirst, kLast),
            (PickedDateRange{ymd(2026, 3, 9), ymd(2026, 3, 9)}));
}

// The bases are constructed before the calendar member, so the toolkit is ready when the widget is
// created.
class DateRangeCalendarTest : public ::testing::Test, public test::ComponentTestInit {
 public:
  DateRangeCalendar calendar{kFirst, kLast, "de"};
};

TEST_F(DateRangeCalendarTest, PicksAStartThenAnEndAndAnEarlierDayStartsAgain) {
  // Both ends empty is the state in which the next pick must become the start.
  calendar.setRange(std::nullopt, std::nullopt);
  calendar.pick(ymd(2026, 3, 10));
  EXPECT_EQ(calendar.start(), ymd(2026, 3, 10));
  EXPECT_EQ(calendar.end(), std::nullopt);
  // A start without an end is open, so a later day closes the range and leaves the start alone.
  calendar.pick(ymd(2026, 3, 20));
  EXPECT_EQ(calendar.end(), ymd(2026, 3, 20));
  calendar.pick(ymd(2026, 3, 15));  // a range is complete: a new start
  EXPECT_EQ(calendar.start(), ymd(2026, 3, 15));
  EXPECT_EQ(calendar.end(), std::nullopt);
  calendar.pick(ymd(2026, 3, 1));  // earlier than the start: the new start
  EXPECT_EQ(calendar.start(), ymd(2026, 3, 1));
  EXPECT_EQ(calendar.end(), std::nullopt);
  calendar.pick(ymd(2026, 3, 1));  // the same day ends a one-day range
  EXPECT_EQ(calendar.end(), ymd(2026, 3, 1));
  calendar.pick(ymd(2019, 12, 31));  // outside the bounds: ignored
  EXPECT_EQ(calendar.start(), ymd(2026, 3, 1));
}

TEST_F(DateRangeCalendarTest, MonthsStayWithinTheBounds) {
  // A start in January 2020 also makes that month the one shown. It is the first month of the
  // bounds, so there is nothing to page back to.
  calendar.setRange(ymd(2020, 1, 20), std::nullopt);
  EXPECT_FALSE(calendar.canShowPrevious());
  // A month out of bounds is not refused but replaced by the nearest allowed one.
  calendar.showMonth(date::year{2019} / date::month{12});
  EXPECT_EQ(calendar.shownMonth(), date::year{2020} / date::month{1});
  calendar.showMonth(date::year{2040} / date::month{5});
  EXPECT_EQ(calendar.shownMonth(), date::year{2035} / date::month{1});
  EXPECT_FALSE(calendar.canShowNext());
  EXPECT_TRUE(calendar.selectable(kLast));
  EXPECT_FALSE(calendar.selectable(ymd(2035, 1, 2)));
}

TEST_F(DateRangeCalendarTest, TheKeyboardMovesTheFocusedDayAndPicks) {
  auto* frame = Gtk::make_managed<Gtk::Box>();
  // The last day of a month is chosen so that a single step to the right has to turn the page as
  // well.
  calendar.setRange(ymd(2026, 3, 31), std::nullopt);
  frame->pack_start(calendar, false, false);
  GtkWindow* window = WidgetTester::showInWindow(*frame, 400, 400);
  WidgetTester::activate(window);
  calendar.grab_focus();
  WidgetTester::pressKey(window, GDK_KEY_Right);
  EXPECT_EQ(calendar.focusedDay(), ymd(2026, 4, 1));
  EXPECT_EQ(calendar.shownMonth(), date::year{2026} / date::month{4});
  // Down moves a week, from 1 to 8 April. Return picks that day, and as the range has a start and
  // no end, it becomes the end.
  WidgetTester::pressKey(window, GDK_KEY_Down);
  WidgetTester::pressKey(window, GDK_KEY_Return);
  EXPECT_EQ(calendar.end(), ymd(2026, 4, 8));
  // Page Up goes back a month on the same day number, to 8 March. It moves the focus and picks
  // nothing.
  WidgetTester::pressKey(window, GDK_KEY_Page_Up);
  EXPECT_EQ(calendar.focusedDay(), ymd(2026, 3, 8));
  // A screen reader hears the focused day through this name, so it has to follow the keyboard and
  // carry the weekday in the calendar's language.
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(calendar.gobj()));
  EXPECT_STREQ(atk_object_get_name(accessible), "Sonntag, 8. März 2026");
  // A click on a day picks it.
  auto day =
      calendar.dayAt(DateRangeCalendar::kCell * 0.5 + 1 +
                         (calendar.get_allocated_width() - 7 * DateRangeCalendar::kCell) / 2.0,
                     DateRangeCalendar::kHeaderHeight + DateRangeCalendar::kCell * 1.5);
  // The seven cells are centred in the width. The point lies half a cell into the first column and
  // one and a half cells below the header, in the second row. 1 March 2026 is a Sunday and closes
  // the first row of a week that begins on Monday, so the cell is 2 March.
  ASSERT_TRUE(day);
  EXPECT_EQ(*day, ymd(2026, 3, 2));  // the Monday of the second row
  // The calendar is a member of the fixture and not managed, so it is taken out before the window
  // is destroyed together with its children.
  frame->remove(calendar);
  gtk_widget_destroy(GTK_WIDGET(window));
}

// Today's ring is the only mark drawn in the primary colour on a month without a range and
// without focus: no stroke leads into it from the day drawn before (a path left open).
TEST_F(DateRangeCalendarTest, TodaysRingIsDrawnAloneWithoutAStrayLine) {
  VirtualClock clock;  // Monday 2 March 2026: the first of the month is a Sunday, the day before
  // Without a range no day is filled, so today's ring is the one place where the primary colour is
  // expected.
  calendar.setRange(std::nullopt, std::nullopt);
  calendar.showMonth(date::year{2026} / date::month{3});
  auto* frame = Gtk::make_managed<Gtk::Box>();
  frame->pack_start(calendar, false, false);
  GtkWindow* window = WidgetTester::showInWindow(*frame, 400, 400);
  const int width = calendar.get_allocated_width(), height = calendar.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  // A white ground keeps the untouched pixels away from the primary colour in the search below.
  cr->set_source_rgb(1, 1, 1);
  cr->paint();
  gtk_widget_draw(GTK_WIDGET(calendar.gobj()), cr->cobj());
  // Drawing may still be pending in cairo; the flush has to come before the pixels are read
  // directly.
  surface->flush();
  test::writeCheckedPng(GTK_WIDGET(calendar.gobj()), "date_range_calendar_today");

  const Color primary = WidgetTheme::current().colorScheme.primary;
  constexpr int kCell = DateRangeCalendar::kCell;
  // The second row's first cell: today.
  const double cx = (width - 7.0 * kCell) / 2 + kCell / 2.0;
  const double cy = DateRangeCalendar::kHeaderHeight + kCell * 1.5;
  int stray = 0;
  for (int y = 0; y < height; ++y) {
    // The stride is in bytes and may be longer than the pixels of a row, so it is added to the
    // byte pointer before the cast to 32-bit pixels.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride());
    for (int x = 0; x < width; ++x) {
      // Distances are taken from the pixel's centre, hence the 0.5. The whole disc of the cell is
      // left out, ring included.
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= kCell / 2.0) continue;
      // In this format a pixel is one native 32-bit number with red, green and blue in its lower
      // three bytes, so the shifts work on any byte order.
      const std::uint32_t px = row[x];
      const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      // The tolerance of 40 per channel also catches pixels that antialiasing has blended slightly
      // with the ground.
      if (std::abs(r - int(primary.red())) < 40 && std::abs(g - int(primary.green())) < 40 &&
          std::abs(b - int(primary.blue())) < 40) {
        ++stray;
      }
    }
  }
  EXPECT_EQ(stray, 0) << "primary-coloured pixels outside today's ring";
  frame->remove(calendar);
  gtk_widget_destroy(GTK_WIDGET(window));
}

// The period picker says what the program's own dialogs say: the day picker's cancel, the
// alerts' OK (both shown in capitals), the close and back of the screens.
TEST(ToolkitTexts, TheWordsTheCatalogueAlsoHasAgreeWithIt) {
  for (auto language : AppLocalizations::supportedLanguages) {
    auto l10n = lookupAppLocalizations(language);
    const ToolkitTexts& texts = toolkitTexts(std::string(language));
    EXPECT_EQ(texts.cancel, l10n->widget_date_picker_button_cancel()) << language;
    EXPECT_EQ(upperCaseLabel(texts.ok), upperCaseLabel(l10n->util_alert_dialog_action_ok()))
        << language;
    EXPECT_EQ(texts.close, l10n->screen_imprint_dialog_mode_button_close()) << language;
    EXPECT_EQ(texts.back, l10n->screen_registration_wizard_button_back()) << language;
  }
}

// The host wraps an ordinary page inside the window. Requests name the page as their origin, and
// the dialogs open in the host, where the tests count and find them.
class DateRangePickerDialogTest : public ::testing::Test, public test::ComponentTestInit {
 public:
  DateRangePickerDialogTest() {
    host.add(page);
    window.add(host);
    window.set_default_size(900, 700);
    window.show_all();
    WidgetTester::resize(window.gobj(), 900, 700);
  }
  ~DateRangePickerDialogTest() override {
    // A test may end, or fail, with a dialog still open. Closing them all and pumping once lets
    // pending work finish while the window and the host still exist.
    while (host.openCount() > 0)
      host.popTop();
    WidgetTester::pump();
  }
  // Searches the whole window. The dialogs are part of its widget tree, so they are found the same
  // way as the page.
  GtkWidget* find(const std::string& name) {
    return WidgetTester::findByName(GTK_WIDGET(window.gobj()), name);
  }
  // The name must belong to a label that exists at that moment, so pump after a change before
  // asking.
  std::string label(const std::string& name) { return gtk_label_get_text(GTK_LABEL(find(name))); }

  Gtk::Window window;
  DialogHost host;
  Gtk::Label page{"Seite"};
};

TEST_F(DateRangePickerDialogTest, OpensOnTheClampedRangeAndConfirmsAPick) {
  // The start lies before the first allowed day and the end after it, so just the start moves: 20
  // December becomes 1 January and 5 January stays.
  DateRangePickerRequest request{kFirst, kLast, PickedDateRange{ymd(2019, 12, 20), ymd(2020, 1, 5)},
                                 "de"};
  auto picked = showDateRangePicker(page, request);
  WidgetTester::pump();
  ASSERT_NE(find("date_range_picker_dialog"), nullptr);
  EXPECT_EQ(label("date_range_picker_heading"), "1. Jan. 2020 – 5. Jan. 2020");
  EXPECT_EQ(label("date_range_picker_month"), "Januar 2020");
  EXPECT_EQ(label("date_range_picker_title"), "Zeitraum auswählen");
  // January 2020 is the first month within the bounds.
  EXPECT_FALSE(gtk_widget_get_sensitive(find("date_range_picker_previous")));
  // A second request while it is open shows nothing more.
  auto again = showDateRangePicker(page, request);
  WidgetTester::pump();
  EXPECT_EQ(host.openCount(), 1u);
  // The refused request is settled at once with no range, so its caller doesn't wait for a dialog
  // that never comes. The first request stays pending and still takes the pick below.
  ASSERT_TRUE(again.isReady());
  EXPECT_EQ(again.value(), std::nullopt);

  // The search gives the C object; wrapping it leads back to the C++ dialog and so to its
  // calendar.
  auto* dialog = dynamic_cast<DateRangePickerDialog*>(Glib::wrap(find("date_range_picker_dialog")));
  ASSERT_TRUE(dialog);
  // The dialog opened on a complete range, so this pick begins a new one and the heading shows a
  // placeholder for the end.
  dialog->calendar().pick(ymd(2020, 1, 13));
  WidgetTester::pump();
  EXPECT_EQ(label("date_range_picker_heading"), "13. Jan. 2020 – Enddatum");
  test::writeCheckedPng(GTK_WIDGET(window.gobj()), "date_range_picker_start_only");
  // With only a start the period is that one day.
  WidgetTester::click(find("date_range_picker_ok"));
  WidgetTester::pump();
  ASSERT_TRUE(picked.isReady());
  EXPECT_EQ(picked.value(), (PickedDateRange{ymd(2020, 1, 13), ymd(2020, 1, 13)}));
}

TEST_F(DateRangePickerDialogTest, CancelAndEscapeGiveNothing) {
  DateRangePickerRequest request{kFirst, kLast, PickedDateRange{ymd(2026, 3, 2), ymd(2026, 3, 8)},
                                 "en"};
  // This range lies within the bounds and is shown unchanged, with month names and order in
  // English.
  auto picked = showDateRangePicker(page, request);
  WidgetTester::pump();
  EXPECT_EQ(label("date_range_picker_heading"), "Mar 2, 2026 – Mar 8, 2026");
  test::writeCheckedPng(GTK_WIDGET(window.gobj()), "date_range_picker_week");
  WidgetTester::click(find("date_range_picker_cancel"));
  WidgetTester::pump();
  ASSERT_TRUE(picked.isReady());
  // A complete range was on show, yet cancelling gives none and not the initial one.
  EXPECT_EQ(picked.value(), std::nullopt);

  // The same page can ask again once the first dialog has gone.
  auto escaped = showDateRangePicker(page, request);
  WidgetTester::pump();
  // The key press is sent to the window, which is made active first so that it has a focus to pass
  // the key to.
  WidgetTester::activate(window.gobj());
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Escape);
  WidgetTester::pump();
  ASSERT_TRUE(escaped.isReady());
  EXPECT_EQ(escaped.value(), std::nullopt);
}

// The day picker names months and weekdays in the request's language, not the process locale's,
// and pages by month and by year (a date of birth lies years back); the day it shows is the day
// OK takes.
TEST_F(DateRangePickerDialogTest, TheDayPickerSpeaksTheRequestsLanguageAndPagesByMonthAndYear) {
  // Process and request differ in language on purpose. With both in German, names taken from the
  // process locale would go unnoticed.
  test::ScopedProcessLocale locale("en_US.UTF-8");
  DatePickerRequest request{ymd(2016, 5, 14),
                            ymd(2010, 1, 1),
                            ymd(2026, 12, 31),
                            "de",
                            "Geburtsdatum",
                            "Abbrechen",
                            "OK",
                            ""};
  auto picked = pickDate(page, request);
  WidgetTester::pump();
  ASSERT_NE(find("date_picker_dialog"), nullptr);
  EXPECT_EQ(label("date_picker_heading"), "14. Mai 2016");
  EXPECT_EQ(label("date_picker_month"), "Mai 2016");
  test::writeCheckedPng(GTK_WIDGET(window.gobj()), "date_picker_de");
  // The stops are listed in tab order, beginning with the calendar, whose name carries the chosen
  // day. The paging buttons come last although they act on the calendar.
  EXPECT_TRUE(WidgetTester::hasTabStops(window.gobj(), {{"calendar", "Samstag, 14. Mai 2016"},
                                                        {"push button", "Abbrechen"},
                                                        {"push button", "OK"},
                                                        {"text", "Datum eingeben"},
                                                        {"push button", "Vorheriges Jahr"},
                                                        {"push button", "Vorheriger Monat"},
                                                        {"push button", "Nächster Monat"},
                                                        {"push button", "Nächstes Jahr"}}));

  // One year back from May 2016 is May 2015, one month on is June 2015. The 14th exists in each of
  // these months, so the day number stays.
  WidgetTester::click(find("date_picker_previous_year"));
  WidgetTester::click(find("date_picker_next_month"));
  WidgetTester::pump();
  EXPECT_EQ(label("date_picker_month"), "Juni 2015");
  // Paging takes the chosen day along: the day shown is the day chosen.
  EXPECT_EQ(label("date_picker_heading"), "14. Juni 2015");
  // So does the keyboard's day, without Enter.
  gtk_widget_grab_focus(find("date_picker_calendar"));
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Right);
  WidgetTester::pump();
  EXPECT_EQ(label("date_picker_heading"), "15. Juni 2015");
  // The input follows the calendar too, in the short form and without leading zeros.
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(find("date_picker_input"))), std::string("15.6.2015"));
  WidgetTester::click(find("date_picker_ok"));
  WidgetTester::pump();
  ASSERT_TRUE(picked.isReady());
  EXPECT_EQ(picked.value(), std::optional(ymd(2015, 6, 15)));
}

// A day typed into the input in the language's short form is the day chosen; a text that names
// none says why and OK takes nothing.
TEST_F(DateRangePickerDialogTest, TheDayPickerTakesATypedDay) {
  // A birth date picker from 2010 on, showing 14 May 2016.
  auto open = [this](const std::string& typed) {
    DatePickerRequest request{ymd(2016, 5, 14),
                              ymd(2010, 1, 1),
                              ymd(2026, 12, 31),
                              "de",
                              "Geburtsdatum",
                              "Abbrechen",
                              "OK",
                              typed};
    // The pump lets the dialog appear before the caller looks for its widgets. The future is
    // handed back still pending.
    auto picked = pickDate(page, request);
    WidgetTester::pump();
    return picked;
  };
  struct Case {
    const char* typed;
    const char* error;
  };
  // One kind of failure each: a day that the month doesn't have, a real day before the lower bound
  // of 2010, and a word. The first and the last share a message; the second is a valid date and
  // gets its own.
  const Case refused[] = {{"31.02.2015", "Ungültiges Format."},
                          {"01.01.2009", "Außerhalb des Zeitraums."},
                          {"morgen", "Ungültiges Format."}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.typed);
    auto picked = open("");
    GtkWidget* input = find("date_picker_input");
    ASSERT_NE(input, nullptr);
    gtk_widget_grab_focus(input);
    gtk_entry_set_text(GTK_ENTRY(input), c.typed);
    WidgetTester::pump();
    // Activating an entry is what Enter does in it. Here it must neither close the dialog nor
    // settle the future.
    gtk_widget_activate(input);
    WidgetTester::pump();
    EXPECT_EQ(label("date_picker_input_error"), c.error);
    // The calendar still has a valid day, but the text doesn't name one, so OK is blocked.
    EXPECT_FALSE(gtk_widget_is_sensitive(find("date_picker_ok")));
    EXPECT_FALSE(picked.isReady());
    // Closes the dialog so that the next case starts with none open.
    WidgetTester::pressKey(window.gobj(), GDK_KEY_Escape);
    WidgetTester::pump();
    ASSERT_TRUE(picked.isReady());
  }
  // Opens as if the user had already typed a first character. Together with the keys sent below
  // the text is 01.02.2015.
  auto picked = open("0");
  GtkWidget* input = find("date_picker_input");
  // Begun in the field: the input has the focus and what was typed, and says nothing yet.
  ASSERT_TRUE(gtk_widget_is_focus(input));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(input)), std::string("0"));
  EXPECT_FALSE(WidgetTester::isShown(find("date_picker_input_error")));
  // The keys go in one by one, so the field passes through unfinished texts on its way to a date.
  // The text is plain ASCII, so each byte is one character.
  for (const char* c = "1.02.2015"; *c != '\0'; ++c)
    WidgetTester::pressKey(window.gobj(), gdk_unicode_to_keyval(static_cast<guchar>(*c)));
  WidgetTester::pump();
  // Heading and month follow the typed text without Enter, and leading zeros are accepted.
  EXPECT_EQ(label("date_picker_heading"), "1. Februar 2015");
  EXPECT_EQ(label("date_picker_month"), "Februar 2015");
  EXPECT_TRUE(gtk_widget_is_sensitive(find("date_picker_ok")));
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  WidgetTester::pump();
  ASSERT_TRUE(picked.isReady());
  EXPECT_EQ(picked.value(), std::optional(ymd(2015, 2, 1)));
}

// 10 is the gap between neighbours and 4 the gap between rows. All three parts are 100 by 20,
// which keeps the sums below simple.
TEST(WrapBox, WrapsWhereTheNextChildDoesNotFit) {
  test::initComponentTests();
  WrapBox box(10, 4);
  std::vector<Gtk::Widget*> parts;
  for (int i = 0; i < 3; ++i) {
    auto* part = Gtk::make_managed<Gtk::Box>();
    part->set_size_request(100, 20);
    box.append(*part);
    parts.push_back(part);
  }
  // Hidden children take no room, so the parts are shown before the box is measured.
  box.show_all();
  int min = 0, nat = 0;
  box.get_preferred_width(min, nat);
  // The minimum is the widest single child, as each may stand in a row of its own. The natural
  // width is everything in one row, 3 * 100 + 2 * 10 = 320.
  EXPECT_EQ(min, 100);
  EXPECT_EQ(nat, 320);
  box.get_preferred_height_for_width(320, min, nat);
  EXPECT_EQ(nat, 20);
  // Two parts need 210 and fit into 250, a third would need 320. That makes two rows: 20 + 4 + 20
  // = 44.
  box.get_preferred_height_for_width(250, min, nat);
  EXPECT_EQ(nat, 44);
  Gtk::Allocation a(0, 0, 250, 44);
  box.size_allocate(a);
  // The allocation must break where the measuring did. The second part starts at 100 + 10, the
  // third returns to the left edge at 20 + 4.
  EXPECT_EQ(parts[1]->get_allocation().get_x(), 110);
  EXPECT_EQ(parts[2]->get_allocation().get_x(), 0);
  EXPECT_EQ(parts[2]->get_allocation().get_y(), 24);
  // At the minimum width each part has its own row: 3 * 20 + 2 * 4 = 68.
  box.get_preferred_height_for_width(100, min, nat);
  EXPECT_EQ(nat, 68);
}

}  // namespace
}  // namespace mensalo
