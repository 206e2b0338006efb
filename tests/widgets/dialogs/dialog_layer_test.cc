#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/ui/curves.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/dialog_host.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// A window whose page sits in the dialog layer, as the shell lays it out.
struct Page : test::ComponentTestInit {
  Gtk::Window window;
  DialogHost host;
  Gtk::Label page{"Page content"};

  Page(int width = 800, int height = 600) {
    page.set_name("page_label");
    host.add(page);
    window.add(host);
    window.set_default_size(width, height);
    window.show_all();
    WidgetTester::resize(window.gobj(), width, height);
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
};

std::unique_ptr<Gtk::Widget> labelDialog(const std::string& text) {
  auto label = std::make_unique<Gtk::Label>(text);
  label->set_name("test_dialog");
  label->show();
  return label;
}

TEST(DialogLayer, GuardKeyOpensOneDialogAndIsFreedWhenItCloses) {
  Page page;
  auto first = UtilService::showDialogDefault<int>(page.page, labelDialog("first"), true,
                                                   std::string("dish_info_dialog"));
  auto second = UtilService::showDialogDefault<int>(page.page, labelDialog("second"), true,
                                                    std::string("dish_info_dialog"));
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 1u);
  EXPECT_NE(WidgetTester::findByText(page.root(), "first"), nullptr);
  EXPECT_EQ(WidgetTester::findByText(page.root(), "second"), nullptr);
  ASSERT_TRUE(second.isReady());
  EXPECT_FALSE(second.value().has_value());
  EXPECT_TRUE(UtilService::openGuards().count("dish_info_dialog"));

  UtilService::closeDialog(*page.host.topDialog(), 7);
  WidgetTester::pump();
  ASSERT_TRUE(first.isReady());
  EXPECT_EQ(first.value(), 7);
  EXPECT_FALSE(UtilService::openGuards().count("dish_info_dialog"));

  auto again = UtilService::showDialogDefault<int>(page.page, labelDialog("again"), true,
                                                   std::string("dish_info_dialog"));
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 1u);
  EXPECT_NE(WidgetTester::findByText(page.root(), "again"), nullptr);
  page.host.popTop();
  WidgetTester::pump();
}

// A closed dialog goes with its barrier, which keeps a window-sized picture of the page: a
// managed widget only taken out of its container stayed for the rest of the process.
TEST(DialogLayer, AClosedDialogIsFreedWithItsBarrier) {
  Page page;
  auto shown = UtilService::showDialogDefault<int>(page.page, labelDialog("first"), true);
  WidgetTester::pump();
  GtkWidget* barrier = WidgetTester::findByName(page.root(), "dialog_barrier");
  GtkWidget* dialog = WidgetTester::findByName(page.root(), "test_dialog");
  ASSERT_NE(barrier, nullptr);
  ASSERT_NE(dialog, nullptr);
  int freed = 0;
  auto count = +[](GtkWidget*, gpointer freed) { ++*static_cast<int*>(freed); };
  g_signal_connect(barrier, "destroy", G_CALLBACK(count), &freed);
  g_signal_connect(dialog, "destroy", G_CALLBACK(count), &freed);
  UtilService::closeDialog(*page.host.topDialog(), 7);
  WidgetTester::pump();
  WidgetTester::pump();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(WidgetTester::findByName(page.root(), "dialog_barrier"), nullptr);
  ASSERT_TRUE(shown.isReady());
  EXPECT_EQ(shown.value(), 7);
}

