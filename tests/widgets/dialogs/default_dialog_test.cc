/*
 * Opens default dialogs in a window of known size and checks their geometry, buttons, scrolling
 * and closing on the laid-out widget tree. A test builds a Page, fills a DefaultDialogParams and
 * hands the dialog to UtilService::openDialog, with the page's label as the context that leads to
 * the surrounding host. Widgets are then looked up by name or text from the window's root, and
 * positions are compared in the coordinates of one common ancestor. Sizes are only meaningful
 * after layout, so test::settle comes before measuring. A dialog still open at the end is popped
 * and the loop pumped while the Page exists.
 */
#include <gmock/gmock.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <iterator>
#include <set>

#include "src/services/util_service.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/dialog_surface.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The base class is constructed before the members, so its setup has run by the time the first GTK
// widget is created. The widgets are plain members, not managed ones, and live exactly as long as
// the test's Page.
struct Page : test::ComponentTestInit {
  Gtk::Window window;
  DialogHost host;
  Gtk::Label page{"Page"};
  Page(int width, int height) {
    host.add(page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), width, height);
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
};

std::vector<Gtk::Widget*> lines(int count) {
  std::vector<Gtk::Widget*> items;
  for (int i = 0; i < count; ++i) {
    auto* label =
        Gtk::make_managed<Gtk::Label>("Line " + std::to_string(i + 1) + " of the dialog body text");
    label->set_xalign(0);
    items.push_back(label);
  }
  return items;
}

