#pragma once

#include <gtkmm/box.h>

#include <string>

namespace Gtk {
class Label;
}

namespace mensalo {

class Co2IndicatorWithLabels;
class DishRichText;

// The footprint's details: the level in its colour, the amount per portion, the labelled scale
// and what the colours mean.
class Co2FootprintCard : public Gtk::Box {
 public:
  static constexpr int kMinScaleWidth = 220;
  static constexpr int kMaxScaleWidth = 360;

  struct Texts {
    double kilograms = 0;
    int level = 1;
    std::string levelName;
    std::string title;
    std::string separator = ": ";  // between the title and the level, as the language writes it
    std::string stageLabel;
    std::string amountText;
    std::string explanation;
  };

  explicit Co2FootprintCard(Texts texts);

  const Texts& texts() const { return texts_; }
  DishRichText& headline() { return *headline_; }
  Co2IndicatorWithLabels* scale() const { return scale_; }
  int scaleWidth() const { return scaleWidth_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void placeScale(int width);
  void restyle();

  Texts texts_;
  DishRichText* headline_ = nullptr;
  Gtk::Label* amount_ = nullptr;
  Gtk::Label* explanation_ = nullptr;
  Gtk::Box* scaleSlot_ = nullptr;
  Co2IndicatorWithLabels* scale_ = nullptr;
  int scaleWidth_ = 0;
  bool placing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