TEST(DialogLayer, ADialogThatSwapsOutItsFocusedFieldKeepsTheFocusInsideTheNewContent) {
  Page page;
  auto frame = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box* dialog = frame.get();
  auto first = std::make_unique<Gtk::Entry>();
  dialog->pack_start(*first);
  dialog->show_all();
  auto open = UtilService::openDialog(page.page, std::move(frame));
  WidgetTester::pump();
  first->grab_focus();
  WidgetTester::pump();
  ASSERT_EQ(page.window.get_focus(), first.get());

  // The step change of a dialog: the focused field leaves with its frame.
  auto* second = Gtk::make_managed<Gtk::Entry>();
  second->set_name("second_field");
  dialog->remove(*first);
  first.reset();
  dialog->pack_start(*second);
  second->show();
  WidgetTester::pump();
  Gtk::Widget* focus = page.window.get_focus();
  if (focus != nullptr) {
    EXPECT_TRUE(focus->is_ancestor(*dialog) || focus == dialog);
  }

  // A window whose focus pointed at the freed field crashed on the next dialog.
  auto next = UtilService::openDialog(page.page, labelDialog("next"));
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 2u);
  page.host.popTop();
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DialogLayer, DialogsAskedForWhileAFrameIsDrawnOpenAtItsEndInTheirOrder) {
  Page page;
  WidgetTester::pump();
  std::optional<Future<std::optional<int>>> first, second, third;
  std::size_t openWhileDrawing = 99;
  auto drawing = page.page.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (first) return false;
        first = UtilService::showDialogDefault<int>(page.page, labelDialog("first"), true,
                                                    std::string("frame_guard"));
        second = UtilService::showDialogDefault<int>(page.page, labelDialog("second"), true,
                                                     std::string("frame_guard"));
        third = UtilService::showDialogDefault<int>(page.page, labelDialog("third"));
        openWhileDrawing = page.host.openCount();
        return false;
      },
      false);
  page.page.queue_draw();
  for (int i = 0; i < 50 && !(second && second->isReady()); ++i) {
    test::waitForFrame(20);
    WidgetTester::pump();
  }
  drawing.disconnect();
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(openWhileDrawing, 0u) << "opened in the middle of a frame";
  EXPECT_EQ(page.host.openCount(), 2u);
  EXPECT_FALSE(first->isReady());
  ASSERT_TRUE(second->isReady());
  EXPECT_FALSE(second->value().has_value()) << "the guard lets one dialog of its key open";
  EXPECT_NE(WidgetTester::findByText(page.root(), "first"), nullptr);
  EXPECT_EQ(WidgetTester::findByText(page.root(), "second"), nullptr);
  // Opened in the order asked for: the third lies on top.
  UtilService::closeDialog(*page.host.topDialog(), 3);
  WidgetTester::pump();
  ASSERT_TRUE(third->isReady());
  EXPECT_EQ(third->value(), 3);
  UtilService::closeDialog(*page.host.topDialog(), 1);
  WidgetTester::pump();
  ASSERT_TRUE(first->isReady());
  EXPECT_EQ(first->value(), 1);
}

// A frame that begins and is cut short (its clock stopped in the middle) never ends: a dialog
// asked for in it opens a moment later instead of never, and so do the ones after it.
TEST(DialogLayer, ADialogAskedForInAFrameThatNeverEndsOpensAMomentLater) {
  Page page;
  WidgetTester::pump();
  VirtualClock clock;
  UtilService::followFrames(page.window);
  GdkFrameClock* frames = gtk_widget_get_frame_clock(page.root());
  ASSERT_NE(frames, nullptr);
  g_signal_emit_by_name(frames, "before-paint");
  auto first = UtilService::showDialogDefault<int>(page.page, labelDialog("first"));
  WidgetTester::pump();
  clock.advance(250);
  WidgetTester::pump();
  ASSERT_EQ(page.host.openCount(), 1u) << "the dialog waits for a frame end that never comes";
  EXPECT_NE(WidgetTester::findByText(page.root(), "first"), nullptr);
  auto second = UtilService::showDialogDefault<int>(page.page, labelDialog("second"));
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 2u);
  UtilService::closeDialog(*page.host.topDialog(), 2);
  WidgetTester::pump(clock, 500);
  UtilService::closeDialog(*page.host.topDialog(), 1);
  WidgetTester::pump(clock, 500);
  ASSERT_TRUE(first.isReady() && second.isReady());
  EXPECT_EQ(first.value(), 1);
  EXPECT_EQ(second.value(), 2);
}

TEST(DialogLayer, DialogsWithoutGuardKeyStack) {
  Page page;
  auto a = UtilService::openDialog(page.page, labelDialog("a"));
  auto b = UtilService::openDialog(page.page, labelDialog("b"));
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 2u);
  page.host.popTop();
  WidgetTester::pump();
  EXPECT_TRUE(b.isReady());
  EXPECT_FALSE(a.isReady());
  page.host.popTop();
  WidgetTester::pump();
}

