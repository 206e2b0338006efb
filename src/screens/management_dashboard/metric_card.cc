/*
 * Builds one metric card completely in its constructor: icon disc, text column and trend badge,
 * arranged in one of two ways. The highlighted flag swaps the colours and also selects the
 * responsive layout, the only one that creates row_. Optional parameters decide which labels
 * exist, and a secondary text accompanied by an explanation is merged into the value's label.
 * metricTrend() settles the look of a trend without touching widgets, and buildTrend() turns that
 * into the badge. Nothing changes afterwards, so different figures need a new card.
 */
#include "src/screens/management_dashboard/metric_card.h"

#include <gtkmm/label.h>

#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/label_value.h"
#include "src/extensions/number_format.h"
#include "src/screens/management_dashboard/responsive_row.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// An icon in a filled circle.
class IconDisc : public Gtk::Box {
 public:
  IconDisc(char32_t icon, Color disc, Color glyph) : disc_(disc) {
    // The disc is painted in on_draw(), so the widget tells GTK that it draws its own background.
    set_app_paintable(true);
    set_size_request(MetricCard::kDisc, MetricCard::kDisc);
    set_valign(Gtk::ALIGN_START);
    set_halign(Gtk::ALIGN_START);
    auto* g = Gtk::make_managed<ui::IconGlyph>(icon, 24);
    g->setColor(toRgba(glyph));
    g->set_halign(Gtk::ALIGN_CENTER);
    g->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*g, true, true);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    // Uses the smaller side, so the shape stays a circle if the box is given more room in one
    // direction: in 48 by 40 the radius is 20, centred at 24, 20.
    cr->arc(w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
    setSourceColor(cr, disc_);
    cr->fill();
    // The base class draws the child glyph, so it has to come after the fill; the other way round
    // the disc would cover the icon.
    return Gtk::Box::on_draw(cr);
  }

 private:
  Color disc_;
};

Gtk::Widget* buildTrend(const MetricCardParams& p, const Theme& theme, const std::string& lang) {
  // Without a trend an empty box takes the badge's place at the same width, so the layout code can
  // treat both cases alike and always gets a widget.
  if (!p.trend) {
    auto* space = Gtk::make_managed<Gtk::Box>();
    space->set_size_request(MetricCard::kTrendWidth, MetricCard::kNoTrendHeight);
    return space;
  }
  const MetricTrend look =
      metricTrend(*p.trend, p.trendCaption, p.highlighted, theme.colorScheme, lang);
  // Only a highlighted card gives its badge a visible tint, a thin layer of the caption colour
  // over the card's own fill.
  auto* badge = Gtk::make_managed<DashboardCard>(
      look.highlighted ? look.captionColor.withAlpha(31) : Color(0), std::nullopt, 6, 2);
  badge->set_size_request(MetricCard::kTrendWidth, -1);
  badge->set_valign(Gtk::ALIGN_START);
  badge->set_halign(Gtk::ALIGN_END);
  badge->set_name("management_dashboard_metric_" + p.id + "_trend");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->set_halign(Gtk::ALIGN_END);
  auto* arrow = Gtk::make_managed<ui::IconGlyph>(
      look.positive ? icons::kTrendingUp : icons::kTrendingDown, 18);
  arrow->set_name("management_dashboard_metric_" + p.id + "_trend_arrow");
  arrow->setColor(toRgba(look.color));
  row->pack_start(*arrow, false, false);
  TextStyle bold = theme.textTheme.titleMedium;
  bold.fontWeight = 700;
  auto* change = makeStyledLabel(look.change, bold, theme, look.color);
  change->set_name("management_dashboard_metric_" + p.id + "_trend_change");
  change->set_ellipsize(Pango::ELLIPSIZE_END);
  row->pack_start(*change, false, false);
  badge->pack_start(*row, false, false);
  TextStyle small = theme.textTheme.bodySmall;
  small.fontSize = 11;
  auto* caption = makeStyledLabel(look.caption, small, theme, look.captionColor);
  caption->set_xalign(1);
  caption->set_justify(Gtk::JUSTIFY_RIGHT);
  // Wrapping, the line limit and the ellipsis work together: GTK applies the limit only to a label
  // that both wraps and ellipsizes. A longer caption ends in an ellipsis on its second line.
  caption->set_line_wrap(true);
  caption->set_lines(2);
  caption->set_ellipsize(Pango::ELLIPSIZE_END);
  // Keeps the natural width of the caption tiny, so a long text does not widen the badge beyond
  // what its size request and the change row need. The label still fills the width it is given and
  // wraps there.
  caption->set_max_width_chars(1);
  badge->pack_start(*caption, false, false);
  return badge;
}

}  // namespace