TEST(DefaultDialog, KeepsToItsMaximumWidthCentredWithMargins) {
  Page page(1200, 700);
  DefaultDialogParams params;
  params.title = "Title";
  // One run of 400 letters offers no word boundary, so only wrapping by character lets the label
  // become narrower than its whole text. Without it the label's minimum width would push against
  // the limit under test.
  auto* wide = Gtk::make_managed<Gtk::Label>(std::string(400, 'x'));
  wide->set_line_wrap(true);
  wide->set_line_wrap_mode(Pango::WRAP_CHAR);
  params.children = {wide};
  params.showSubmit = true;
  params.submitLabel = "save";
  UtilService::openDialog(page.page, std::make_unique<DefaultDialog>(params));
  GtkWidget* dialog = WidgetTester::findByName(page.root(), "default_dialog");
  test::settle(dialog);
  auto bounds = test::boundsIn(dialog, page.root());
  EXPECT_EQ(bounds.width, 520);
  // A 520 wide dialog centred in 1200 starts at (1200 - 520) / 2 = 340, and 340 + 260 gives the
  // middle, 600. The tolerance of 1 allows for integer rounding.
  EXPECT_NEAR(bounds.x + bounds.width / 2, 600, 1);
  // The label was given as "save" and is looked up in capitals, so this also holds the dialog to
  // showing its submit label in upper case.
  EXPECT_NE(WidgetTester::findByText(page.root(), "SAVE"), nullptr);

  // A narrow window keeps 15 free on each side.
  WidgetTester::resize(page.window.gobj(), 400, 700);
  test::settle(dialog);
  bounds = test::boundsIn(dialog, page.root());
  EXPECT_EQ(bounds.x, 15);
  // 400 - 2 * 15 = 370, which is below the maximum of 520, so here the margins decide the width
  // and not the limit.
  EXPECT_EQ(bounds.width, 370);
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DefaultDialog, SubmitWithoutCallbackClosesAndWithCallbackReportsValidity) {
  Page page(800, 600);
  DefaultDialogParams plain;
  plain.showSubmit = true;
  // No onSubmit is set, so the click has nothing to call and closes the dialog itself, which
  // completes the future kept here.
  auto closed = UtilService::openDialog(page.page, std::make_unique<DefaultDialog>(plain));
  WidgetTester::pump();
  WidgetTester::click(WidgetTester::findByName(page.root(), "default_dialog_submit"));
  WidgetTester::pump();
  EXPECT_TRUE(closed.isReady());
  EXPECT_EQ(page.host.openCount(), 0u);

  // The callbacks below capture reported and validated by reference. Both go out of scope before
  // page does, so the dialog has to be closed before the test ends.
  std::vector<bool> reported;
  int validated = 0;
  DefaultDialogParams withForm;
  withForm.showSubmit = true;
  withForm.onSubmit = [&](Gtk::Widget&, bool valid) { reported.push_back(valid); };
  auto dialog = std::make_unique<DefaultDialog>(withForm);
  // Fields are added while the test still owns the dialog, as the pointer is empty once moved into
  // openDialog. The failing validator comes first on purpose: if checking stopped at the first
  // failure, validated would be 1 instead of 2.
  dialog->form().addField([&] {
    ++validated;
    return false;
  });
  dialog->form().addField([&] {
    ++validated;
    return true;
  });
  UtilService::openDialog(page.page, std::move(dialog));
  WidgetTester::pump();
  WidgetTester::click(WidgetTester::findByName(page.root(), "default_dialog_submit"));
  // Every field ran its validator; the dialog stays open.
  EXPECT_EQ(validated, 2);
  // One click gives one report for the whole form: false and true together make false, not one
  // entry per field.
  EXPECT_THAT(reported, ::testing::ElementsAre(false));
  EXPECT_EQ(page.host.openCount(), 1u);
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DefaultDialog, NoButtonRowWithoutSubmitOrActionsAndBuilderWins) {
  Page page(800, 600);
  DefaultDialogParams params;
  // Both sources of content are filled, so the look-ups below can tell which one is used. The
  // builder's label must appear and the list's must not.
  params.children = {Gtk::make_managed<Gtk::Label>("from list")};
  params.childrenBuilder = [](Gtk::Widget&) {
    return std::vector<Gtk::Widget*>{Gtk::make_managed<Gtk::Label>("from builder")};
  };
  UtilService::openDialog(page.page, std::make_unique<DefaultDialog>(params));
  WidgetTester::pump();
  EXPECT_EQ(WidgetTester::findByName(page.root(), "default_dialog_buttons"), nullptr);
  EXPECT_NE(WidgetTester::findByText(page.root(), "from builder"), nullptr);
  EXPECT_EQ(WidgetTester::findByText(page.root(), "from list"), nullptr);
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DefaultDialog, ActionsWrapInANarrowWindowAndStayInsideTheDialog) {
  // With 15 free on each side, at most 360 - 30 = 330 is left for the dialog, too little for three
  // actions and the submit button in one line.
  Page page(360, 600);
  DefaultDialogParams params;
  params.title = "Choose";
  params.showSubmit = true;
  params.submitLabel = "Send";
  for (const char* text : {"First action", "Second action", "Third action"}) {
    auto* button = Gtk::make_managed<Gtk::Button>(text);
    // The three actions share one name so that findAllByName collects them together; the submit
    // button has its own name and is appended to the list afterwards.
    button->set_name("wrapping_action");
    params.actions.push_back(button);
  }
  UtilService::openDialog(page.page, std::make_unique<DefaultDialog>(params));
  GtkWidget* submit = nullptr;
  // The submit button need not be there after the first pump, so it is looked for after each of up
  // to ten. The assertion that follows ends the test before a null widget is measured.
  for (int i = 0; i < 10 && submit == nullptr; ++i) {
    WidgetTester::pump();
    submit = WidgetTester::findByName(page.root(), "default_dialog_submit");
  }
  ASSERT_NE(submit, nullptr);
  test::settle(submit);
  GtkWidget* row = WidgetTester::findByName(page.root(), "default_dialog_buttons");
  auto rowBounds = test::boundsIn(row, page.root());
  std::vector<GtkWidget*> buttons = WidgetTester::findAllByName(page.root(), "wrapping_action");
  buttons.push_back(submit);
  // Buttons of one line share their top, and a set keeps each top once, in ascending order. Tops
  // of 500, 500, 545 and 545 leave {500, 545}: two lines, the second at 545.
  std::set<int> lineTops;
  for (GtkWidget* b : buttons) {
    auto r = test::boundsIn(b, page.root());
    EXPECT_GE(r.x, rowBounds.x);
    EXPECT_LE(r.x + r.width, rowBounds.x + rowBounds.width) << "a button overflows the dialog";
    EXPECT_LE(r.x + r.width, 360 - 15);
    lineTops.insert(r.y);
  }
  // This has to be an assertion, not an expectation: the step to the second entry below is only
  // valid when the set holds at least two.
  ASSERT_GE(lineTops.size(), 2u) << "four actions do not fit one line of a narrow dialog";
  auto first = test::boundsIn(buttons[0], page.root());
  const int secondTop = *std::next(lineTops.begin());
  // The gap runs from the bottom of the first line to the top of the second. With a first button
  // at 500 and 30 high, the second line must start at 545.
  EXPECT_EQ(secondTop - (first.y + first.height), 15);
  // The last line ends at the row's end, where the submit button stands.
  auto s = test::boundsIn(submit, page.root());
  EXPECT_EQ(s.x + s.width, rowBounds.x + rowBounds.width);
  test::writeCheckedPng(page.root(), "default_dialog_wrapped_actions");
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DefaultDialog, TitleCloseButtonClosesTheDialog) {
  Page page(800, 600);
  DefaultDialogParams params;
  // A title alone, without submit button or actions, is enough to give the dialog its close
  // button.
  params.title = "Closable";
  auto result = UtilService::openDialog(page.page, std::make_unique<DefaultDialog>(params));
  WidgetTester::pump();
  WidgetTester::click(WidgetTester::findByName(page.root(), "dialog_title_close"));
  WidgetTester::pump();
  EXPECT_TRUE(result.isReady());
}