struct DismissCase {
  const char* name;
  bool dismissible;
  bool useEscape;
};

class DialogDismissal : public ::testing::TestWithParam<DismissCase> {};

TEST_P(DialogDismissal, BarrierTapAndEscapeCloseOnlyDismissibleDialogs) {
  const DismissCase& c = GetParam();
  Page page;
  auto result = UtilService::showDialogDefault<int>(page.page, labelDialog("modal"), c.dismissible);
  WidgetTester::pump();
  ASSERT_EQ(page.host.openCount(), 1u);
  if (c.useEscape) {
    WidgetTester::pressKey(page.window.gobj(), GDK_KEY_Escape);
  } else {
    GtkWidget* barrier = WidgetTester::findByName(page.root(), "dialog_barrier");
    ASSERT_NE(barrier, nullptr);
    // A corner of the barrier, away from the centred dialog.
    test::settle(barrier);
    test::pressAt(barrier, 5, 5);
    test::releaseAt(barrier, 5, 5);
  }
  WidgetTester::pump();
  if (c.dismissible) {
    EXPECT_EQ(page.host.openCount(), 0u);
    ASSERT_TRUE(result.isReady());
    EXPECT_FALSE(result.value().has_value());
  } else {
    EXPECT_EQ(page.host.openCount(), 1u);
    EXPECT_FALSE(result.isReady());
    page.host.popTop();
    WidgetTester::pump();
  }
}

INSTANTIATE_TEST_SUITE_P(All, DialogDismissal,
                         ::testing::Values(DismissCase{"tap_dismissible", true, false},
                                           DismissCase{"tap_fixed", false, false},
                                           DismissCase{"escape_dismissible", true, true},
                                           DismissCase{"escape_fixed", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogLayer, PageBeneathGetsNoClicksWhileADialogIsOpen) {
  test::initComponentTests();
  Gtk::Window window;
  DialogHost host;
  Gtk::Button button("Under");
  int clicks = 0;
  button.signal_button_release_event().connect(
      [&](GdkEventButton*) {
        ++clicks;
        return false;
      },
      false);
  host.add(button);
  window.add(host);
  window.show_all();
  WidgetTester::resize(window.gobj(), 400, 300);
  UtilService::openDialog(button, labelDialog("over"), false);
  WidgetTester::pump();
  GtkWidget* barrier = WidgetTester::findByName(GTK_WIDGET(window.gobj()), "dialog_barrier");
  test::settle(barrier);
  test::pressAt(barrier, 10, 10);
  test::releaseAt(barrier, 10, 10);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(host.openCount(), 1u);
  host.popTop();
  WidgetTester::pump();
}

TEST(DialogLayer, ContextOutsideAWindowOpensNothing) {
  test::initComponentTests();
  Gtk::Label loose("not shown");
  auto result = UtilService::showDialogDefault<int>(loose, labelDialog("x"));
  WidgetTester::pump();
  ASSERT_TRUE(result.isReady());
  EXPECT_FALSE(result.value().has_value());
  auto error = UtilService::showError(loose, std::string("boom"));
  EXPECT_TRUE(error.isReady());
}

TEST(DialogLayer, ErrorAlertShowsTitleMessageAndClosesWithOk) {
  Page page;
  AppLocalizations::setCurrent(lookupAppLocalizations("de"));
  auto closed = UtilService::showError(page.page, std::string("Something failed"));
  WidgetTester::pump();
  ASSERT_EQ(page.host.openCount(), 1u);
  EXPECT_NE(WidgetTester::findByText(page.root(), "Something failed"), nullptr);
  EXPECT_NE(WidgetTester::findByText(page.root(), "Fehler"), nullptr);
  EXPECT_NE(WidgetTester::findByText(page.root(), "OK"), nullptr);
  test::writeSettledPng(page.root(), "dialog_error_alert_light");
  WidgetTester::click(WidgetTester::findByName(page.root(), "alert_dialog_ok"));
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 0u);
  EXPECT_TRUE(closed.isReady());
  AppLocalizations::setCurrent(nullptr);
}

TEST(DialogLayer, AlertWithoutCatalogueHasEmptyTitleAndLabel) {
  Page page;
  UtilService::showError(page.page, std::string("plain"));
  WidgetTester::pump();
  auto* title = GTK_LABEL(WidgetTester::findByName(page.root(), "alert_dialog_title"));
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(gtk_label_get_text(title), "");
  page.host.popTop();
  WidgetTester::pump();
}

TEST(DialogLayer, MissingErrorMessageShowsNothing) {
  Page page;
  auto closed = UtilService::showError(page.page, std::nullopt);
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 0u);
  EXPECT_TRUE(closed.isReady());
}

