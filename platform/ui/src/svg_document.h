#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace mensalo::ui::svg {

// An SVG document of the kind the program ships (shapes, paths, text, groups, clip paths, plain
// colours), read and drawn by the program itself: the general renderer held megabytes of the
// process for a handful of logos and markers. A document with anything else is refused, and its
// file goes to the general renderer through the picture loaders.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // a text element's characters
  std::vector<std::unique_ptr<Element>> children;
};

// One rule of a style sheet: the elements it selects and the properties it sets.
struct Rule {
  struct Compound {
    std::string element;  // empty or "*": any
    // [name], [name="value"], and the same under :not(...).
    struct Attribute {
      std::string name;
      std::optional<std::string> value;
      bool negated = false;
    };
    std::vector<Attribute> attributes;
  };
  std::vector<Compound> selectors;  // any of them
  std::map<std::string, std::string> declarations;
};

// Style sheets of the form the program's recolourings use: type and attribute selectors with
// :not(), comma lists, and declarations; nothing else is understood. Nullopt when the sheet holds
// anything else.
std::optional<std::vector<Rule>> parseStyleSheet(const std::string& css);

class Document {
 public:
  // Nullopt when the text is no document of the kind described above.
  static std::optional<Document> parse(const std::string& text, const std::string& styleSheet);

  double width() const { return width_; }
  double height() const { return height_; }
  // Draws the document's view box into 0,0 - width x height of cr's user space.
  void render(cairo_t* cr) const;

 private:
  std::unique_ptr<Element> root_;
  std::vector<Rule> rules_;
  std::map<std::string, const Element*> ids_;
  double width_ = 0;
  double height_ = 0;
  double viewBox_[4] = {0, 0, 0, 0};
};

// The path data's commands drawn as cairo path; false for malformed data.
bool appendPath(cairo_t* cr, const std::string& data);

}  // namespace mensalo::ui::svg