MetricTrend metricTrend(double trend, const std::string& caption, bool highlighted,
                        const ColorScheme& scheme, const std::string& languageCode) {
  MetricTrend look;
  look.positive = trend >= 0;
  look.change = formatPercent(std::abs(trend), languageCode);
  look.caption = caption;
  look.color = highlighted ? scheme.onPrimary : (look.positive ? scheme.primary : scheme.error);
  look.captionColor = highlighted ? scheme.onPrimary : scheme.onSurface;
  look.highlighted = highlighted;
  return look;
}

// The base class is initialised before params_, so it reads the highlighted flag before the
// parameters are moved. The body must use params_, since the constructor argument has been emptied
// by then.
MetricCard::MetricCard(MetricCardParams params, const Theme& theme, const std::string& languageCode)
    : DashboardCard(
          params.highlighted ? theme.colorScheme.primary : theme.colorScheme.surfaceContainerLow,
          std::nullopt, kPadding, 12),
      params_(std::move(params)) {
  const ColorScheme& s = theme.colorScheme;
  const MetricCardParams& p = params_;
  set_name("management_dashboard_metric_" + p.id);
  const Color text = p.highlighted ? s.onPrimary : s.onSurface;
  const Color valueColor = p.highlighted ? s.onPrimary : s.primary;
  // The disc reverses the card's colours: on a highlighted card, which is filled with the primary
  // colour, it is drawn in onPrimary with a primary glyph, so it stands out from the fill.
  auto* disc = Gtk::make_managed<IconDisc>(p.icon, p.highlighted ? s.onPrimary : s.primary,
                                           p.highlighted ? s.primary : s.onPrimary);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  TextStyle titleStyle = theme.textTheme.titleMedium;
  if (p.highlighted) titleStyle.fontWeight = 700;
  auto* title = makeTextLabel(p.title, titleStyle, theme, text);
  title->set_name("management_dashboard_metric_" + p.id + "_title");
  column->pack_start(*title, false, false);
  column->pack_start(*makeTextLabel(p.subtitle, theme.textTheme.bodySmall, theme, text), false,
                     false);
  TextStyle valueStyle = theme.textTheme.headlineSmall;
  valueStyle.fontWeight = 700;
  auto* value = makeTextLabel(p.value, valueStyle, theme, valueColor);
  value->set_name("management_dashboard_metric_" + p.id + "_value");
  if (p.secondary && p.explanation) {
    // Value and secondary value share one line on their common baseline, wrapping between them
    // when narrow.
    // The value itself never breaks: its spaces become no-break spaces.
    std::string unbroken;
    // Going byte by byte is fine for UTF-8, because a space byte never occurs inside a multi-byte
    // character; other bytes are copied unchanged.
    for (char c : p.value)
      unbroken += c == ' ' ? std::string("\u00A0") : std::string(1, c);
    // The ordinary space between the two parts is the place where the line may break.
    value->set_text(unbroken + " " + *p.secondary);
    TextStyle secondaryStyle = theme.textTheme.titleSmall;
    Pango::AttrList runs;
    // Pango counts in bytes, and a no-break space takes two of them. A value of "62,5 %" has 6
    // bytes before the replacement and 7 after, so the end must be taken from the replaced text;
    // the length of p.value would cut the value's style short.
    const auto valueEnd = static_cast<unsigned>(unbroken.size());
    auto run = [&](Pango::Attribute attribute, unsigned start, unsigned end) {
      attribute.set_start_index(start);
      attribute.set_end_index(end);
      runs.insert(attribute);
    };
    // Fonts set through attributes are built here by hand, so both runs need the label's text
    // scale passed in to grow alike.
    const double scale = textScaleFactor(*value);
    run(Pango::Attribute::create_attr_font_desc(fontFor(valueStyle, theme, scale)), 0, valueEnd);
    // Pango colour channels have 16 bits: multiplying by 257 spreads an 8-bit channel over the
    // full range, so 255 becomes 65535 and 0 stays 0.
    run(Pango::Attribute::create_attr_foreground(static_cast<guint16>(valueColor.red() * 257),
                                                 static_cast<guint16>(valueColor.green() * 257),
                                                 static_cast<guint16>(valueColor.blue() * 257)),
        0, valueEnd);
    // The second run starts where the first ends and is open towards the end, so it covers the
    // separating space and a secondary text of whatever length.
    run(Pango::Attribute::create_attr_font_desc(fontFor(secondaryStyle, theme, scale)), valueEnd,
        G_MAXUINT);
    run(Pango::Attribute::create_attr_foreground(static_cast<guint16>(text.red() * 257),
                                                 static_cast<guint16>(text.green() * 257),
                                                 static_cast<guint16>(text.blue() * 257)),
        valueEnd, G_MAXUINT);
    // Replaces the label's whole attribute list, which is why font and colour are given for both
    // parts.
    value->set_attributes(runs);
    column->pack_start(*value, false, false);
  } else {
    column->pack_start(*value, false, false);
    if (p.secondary) {
      auto* secondary = makeTextLabel(*p.secondary, theme.textTheme.titleSmall, theme, text);
      secondary->set_name("management_dashboard_metric_" + p.id + "_secondary");
      column->pack_start(*secondary, false, false);
    }
  }
  if (p.explanation) {
    auto* explanation = makeTextLabel(*p.explanation, theme.textTheme.bodySmall, theme, text);
    explanation->set_name("management_dashboard_metric_" + p.id + "_explanation");
    column->pack_start(*explanation, false, false);
  }
  Gtk::Widget* trend = buildTrend(p, theme, languageCode);

  // The spoken name is made from the original value, with its ordinary spaces, and from the
  // secondary text if present. The trend and the explanation are not part of it.
  std::string spoken = labelValueIn(languageCode, p.title, p.value);
  if (p.secondary) spoken += ", " + *p.secondary;
  setAccessibleName(*this, spoken);

  if (p.highlighted) {
    // Disc and texts beside the badge, or above it where the card is narrow.
    auto* lead = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    lead->pack_start(*disc, false, false);
    lead->pack_start(*column, true, true);
    // The row lies inside the card's padding, so the padding on both sides is taken off the
    // threshold. The switch then happens when the card itself, not its content, reaches kWideFrom.
    row_ = Gtk::make_managed<ResponsiveRow>(kWideFrom - 2 * kPadding, 12, 8);
    row_->append(*lead);
    row_->append(*trend, 0);
    pack_start(*row_, false, false);
  } else {
    // The other cards have a fixed arrangement: disc and trend at opposite ends of the top line
    // and the texts below over the full width. row_ stays null here.
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    top->pack_start(*disc, false, false);
    top->pack_end(*trend, false, false);
    pack_start(*top, false, false);
    pack_start(*column, false, false);
  }
  show_all();
}

// False for a card that is not highlighted, however wide it is, because only the highlighted
// layout has a row that can switch.
bool MetricCard::wide() const {
  return row_ != nullptr && row_->sideBySide();
}

}  // namespace mensalo
