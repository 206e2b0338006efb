#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include "src/config/tenant.h"

namespace mensalo {

struct Theme;

// What both layouts are given: the tenant and theme to draw for, the menu button that opens the
// drawer and the card column; both widgets are managed and become the layout's.
struct LoginLayoutParts {
  Tenant tenant = Tenant::orv;
  const Theme* theme = nullptr;
  Gtk::Widget* menuButton = nullptr;
  Gtk::Widget* content = nullptr;
};

// The hero with the background picture and the card column; on wide windows a permanent menu
// column with the logo and the signed-out drawer stands beside it.
class OrvLoginLayout : public Gtk::Box {
 public:
  // drawer: the permanent drawer, used only when wide (managed).
  OrvLoginLayout(bool wide, LoginLayoutParts parts, Gtk::Widget* drawer);

  bool wide() const { return wide_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  bool wide_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
};

// Narrow windows of the partner tenants: the picture above and the logo and cards in a bottom
// panel that takes at most 78 % of the height and scrolls.
class PartnerMobileLoginLayout : public Gtk::Box {
 public:
  explicit PartnerMobileLoginLayout(LoginLayoutParts parts);

  Gtk::ScrolledWindow& bottomPanelScroller() { return *scroller_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Box* logoSlot_ = nullptr;
  // Height per width of a logo that spans the panel; 0 for the fixed slot.
  double logoAspect_ = 0;
};

}  // namespace mensalo
