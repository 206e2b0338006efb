#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/revealer.h>
#include <sigc++/signal.h>

#include <memory>

namespace mensalo {

// A frame whose end drawer can be opened and closed by what it holds (the drawer button of an app
// bar, a drawer entry that navigates away).
class DrawerFrame {
 public:
  virtual ~DrawerFrame() = default;
  virtual void openEndDrawer() = 0;
  virtual void closeEndDrawer() = 0;
  virtual bool isEndDrawerOpen() const = 0;

  // The nearest frame that holds the widget (the widget itself included), or null.
  static DrawerFrame* of(const Gtk::Widget& context);
};

// A page frame: an app bar on top, the body, an optional bottom bar and an optional end drawer
// that slides in from the end over the dimmed body. The owner hands it new parts whenever the
// layout changes; `signalWidthChanged` tells when the allocated width changed. An open drawer
// keeps the keyboard (Tab goes round its entries) and hides the body from assistive technology;
// closing it gives the focus back to the control that opened it.
class AppScaffold : public Glib::ExtraClassInit, public Gtk::Overlay, public DrawerFrame {
 public:
  // Layouts from this width on are wide.
  static constexpr int kWideWidth = 800;
  static bool isWide(int width) { return width >= kWideWidth; }

  AppScaffold();
  ~AppScaffold() override;

  // Each part replaces the one before, which is freed once the current handler is over (parts
  // are managed widgets; one to be kept is taken out with detach first). Null clears the part.
  void setAppBar(Gtk::Widget* appBar);
  void setBody(Gtk::Widget* body);
  void setBottom(Gtk::Widget* bottom);
  void setEndDrawer(Gtk::Widget* drawer);

  // A layer over the top of the frame for what hangs over the app bar (the tenant logo); it
  // lets input through.
  void setHeaderLayer(Gtk::Widget* layer);
  // Lays the app bar over the top of the body instead of above it.
  void setExtendBodyBehindAppBar(bool extend);
  bool extendsBodyBehindAppBar() const { return extendBody_; }

  Gtk::Widget* headerLayer() const { return header_.widget; }
  Gtk::Widget* appBar() const { return appBar_.widget; }
  Gtk::Widget* body() const { return body_.widget; }
  Gtk::Widget* bottom() const { return bottom_.widget; }
  Gtk::Widget* endDrawer() const { return endDrawer_.widget; }

  // Takes a widget that must outlive a rebuild (the router's page area) out of its container
  // before the container is replaced; the caller holds a reference to it.
  static void detach(Gtk::Widget& widget);

  // Lays an extra layer over the whole frame, above the drawer (a blocking progress overlay).
  void addTopLayer(Gtk::Widget& layer);

  void openEndDrawer() override;
  void closeEndDrawer() override;
  bool isEndDrawerOpen() const override;

  // The last allocated width. Before the first allocation, the width of the window it is in
  // (what the frame most likely gets, so that the first frame is laid out for it), else 0.
  int currentWidth() const;
  // Emitted on the main loop after the allocated width changed, with the new width.
  sigc::signal<void(int)>& signalWidthChanged() { return widthChanged_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Slot {
    Gtk::Box* holder = nullptr;
    Gtk::Widget* widget = nullptr;
  };
  void place(Slot& slot, Gtk::Widget* widget, bool expand);
  bool onKeyPress(GdkEventKey* event);

  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box appBarHolder_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box bodyHolder_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box bottomHolder_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box barLayer_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box headerHolder_{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox barrier_;
  Gtk::Revealer drawerRevealer_;
  Gtk::Box drawerHolder_{Gtk::ORIENTATION_VERTICAL};
  Slot appBar_, body_, bottom_, endDrawer_, header_;
  bool extendBody_ = false;
  int width_ = 0;
  int reportedWidth_ = 0;
  bool reportPending_ = false;
  // The control that had the focus when the drawer opened.
  GWeakRef drawerOpener_;
  // Moves the focus into a drawer whose entries were not on screen yet when it opened.
  sigc::connection drawerFocusOnMap_;
  sigc::signal<void(int)> widthChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