TEST(DefaultDialog, TallBodyScrollsWithThePinnedScrollbarInLightAndDark) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    Page page(700, 420);
    test::useTheme(b);
    DefaultDialogParams params;
    params.title = "Long dialog";
    // Thirty lines cannot fit: a window 420 high leaves the dialog at most 420 - 2 * 15 = 390,
    // title and buttons included.
    params.children = lines(30);
    params.showSubmit = true;
    params.submitLabel = "ok";
    params.actions = {makeRaisedIconButton(0xE888, "cancel")};
    auto dialog = std::make_unique<DefaultDialog>(params);
    // Taken before the move empties the unique_ptr. The pointer is good only while the dialog is
    // open, so it is not used after popTop.
    DefaultDialog* raw = dialog.get();
    UtilService::openDialog(page.page, std::move(dialog));
    test::settle(GTK_WIDGET(raw->gobj()));
    test::writeSettledPng(page.root(),
                          b == Brightness::light ? "default_dialog_light" : "default_dialog_dark");
    EXPECT_TRUE(raw->scrollbarVisible());
    // A body with more than it shows takes the keyboard (to page through it), named by the title.
    GtkWidget* body = WidgetTester::findByName(page.root(), "default_dialog_body");
    // The keyboard focus and the accessible name belong to the child inside the named body widget,
    // not to the body itself.
    GtkWidget* pane = gtk_bin_get_child(GTK_BIN(body));
    EXPECT_TRUE(gtk_widget_get_can_focus(pane));
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(pane)), "Long dialog");
    // The pinned scrollbar with a small arrow button at each end.
    GtkWidget* up = WidgetTester::findByName(page.root(), "pinned_scrollbar_up");
    GtkWidget* down = WidgetTester::findByName(page.root(), "pinned_scrollbar_down");
    GtkWidget* track = WidgetTester::findByName(page.root(), "pinned_scrollbar_track");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(WidgetTester::isShown(up));
    EXPECT_TRUE(WidgetTester::isShown(down));
    EXPECT_TRUE(WidgetTester::isShown(track));
    auto trackBounds = test::boundsIn(track, page.root());
    // The three parts join without gap or overlap: the track begins 10 below the top of the upper
    // arrow and ends exactly where the lower arrow begins.
    EXPECT_EQ(test::boundsIn(up, page.root()).y + 10, trackBounds.y);
    EXPECT_EQ(trackBounds.y + trackBounds.height, test::boundsIn(down, page.root()).y);
    // The down arrow steps the body.
    const double before = raw->scrollController()->get_value();
    // The position is read before the press, since only the difference shows a step. The release
    // completes the click so that the arrow is not left held down.
    test::pressAt(down, 5, 5);
    test::releaseAt(down, 5, 5);
    EXPECT_GT(raw->scrollController()->get_value(), before);
    auto bounds = test::boundsIn(GTK_WIDGET(raw->gobj()), page.root());
    EXPECT_GE(bounds.y, 15);
    EXPECT_LE(bounds.y + bounds.height, 420 - 15);
    page.host.popTop();
    WidgetTester::pump();
  }
  // The theme outlives the Page, so it is set back to light for the tests that run afterwards.
  test::useTheme(Brightness::light);
}

