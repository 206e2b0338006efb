/*
 * Hands out the dialog presenter through a lookup function installed at run time; until one is
 * installed, of returns null.
 */
#include "src/services/dialog_presenter.h"

namespace mensalo {
namespace {

DialogPresenter::Lookup& lookup() {
  static DialogPresenter::Lookup installed = nullptr;
  return installed;
}

}  // namespace

DialogPresenter* DialogPresenter::of(const Gtk::Widget& context) {
  return lookup() ? lookup()(context) : nullptr;
}

void DialogPresenter::installLookup(Lookup lookup) {
  ::mensalo::lookup() = lookup;
}

}  // namespace mensalo
