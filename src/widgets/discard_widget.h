#pragma once

namespace Gtk {
class Container;
class Widget;
}  // namespace Gtk

namespace mensalo {

// Takes a managed child out of its container and deletes it on the scheduler's next turn: a
// removed child is not deleted by its container, and the child may be the one whose handler is
// running now. One placed in a container again by then, or freed by its holder, is left alone.
void discardChild(Gtk::Container& parent, Gtk::Widget& child);
// Every child of the container, so.
void discardChildren(Gtk::Container& parent);

}  // namespace mensalo