TEST(DialogLayer, InfoAlertTakesTheGivenTitleInDark) {
  Page page;
  test::useTheme(Brightness::dark);
  UtilService::showInfo(page.page, "All saved.", std::string("Done"));
  WidgetTester::pump();
  EXPECT_NE(WidgetTester::findByText(page.root(), "Done"), nullptr);
  EXPECT_EQ(WidgetTester::findByText(page.root(), "Information"), nullptr);
  test::writeSettledPng(page.root(), "dialog_info_alert_dark");
  page.host.popTop();
  WidgetTester::pump();
  test::useTheme(Brightness::light);
}

TEST(DialogLayer, BarrierDimsAndBlursThePage) {
  Page page(400, 300);
  Color before = test::pixelAt(page.root(), 5, 5);
  UtilService::openDialog(page.page, labelDialog("dim"));
  test::settle(WidgetTester::findByName(page.root(), "dialog_barrier"));
  Color after = test::pixelAt(page.root(), 5, 5);
  // Black at alpha 150 over the page leaves about 41 % of each channel.
  EXPECT_NEAR(after.red(), before.red() * 105 / 255, 6);
  EXPECT_NEAR(after.green(), before.green() * 105 / 255, 6);
  page.host.popTop();
  WidgetTester::pump();
}

// A page with two controls of its own under the dialog layer, one of which opens the dialog.
struct ControlsPage : test::ComponentTestInit {
  Gtk::Window window;
  DialogHost host;
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button opener{"Öffnen"};
  Gtk::Button other{"Anderes"};

  ControlsPage() {
    page.pack_start(opener, false, false);
    page.pack_start(other, false, false);
    host.add(page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), 700, 500);
  }

  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }

  // A dialog with a title, a field, a button of its body and the submit button.
  Future<std::any> openForm() {
    DefaultDialogParams params;
    params.title = "Titel des Dialogs";
    auto* field = Gtk::make_managed<Gtk::Entry>();
    field->set_name("form_field");
    auto* action = Gtk::make_managed<Gtk::Button>("Aktion");
    params.children = {field, action};
    params.showSubmit = true;
    params.submitLabel = "ok";
    Future<std::any> shown = host.push(std::make_unique<DefaultDialog>(std::move(params)), true);
    WidgetTester::pump();
    return shown;
  }
};

TEST(DialogLayer, TabGoesRoundTheTopDialogAloneAndClosingGivesTheFocusBackToItsOpener) {
  ControlsPage p;
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  p.opener.grab_focus();
  auto result = p.openForm();
  // The dialog's first field takes the focus, so that typing goes there at once.
  EXPECT_STREQ(gtk_widget_get_name(gtk_window_get_focus(p.window.gobj())), "form_field");
  // A control without a name fails the walk.
  EXPECT_FALSE(WidgetTester::hasTabStops(p.window.gobj(), {{"push button", "Schließen"},
                                                           {"text", ""},
                                                           {"push button", "Aktion"},
                                                           {"push button", "OK"}}));
  a11y::setName(*Glib::wrap(WidgetTester::findByName(p.root(), "form_field")), "Feld");
  EXPECT_TRUE(WidgetTester::hasTabStops(p.window.gobj(), {{"push button", "Schließen"},
                                                          {"text", "Feld"},
                                                          {"push button", "Aktion"},
                                                          {"push button", "OK"}}));
  // Nothing of the page beneath is reached, however often Tab is pressed.
  for (int i = 0; i < 12; ++i) {
    WidgetTester::pressTab(p.window.gobj(), i % 3 == 0);
    GtkWidget* focus = gtk_window_get_focus(p.window.gobj());
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(gtk_widget_is_ancestor(focus, GTK_WIDGET(p.page.gobj())));
  }
  WidgetTester::pressKey(p.window.gobj(), GDK_KEY_Escape);
  EXPECT_EQ(p.host.openCount(), 0u);
  EXPECT_TRUE(p.opener.has_focus());
}