// Opens a dialog of count lines of text on the page and lets it settle.
DefaultDialog* openLines(Page& page, int count) {
  DefaultDialogParams params;
  params.children = lines(count);
  auto dialog = std::make_unique<DefaultDialog>(params);
  DefaultDialog* raw = dialog.get();
  UtilService::openDialog(page.page, std::move(dialog));
  test::settle(GTK_WIDGET(raw->gobj()));
  // The open dialog is not owned by the caller; callers use the pointer only until they pop it.
  return raw;
}

// Every refresh burst (one per size report of the body) ends without leaving work behind that
// holds on to the dialog.
TEST(DefaultDialog, RefreshBurstsLeaveNothingBehind) {
  Page page(700, 420);
  DefaultDialog* raw = openLines(page, 30);
  // Each height differs from the one before, starting from 420, so no resize is without effect.
  // The last one returns the window to its first size.
  for (int height : {380, 400, 360, 420}) {
    WidgetTester::resize(page.window.gobj(), 700, height);
    test::settle(GTK_WIDGET(raw->gobj()));
  }
  WidgetTester::pump();
  // Asked while the dialog is still open, because the count is read through the dialog itself.
  EXPECT_EQ(raw->livenessTokenOwners(), 0);
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DefaultDialog, GutterIsTwentyOrAllOfASmallerWidth) {
  // The expected gutter is the width limited to the range 0 to 20: 600 gives 20, 12 gives all of
  // its 12, and -5 gives 0 rather than a negative gutter. The pairs 21 and 20 stand on either side
  // of the limit.
  const std::pair<int, int> cases[] = {{600, 20}, {21, 20}, {20, 20}, {12, 12}, {0, 0}, {-5, 0}};
  for (auto [width, gutter] : cases)
    EXPECT_EQ(DefaultDialog::gutterForWidth(width), gutter) << width;

  Page page(700, 600);
  DefaultDialog* raw = openLines(page, 2);
  GtkWidget* gutter = WidgetTester::findByName(page.root(), "default_dialog_gutter");
  GtkWidget* content = WidgetTester::findByName(page.root(), "default_dialog_content");
  ASSERT_NE(gutter, nullptr);
  ASSERT_NE(content, nullptr);
  // The gutter stays free with no scrollbar shown.
  EXPECT_FALSE(raw->scrollbarVisible());
  // The content gets what the gutter and the room for the focus ring leave over: an allocation of
  // 500 gives 480 less kRingRoom.
  EXPECT_EQ(gtk_widget_get_allocated_width(content),
            gtk_widget_get_allocated_width(gutter) - 20 - DefaultDialog::kRingRoom);
  // Given less than the gutter, the content gets nothing (GTK's least allocation is 1).
  GtkAllocation narrow = {0, 0, 12, 40};
  // The size is forced on the widget directly, past its parents, and a later layout would replace
  // it. The content is therefore measured at once, with no pump in between.
  gtk_widget_size_allocate(gutter, &narrow);
  EXPECT_LE(gtk_widget_get_allocated_width(content), 1);
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DefaultDialog, ShortBodyShowsNoScrollbar) {
  Page page(700, 600);
  DefaultDialog* raw = openLines(page, 2);
  test::writeSettledPng(page.root(), "default_dialog_short");
  EXPECT_FALSE(raw->scrollbarVisible());
  // Nothing to page through: the body is no stop of the keyboard.
  GtkWidget* body = WidgetTester::findByName(page.root(), "default_dialog_body");
  // The same inner widget as in the test of the tall body, with the opposite result: it takes the
  // focus only when there is something to scroll.
  EXPECT_FALSE(gtk_widget_get_can_focus(gtk_bin_get_child(GTK_BIN(body))));
  page.host.popTop();
  WidgetTester::pump();
}

