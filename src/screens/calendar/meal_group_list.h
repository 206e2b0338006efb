#pragma once

#include <glibmm/refptr.h>
#include <gtkmm/container.h>

#include <vector>

#include "src/widgets/button_pointer_area.h"

namespace Gtk {
class Adjustment;
}

namespace mensalo {

// The meal groups of a day column, one section each: a header above the group's cards. While a
// group scrolls past the top of the column its header stays pinned there, until the group's end
// pushes it up. Sections stand 15 px in from the sides with 15 px below each, on a rounded,
// shadowed background. One input window over the list takes the pointer for the cards' buttons; a
// header and the controls with windows of their own stand above it.
class MealGroupList : public Gtk::Container {
 public:
  static constexpr int kMargin = 15;
  static constexpr double kRadius = 12;

  MealGroupList();
  ~MealGroupList() override;

  // All managed; the list takes them: a group's header, then its cards, one under the other. The
  // list draws a header over the cards it covers while pinned; a header that takes the clicks
  // there keeps its own input window above theirs.
  void addSection(Gtk::Widget& header, const std::vector<Gtk::Widget*>& cards);
  // More cards at the end of a section.
  void addCards(std::size_t section, const std::vector<Gtk::Widget*>& cards);
  // Hidden cards leave only their header.
  void setCardsShown(std::size_t section, bool shown);
  // The vertical adjustment of the scroll view the list stands in: headers pin to its value.
  void followScroll(const Glib::RefPtr<Gtk::Adjustment>& adjustment);
  std::size_t sectionCount() const { return sections_.size(); }
  // Where a header stands now, in the list's coordinates.
  int headerTop(std::size_t section) const;
  int sectionTop(std::size_t section) const;

 protected:
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override;
  void on_remove(Gtk::Widget* widget) override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_unrealize() override;
  void on_map() override;
  void on_unmap() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  // The scroll view brings a card that takes the focus into view; it must not stop where the
  // card's pinned header covers it.
  void on_set_focus_child(Gtk::Widget* child) override;

 private:
  struct Section {
    Gtk::Widget* header = nullptr;
    std::vector<Gtk::Widget*> cards;
    int top = 0;
    int height = 0;
    int headerTop = 0;
  };
  void updateFocusChain();
  int heightFor(int width) const;
  int cardsHeight(const Section& section, int width) const;
  void placeHeaders();

  std::vector<Section> sections_;
  // Takes the pointer for the cards' controls, which have no windows of their own.
  ButtonPointerArea pointer_{*this};
  int allocatedWidth_ = 0;
  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  sigc::connection scrolled_;
};

}  // namespace mensalo