// A dialog that ends by itself while another window is active (the end of a background load)
// gives the window's focus back to its opener all the same.
TEST(DialogLayer, ADialogClosedWhileTheWindowIsInactiveGivesTheFocusBackToItsOpener) {
  ControlsPage p;
  ASSERT_FALSE(gtk_window_is_active(p.window.gobj()));
  p.other.grab_focus();
  auto result = p.openForm();
  EXPECT_STREQ(gtk_widget_get_name(gtk_window_get_focus(p.window.gobj())), "form_field");
  p.host.popTop();
  WidgetTester::pump();
  EXPECT_TRUE(p.other.is_focus());
}

TEST(DialogLayer, AssistiveTechnologySeesTheOpenDialogAloneAsAModalDialogNamedByItsTitle) {
  ControlsPage p;
  AtkObject* host = gtk_widget_get_accessible(GTK_WIDGET(p.host.gobj()));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(atk_object_get_n_accessible_children(host), 1);
  auto result = p.openForm();
  ASSERT_EQ(atk_object_get_n_accessible_children(host), 1);
  AtkObject* layer = atk_object_ref_accessible_child(host, 0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(atk_object_get_role(layer), ATK_ROLE_DIALOG);
  EXPECT_STREQ(atk_object_get_name(layer), "Titel des Dialogs");
  AtkStateSet* states = atk_object_ref_state_set(layer);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_MODAL));
  g_object_unref(states);
  AtkRelationSet* relations = atk_object_ref_relation_set(layer);
  AtkRelation* labelledBy =
      atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
  ASSERT_NE(labelledBy, nullptr);
  GPtrArray* targets = atk_relation_get_target(labelledBy);
  ASSERT_EQ(targets->len, 1u);
  EXPECT_STREQ(atk_object_get_name(ATK_OBJECT(g_ptr_array_index(targets, 0))), "Titel des Dialogs");
  g_object_unref(relations);
  // The page beneath is not among what the layer shows.
  AtkObject* page = gtk_widget_get_accessible(GTK_WIDGET(p.page.gobj()));
  EXPECT_NE(layer, page);
  g_object_unref(layer);

  p.host.popTop();
  WidgetTester::pump();
  ASSERT_EQ(atk_object_get_n_accessible_children(host), 1);
  AtkObject* back = atk_object_ref_accessible_child(host, 0);
  EXPECT_EQ(back, page);
  g_object_unref(back);
}

// A page that paints itself in one colour and can change its layout, as a frame does when it
// learns the window's width after the start.
class ColourPage : public Gtk::DrawingArea {
 public:
  void relayout(double red, double blue) {
    red_ = red;
    blue_ = blue;
    set_size_request(-1, ++height_);
    queue_draw();
  }
  // Another colour at the same size.
  void recolour(double red, double blue) {
    red_ = red;
    blue_ = blue;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgb(red_, 0, blue_);
    cr->paint();
    return true;
  }

 private:
  double red_ = 1, blue_ = 0;
  int height_ = 10;
};

// A 500 x 400 window whose dialog host holds the page, with a dialog open over it.
struct DialogOverPage {
  explicit DialogOverPage(Gtk::Widget& page) {
    host.add(page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), 500, 400);
    shown = host.push(labelDialog("notice"), true);
    barrier = WidgetTester::findByName(root(), "dialog_barrier");
    test::settle(barrier);
  }
  ~DialogOverPage() {
    host.popTop();
    WidgetTester::pump();
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }

  Gtk::Window window;
  DialogHost host;
  Future<std::any> shown;
  GtkWidget* barrier = nullptr;
};

// The page beneath changes after the dialog opened: a frame that learns the window's width
// lays it out anew, a home whose news arrive is filled in at the same size. The picture behind
// the dialog follows either.
class PictureBehindADialog : public ::testing::TestWithParam<bool> {};

