#pragma once

#include <glibmm/refptr.h>
#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/scheduler.h"

namespace Gtk {
class Button;
class Entry;
class GestureMultiPress;
}  // namespace Gtk

namespace mensalo {

struct ShoppingCartInputConfig {
  // Quiet time after the last plus or minus step before the amount is reported.
  std::int64_t buttonDebounceMs = 500;
  // Quiet time after the last valid keystroke before the amount is reported.
  std::int64_t typingDebounceMs = 1000;
  // Receives the committed amount, always a whole number; never called during a build.
  std::function<void(double)> onAmountChanged;
  // On the minus button while the amount is exactly 1.
  std::optional<char32_t> lastUnitIcon;
  // On the plus button while the amount is exactly 0; the plain plus without it.
  std::optional<char32_t> firstUnitIcon;
  double stepSize = 1;
  double minAmount = 0;
  // The largest signed 32-bit integer.
  double maxAmount = 2147483647;
  // The amount the data holds.
  double amount = 0;
};

// The amount control of a dish ordered in several portions: minus, number field, plus in one
// capsule. The user changes the shown amount freely; it is reported only after a pause (after the
// last step, after the last valid keystroke), or at once when the field loses the focus or the
// user clicks outside the control. A held button repeats its step. The capsule is the row itself
// and its buttons draw their glyphs: a page holds dozens of these controls. For the same reason
// the number field is a drawn face until the user comes to type (Tab or a click on it): only then
// is the entry made, in its place, and it stays.
class ShoppingCartInput : public Gtk::Box {
 public:
  // How long a button is held before it repeats (the desktop's long-press time), and the pace.
  static constexpr std::int64_t kLongPressMs = 500;
  static constexpr std::int64_t kRepeatMs = 70;
  // The largest amount that can be typed.
  static constexpr double kMaxTypedAmount = 2147483647;

  // `key` names the control; its field, buttons and capsule are named after it.
  ShoppingCartInput(ShoppingCartInputConfig config, std::string key);
  // A report still pending is sent, from the main loop, rather than lost.
  ~ShoppingCartInput() override;

  // The host built the control again, for example after a pushed cart update. While a report is
  // pending, or the user is still typing, or the data's amount did not change, the shown amount
  // stays the user's.
  void update(ShoppingCartInputConfig config);
  // Shows the data's amount again unless a report is pending (the host calls this when it knows
  // the backend answered without changing the data, for example after a refusal).
  void followData();

  // Steps (a click or a key on a button).
  void increment();
  void decrement();
  // The repetition of a held button; the long press starts it on its own.
  void startLongPress(bool upwards);
  void stopLongPress();
  // Every edit of the field's text.
  void onChanged(const std::string& text);
  // Ends editing: restores the data's amount after invalid text, else sends a pending report now.
  void finishEditing();

  double currentAmount() const { return currentAmount_; }
  bool hasInvalidInput() const { return hasInvalidInput_; }
  bool reportPending() const { return debounceTimer_.isActive(); }
  bool repeating() const { return repeatTimer_.isActive(); }
  const ShoppingCartInputConfig& config() const { return config_; }
  // The entry, made now if the user has not come to type yet.
  Gtk::Entry& field();
  bool fieldMade() const { return field_ != nullptr; }
  // The number field as it is shown: the drawn face until the entry is made, then the entry.
  Gtk::Widget& shownField();
  // The text the number field shows.
  std::string shownText() const;
  Gtk::Button& plusButton();
  Gtk::Button& minusButton();
  char32_t plusIcon() const;
  char32_t minusIcon() const;

  // "5", never "5.0".
  static std::string format(double value);
  // A typed text's amount: ASCII digits only, within 0..kMaxTypedAmount; none otherwise.
  static std::optional<double> parseTyped(const std::string& text);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  class StepButton;
  class Face;
  StepButton* makeButton(bool plus);
  // Puts the entry in the face's place and gives it the focus; a click puts the cursor where it
  // fell (x in the face's coordinates).
  void focusField(std::optional<double> clickX);
  bool fieldHasFocus() const;
  void pressButton(bool plus);
  void releaseButton();
  double clamp(double value) const;
  void setFieldText(const std::string& text);
  void startDebounce(std::int64_t ms);
  void report();
  void refresh();
  void restyle();
  void watchClicksOutside(bool on);
  void tick(bool upwards);

  ShoppingCartInputConfig config_;
  std::string key_;
  double currentAmount_ = 0;
  bool hasInvalidInput_ = false;
  bool settingText_ = false;
  Timer debounceTimer_;
  Timer holdTimer_;
  // Periodic: each tick starts the next.
  Timer repeatTimer_;
  bool longPressed_ = false;
  bool swallowClick_ = false;
  StepButton* minus_ = nullptr;
  StepButton* plus_ = nullptr;
  Face* face_ = nullptr;
  Gtk::Entry* field_ = nullptr;
  Glib::RefPtr<Gtk::GestureMultiPress> outsideClicks_;
  sigc::connection themeChanged_;
  std::vector<sigc::connection> connections_;
};

}  // namespace mensalo
