/*
 * Shows one centred, wrapping label whose text is looked up through AppLocalizations from the
 * widget itself. Because that lookup starts at the widget, rebuild() runs in the constructor and
 * again whenever the widget's place in the hierarchy changes.
 */
#include "src/widgets/native_web_view.h"

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {

NativeWebView::NativeWebView(std::string docRoot, std::string entry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), docRoot_(std::move(docRoot)), entry_(std::move(entry)) {
  set_name("NativeWebView");
  label_.set_halign(Gtk::ALIGN_CENTER);
  label_.set_valign(Gtk::ALIGN_CENTER);
  label_.set_justify(Gtk::JUSTIFY_CENTER);
  label_.set_line_wrap(true);
  pack_start(label_, true, true);
  label_.show();
  rebuild();
}

void NativeWebView::rebuild() {
  auto l10n = AppLocalizations::of(*this);
  // Without a catalogue the label is emptied, so no earlier text stays behind.
  const std::string text = l10n ? l10n->widget_native_web_view_not_supported() : std::string();
  // Every hierarchy change lands here; an unchanged text needs no new layout.
  if (label_.get_text() != text) label_.set_text(text);
}

void NativeWebView::on_hierarchy_changed(Gtk::Widget* previousTopLevel) {
  Gtk::Box::on_hierarchy_changed(previousTopLevel);
  rebuild();
}

}  // namespace mensalo