TEST_P(PictureBehindADialog, FollowsThePageBeneath) {
  const bool sameSize = GetParam();
  test::initComponentTests();
  VirtualClock clock;
  ColourPage page;
  DialogOverPage open(page);
  Color before = test::pixelAt(open.root(), 10, 10);
  EXPECT_GT(before.red(), before.blue()) << before.toCss();
  if (sameSize) {
    page.recolour(0, 1);
  } else {
    page.relayout(0, 1);
  }
  test::settle(open.barrier);
  clock.advance(1000);
  test::settle(open.barrier);
  Color after = test::pixelAt(open.root(), 10, 10);
  EXPECT_GT(after.blue(), after.red()) << "the barrier kept the old picture: " << after.toCss();
}

// A page that opens a dialog as it starts has not been laid out yet when the dialog is pushed:
// the picture behind the dialog is that page, and GTK is not asked to draw what waits for its
// layout.
// A 500 x 400 window of a one-coloured page under the dialog layer, no dialog open yet.
struct ColourPageWindow : test::ComponentTestInit {
  ColourPageWindow() {
    host.add(page);
    window.add(host);
    window.show_all();
    WidgetTester::resize(window.gobj(), 500, 400);
  }
  // The colour behind the dialog once it has settled.
  Color behind() {
    test::settle(WidgetTester::findByName(GTK_WIDGET(window.gobj()), "dialog_barrier"));
    return test::pixelAt(GTK_WIDGET(window.gobj()), 10, 10);
  }
  ~ColourPageWindow() {
    host.popTop();
    WidgetTester::pump();
  }

  ColourPage page;
  Gtk::Window window;
  DialogHost host;
};

TEST(DialogLayer, APageWaitingForItsLayoutIsLaidOutBeforeItsPictureIsTaken) {
  ColourPageWindow open;
  ColourPage& page = open.page;
  DialogHost& host = open.host;
  std::vector<std::string> criticals;
  const guint handler = g_log_set_handler(
      "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL),
      [](const char*, GLogLevelFlags, const char* message, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(message);
      },
      &criticals);
  page.relayout(0, 1);
  auto shown = host.push(labelDialog("at once"), true);
  g_log_remove_handler("Gtk", handler);
  EXPECT_TRUE(criticals.empty()) << criticals.front();
  Color behind = open.behind();
  EXPECT_GT(behind.blue(), behind.red()) << behind.toCss();
}

// The window may wait for the display server to confirm a new size (a resize, a page that needs
// more room) before it lays out anything: a dialog opened then still has the page behind it, not
// the window's plain background.
TEST(DialogLayer, APageWaitingWhileTheWindowWaitsForItsNewSizeIsStillThePictureBehind) {
  ColourPageWindow open;
  open.page.relayout(0, 1);
  open.window.resize(520, 420);
  auto shown = open.host.push(labelDialog("while resizing"), true);
  Color behind = open.behind();
  EXPECT_GT(behind.blue(), 60) << "the picture behind the dialog lost the page: " << behind.toCss();
  EXPECT_GT(behind.blue(), behind.red()) << behind.toCss();
}

INSTANTIATE_TEST_SUITE_P(Changes, PictureBehindADialog, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "filled_in" : "laid_out_anew");
});

// Every overlay's layers share the window's stack, and an overlay that lays itself out again
// raises its layers: an overlay of the page beneath (a calendar's scrollbar, a card's parts) that
// did so after a dialog opened covered the dialog with its own barrier.
TEST(DialogLayer, TheDialogStaysOnTopOfLayersThePageRaisesAfterItOpened) {
  test::initComponentTests();
  Gtk::Overlay page;
  ColourPage background;
  page.add(background);
  auto* mark = Gtk::make_managed<Gtk::DrawingArea>();
  mark->set_size_request(20, 20);
  mark->set_halign(Gtk::ALIGN_START);
  mark->set_valign(Gtk::ALIGN_START);
  page.add_overlay(*mark);
  DialogOverPage open(page);
  GtkWidget* slot = WidgetTester::findByName(open.root(), "dialog_slot");
  // The page's overlay lays itself out again, alone, and so raises its layer.
  gtk_widget_queue_allocate(GTK_WIDGET(page.gobj()));
  test::settle(open.barrier);
  test::waitForFrame(50);
  WidgetTester::pump();
  GList* top = gdk_window_peek_children(gdk_window_get_parent(gtk_widget_get_parent_window(slot)));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->data, gtk_widget_get_parent_window(slot))
      << "a layer of the page covers the dialog";
  ASSERT_NE(top->next, nullptr);
  EXPECT_EQ(top->next->data, gtk_widget_get_parent_window(open.barrier));
}

