#include "tests/install/top_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace mensalo::testing {
namespace {

// One CARDINAL property, or nothing when it is missing.
std::optional<unsigned long> cardinal(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &items, &rest, &data) == Success &&
      data != nullptr && items == 1 && format == 32) {
    value = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return value;
}

// Another program's window may go away between the listing and the questions about it: the
// error that brings is no failure here (Xlib's own handler would end the process).
int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

std::optional<TopWindow> findTopWindow(long pid) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  XErrorHandler previous = XSetErrorHandler(ignoreError);
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom iconAtom = XInternAtom(display, "_NET_WM_ICON", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<TopWindow> found;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      if (cardinal(display, children[i], pidAtom) != static_cast<unsigned long>(pid)) continue;
      // GTK's client leader carries the pid too, but is never shown.
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
          attributes.map_state != IsViewable) {
        continue;
      }
      TopWindow w;
      XClassHint hint{};
      if (XGetClassHint(display, children[i], &hint) != 0) {
        w.resName = hint.res_name != nullptr ? hint.res_name : "";
        w.resClass = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
      // An icon is a width, a height and the pixels: the width alone tells that one is set.
      w.hasIcon = cardinal(display, children[i], iconAtom).value_or(0) > 0;
      found = w;
    }
  }
  if (children != nullptr) XFree(children);
  // The errors of the questions above arrive by then.
  XSync(display, False);
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return found;
}

}  // namespace mensalo::testing
