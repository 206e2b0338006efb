/*
 * Draws a chat message as a text label inside a painted bubble. The outer widget picks colours,
 * margins and side, and puts the label into a box that paints shadow and fill before its children.
 * The outline is computed as a list of plain segments, which is then replayed on a Cairo context.
 * The tail's measures have to agree between the outline, the painting box and the label's margins.
 */
#include "src/screens/feedback/chat_bubble.h"

#include <gtkmm/label.h>

#include "src/widgets/accessible_name.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

using Step = ChatBubbleClipper::Step;
using Segment = ChatBubbleClipper::Segment;

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 8;
// Room beside the body for the tail, whose curve reaches 7 px out. A follow-up bubble has no tail
// but keeps the room, so a run stays aligned.
constexpr int kTail = 8;

// The shape: shadow, fill, then the text inside.
class BubbleShape : public Gtk::Box {
 public:
  BubbleShape(bool own, bool followUp, Color fill) : clipper_(own, followUp), fill_(fill) {
    set_app_paintable(true);
  }

 protected:
  // The allocation holds the body and, on the sender's side, the room of the tail.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width() - kTail, h = get_allocated_height();
    cr->save();
    // The outline puts the body at x = 0 and a received message's tail at negative x, so the
    // origin moves right by the tail's room.
    if (!clipper_.isOwnMessage) cr->translate(kTail, 0);
    // Elevation 2: the outline a little lower, in fading black.
    for (int i = 3; i >= 1; --i) {
      // From far to near: offsets 1.8, 1.2 and 0.6 at alpha 14, 18 and 22. The body is 2 px
      // shorter than the box so that the lowest copy still fits.
      cr->save();
      cr->translate(0, i * 0.6);
      clipper_.addToPath(cr, w, h - 2);
      setSourceColor(cr, kBlack.withAlpha(14 + 4 * (3 - i)));
      cr->fill();
      cr->restore();
    }
    clipper_.addToPath(cr, w, h - 2);
    setSourceColor(cr, fill_);
    cr->fill();
    cr->restore();
    return Gtk::Box::on_draw(cr);
  }

 private:
  ChatBubbleClipper clipper_;
  Color fill_;
};

}  // namespace

std::vector<Segment> ChatBubbleClipper::getClip(double w, double h) const {
  const double r = kRadius;
  std::vector<Segment> path;
  auto move = [&](double x, double y) { path.push_back({Step::moveTo, {x, y}}); };
  auto line = [&](double x, double y) { path.push_back({Step::lineTo, {x, y}}); };
  auto quad = [&](double cx, double cy, double x, double y) {
    path.push_back({Step::quadTo, {cx, cy, x, y}});
  };
  auto close = [&]() { path.push_back({Step::close, {}}); };
  // The lower corners are round in every shape.
  auto bottom = [&]() {
    // Expects the pen on the right edge and a figure begun on the left one, as close() draws the
    // left side.
    line(w, h - r);
    quad(w, h, w - r, h);
    line(r, h);
    quad(0, h, 0, h - r);
    close();
  };
  if (isFollowUp) {
    move(0, r);
    quad(0, 0, r, 0);
    line(w - r, 0);
    quad(w, 0, w, r);
    bottom();
  } else if (isOwnMessage) {
    move(0, r);
    quad(0, 0, r, 0);
    line(w, 0);
    bottom();
    move(w, 0);
    line(w + 6, 0);
    quad(w + 8, 2, w + 6, 4);
    line(w, 8);
    close();
  } else {
    move(0, 0);
    line(w - r, 0);
    quad(w, 0, w, r);
    bottom();
    move(0, 0);
    line(-6, 0);
    quad(-8, 2, -6, 4);
    line(0, 8);
    close();
  }
  return path;
}

void ChatBubbleClipper::addToPath(const Cairo::RefPtr<Cairo::Context>& cr, double width,
                                  double height) const {
  double x = 0, y = 0;
  for (const Segment& s : getClip(width, height)) {
    switch (s.step) {
      case Step::moveTo:
        cr->move_to(x = s.points[0], y = s.points[1]);
        break;
      case Step::lineTo:
        cr->line_to(x = s.points[0], y = s.points[1]);
        break;
      case Step::quadTo: {
        // The quadratic segment as the cubic Cairo draws.
        const double cx = s.points[0], cy = s.points[1], ex = s.points[2], ey = s.points[3];
        // Both control points lie two thirds of the way to the quadratic one: from (0, 16) over
        // (0, 0) to (16, 0) they are (0, 5.33) and (5.33, 0). The formula needs the current point,
        // hence x and y.
        cr->curve_to(x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), ex + 2.0 / 3 * (cx - ex),
                     ey + 2.0 / 3 * (cy - ey), ex, ey);
        x = ex;
        y = ey;
        break;
      }
      case Step::close:
        cr->close_path();
        break;
    }
  }
}

ChatBubble::ChatBubble(FeedbackMessage message, bool isOwnMessage, bool isFollowUp)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      message(std::move(message)),
      isOwnMessage(isOwnMessage),
      isFollowUp(isFollowUp) {
  set_name(isOwnMessage ? "chat_bubble_own" : "chat_bubble_other");
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& scheme = theme.colorScheme;
  property_margin_start() = kSideMargin;
  property_margin_end() = kSideMargin;
  property_margin_top() = isFollowUp ? kFollowUpTopMargin : kTopMargin;
  auto* shape = Gtk::make_managed<BubbleShape>(
      isOwnMessage, isFollowUp, isOwnMessage ? scheme.primary : scheme.surfaceBright);
  shape->set_name("chat_bubble_shape");
  // The parameter of the same name has been moved from; the text is in the member.
  const std::string text = this->message.message.value_or("");
  Gtk::Label* label = information::selectableLabel(
      text, information::styled(theme, theme.textTheme.bodyMedium,
                                isOwnMessage ? scheme.onPrimary : scheme.onSurface));
  label->set_name("chat_bubble_text");
  label->set_max_width_chars(60);
  // The tail's side gets 20 px instead of 12, which centres the text in the body.
  label->property_margin_start() = kPaddingX + (isOwnMessage ? 0 : kTail);
  label->property_margin_end() = kPaddingX + (isOwnMessage ? kTail : 0);
  label->property_margin_top() = kPaddingY;
  // Makes up for the 2 px by which the body ends above the box.
  label->property_margin_bottom() = kPaddingY + 2;
  shape->pack_start(*label, true, true);
  shape_ = shape;
  if (isOwnMessage) {
    pack_end(*shape, false, false);
  } else {
    pack_start(*shape, false, false);
  }
  setAccessibleName(*this, text);
  show_all();
}

}  // namespace mensalo