// A change of the window's insets (an on-screen keyboard coming up) moves the dialog to its new
// place over 100 ms, fast at first.
TEST(DialogLayer, DialogMovesWithTheInsetsOver100MsDecelerating) {
  test::AnimationsOnClock animations;
  VirtualClock clock;
  Page page(800, 600);
  UtilService::openDialog(page.page, labelDialog("moving"));
  test::settleWith(clock, page.root());
  GtkWidget* slot = WidgetTester::findByName(page.root(), "dialog_slot");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(gtk_widget_get_margin_bottom(slot), 15);
  EXPECT_EQ(gtk_widget_get_margin_top(slot), 15);

  page.host.setViewInsets(0, 0, 300, 0);
  WidgetTester::pump(clock, 48);
  // Decelerating: past the linear share of the way after about half the time.
  const double share = (gtk_widget_get_margin_bottom(slot) - 15) / 300.0;
  EXPECT_GT(share, 48.0 / 100.0);
  EXPECT_LT(share, 1.0);
  EXPECT_NEAR(share, ui::transform(ui::Curve::decelerate, 48.0 / 100.0), 0.02);
  WidgetTester::pump(clock, 64);
  EXPECT_EQ(gtk_widget_get_margin_bottom(slot), 315);
  test::settle(slot);
  auto bounds = test::boundsIn(slot, page.root());
  EXPECT_LE(bounds.y + bounds.height, 600 - 300);

  // A dialog opened meanwhile takes the present insets at once.
  UtilService::openDialog(page.page, labelDialog("second"));
  test::settleWith(clock, page.root());
  auto slots = WidgetTester::findAllByName(page.root(), "dialog_slot");
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(gtk_widget_get_margin_bottom(slots[1]), 315);

  page.host.setViewInsets(0, 0, 0, 0);
  WidgetTester::pump(clock, 112);
  EXPECT_EQ(gtk_widget_get_margin_bottom(slots[0]), 15);
  EXPECT_EQ(gtk_widget_get_margin_bottom(slots[1]), 15);
  page.host.popTop();
  page.host.popTop();
  WidgetTester::pump();
}

// The picture behind a menu or a second dialog draws the dialogs beneath as they stand: taking it
// must leave their size alone (a dialog with margins came out smaller by them, and scrolled).
TEST(DialogLayer, TakingThePictureBeneathLeavesTheDialogsBeneathTheirSize) {
  Page page(800, 600);
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content->set_name("test_dialog");
  auto* opener = Gtk::make_managed<Gtk::Button>("Wählen");
  content->pack_start(*Gtk::make_managed<Gtk::Label>("Eine Zeile, die den Dialog breit macht"));
  content->pack_start(*opener);
  content->show_all();
  Gtk::Widget& dialog = *content;
  UtilService::openDialog(page.page, std::move(content));
  test::settle(page.root());
  GtkWidget* slot = WidgetTester::findByName(page.root(), "dialog_slot");
  ASSERT_NE(slot, nullptr);
  ASSERT_GT(gtk_widget_get_margin_top(slot), 0);
  const GdkRectangle before = test::boundsIn(dialog.gobj(), page.root());

  auto expectUnchanged = [&](const char* after) {
    const GdkRectangle now = test::boundsIn(dialog.gobj(), page.root());
    EXPECT_EQ(now.x, before.x) << after;
    EXPECT_EQ(now.y, before.y) << after;
    EXPECT_EQ(now.width, before.width) << after;
    EXPECT_EQ(now.height, before.height) << after;
  };
  auto menu = page.host.pushMenu(labelDialog("7a"), *opener, "Liste");
  expectUnchanged("as the menu opens");
  test::settle(page.root());
  expectUnchanged("once the menu stands");
  page.host.popTop();
  test::settle(page.root());

  UtilService::openDialog(page.page, labelDialog("second"));
  expectUnchanged("as a second dialog opens");
  page.host.popTop();
  page.host.popTop();
  WidgetTester::pump();
}

}  // namespace
}  // namespace mensalo