// The body's view cuts off what lies outside it: the focus ring of a control at the body's edge
// (2 px outside it, 2 px wide) lies inside the view, and the parts stand where they stood, 20 px
// in from the dialog's side and 15 apart.
TEST(DefaultDialog, TheFocusRingOfAControlAtTheBodysEdgeLiesInsideItsView) {
  Page page(700, 600);
  DefaultDialogParams params;
  params.title = "Title";
  auto* first = Gtk::make_managed<Gtk::Button>("First");
  first->set_halign(Gtk::ALIGN_START);
  auto* last = Gtk::make_managed<Gtk::Button>("Last");
  last->set_halign(Gtk::ALIGN_START);
  params.children = {first, last};
  auto* footer = Gtk::make_managed<Gtk::Label>("Footer");
  footer->set_xalign(0);
  params.footer = {footer};
  params.showSubmit = true;
  params.submitLabel = "ok";
  UtilService::openDialog(page.page, std::make_unique<DefaultDialog>(params));
  GtkWidget* dialog = WidgetTester::findByName(page.root(), "default_dialog");
  test::settle(dialog);
  // The viewport is the widget that clips, so the buttons are first measured against it and not
  // against the dialog.
  GtkWidget* view = gtk_widget_get_ancestor(GTK_WIDGET(first->gobj()), GTK_TYPE_VIEWPORT);
  ASSERT_NE(view, nullptr);
  const int viewHeight = gtk_widget_get_allocated_height(view);
  const GdkRectangle a = test::boundsIn(GTK_WIDGET(first->gobj()), view);
  const GdkRectangle b = test::boundsIn(GTK_WIDGET(last->gobj()), view);
  // The 2 px distance and the 2 px width of the ring add up to 4. In a view 100 high the last
  // button must therefore end at 96 or higher up.
  constexpr int kRing = 4;
  EXPECT_GE(a.x, kRing);
  EXPECT_GE(a.y, kRing);
  EXPECT_LE(b.y + b.height + kRing, viewHeight);

  GtkWidget* title = WidgetTester::findByName(dialog, "dialog_title");
  GtkWidget* submit = WidgetTester::findByName(dialog, "default_dialog_submit");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(submit, nullptr);
  // From here on positions are relative to the dialog, to show that the room made for the ring did
  // not shift the visible parts.
  const GdkRectangle t = test::boundsIn(title, dialog);
  const GdkRectangle f = test::boundsIn(GTK_WIDGET(first->gobj()), dialog);
  const GdkRectangle l = test::boundsIn(GTK_WIDGET(last->gobj()), dialog);
  const GdkRectangle foot = test::boundsIn(GTK_WIDGET(footer->gobj()), dialog);
  const GdkRectangle s = test::boundsIn(submit, dialog);
  EXPECT_EQ(t.x, 20);
  EXPECT_EQ(f.x, 20);
  EXPECT_EQ(foot.x, 20);
  // Gaps run from the bottom of one part to the top of the next: a title at 20 that is 30 high
  // puts the first button at 65.
  EXPECT_EQ(f.y - (t.y + t.height), 15);
  EXPECT_EQ(foot.y - (l.y + l.height), 15);
  EXPECT_EQ(s.y - (foot.y + foot.height), 15);
  // The submit button keeps the same 20 on the right: in a dialog 520 wide it ends at 500.
  EXPECT_EQ(s.x + s.width, gtk_widget_get_allocated_width(dialog) - 20);
  page.host.popTop();
  WidgetTester::pump();
}

}  // namespace
}  // namespace mensalo
