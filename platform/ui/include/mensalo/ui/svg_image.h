#pragma once

#include <gtkmm/drawingarea.h>

#include <string>

#include <memory>

typedef struct _cairo cairo_t;

namespace mensalo::ui {

namespace svg {
class Document;
}

// How a picture is scaled into its box.
enum class BoxFit { contain, cover, fill, fitWidth, fitHeight, none, scaleDown };

// Where a picture sits in its box: 0 is the start, 0.5 the centre, 1 the end.
struct Alignment {
  double x = 0.5;
  double y = 0.5;
  static Alignment center() { return {0.5, 0.5}; }
  static Alignment centerLeft() { return {0.0, 0.5}; }
  static Alignment topCenter() { return {0.5, 0.0}; }
};

// One SVG document of the program's own, optionally recoloured by a CSS style sheet of attribute
// and type selectors. Documents beyond what the program's renderer draws (gradients, filters,
// references, other units) are rasterised by the picture loaders instead, without recolouring.
class SvgPicture {
 public:
  SvgPicture() = default;
  ~SvgPicture();
  SvgPicture(const SvgPicture&) = delete;
  SvgPicture& operator=(const SvgPicture&) = delete;

  // False when the file cannot be read or is not SVG.
  bool load(const std::string& file, const std::string& stylesheet = {});
  bool loaded() const { return document_ != nullptr || !otherFile_.empty(); }
  // Whether the program's own renderer draws it (not the picture loaders).
  bool drawnByOwnRenderer() const { return document_ != nullptr; }
  double intrinsicWidth() const;
  double intrinsicHeight() const;
  void render(cairo_t* cr, double boxWidth, double boxHeight, BoxFit fit,
              Alignment alignment) const;

 private:
  std::shared_ptr<const svg::Document> document_;
  std::string otherFile_;
  int otherWidth_ = 0;
  int otherHeight_ = 0;
};

// A widget that draws an SVG file fitted into its allocation.
class SvgImage : public Gtk::DrawingArea {
 public:
  SvgImage();

  // Reloads the picture; a changed style sheet redraws it in new colours.
  bool setSource(const std::string& file, const std::string& stylesheet = {});
  void setFit(BoxFit fit);
  void setAlignment(Alignment alignment);
  const std::string& file() const { return file_; }
  const std::string& stylesheet() const { return stylesheet_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  SvgPicture picture_;
  std::string file_;
  std::string stylesheet_;
  BoxFit fit_ = BoxFit::contain;
  Alignment alignment_;
};

}  // namespace mensalo::ui
