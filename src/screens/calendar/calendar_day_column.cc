#include "src/screens/calendar/calendar_day_column.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/viewport.h>

#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/food_day.h"
#include "src/models/settings.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_styles.h"
#include "src/screens/calendar/co2_footprint_dialog.h"
#include "src/screens/calendar/dish_card.h"
#include "src/screens/calendar/dish_info_dialog.h"
#include "src/screens/calendar/meal_group_list.h"
#include "src/screens/screen.h"
#include "src/services/calendar_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/card_button.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/icon_glyph_paint.h"
#include "src/widgets/input_window.h"
#include "src/widgets/linked_day_scroll.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kHeaderHeight = 50;
constexpr double kHeaderRadius = 12;
constexpr int kNameInset = 15;
constexpr int kEyeSize = 24;
// Marks the widgets of a meal-group header, whose input windows may lie above each other's.
constexpr const char* kHeaderPart = "mensalo-meal-group-header";

std::string visibilityKey(const MealGroup& group) {
  return group.mealGroupId.value_or("");
}

bool groupShown(const CalendarService& service, const MealGroup& group) {
  return service.isMealGroupShown(visibilityKey(group));
}

// The eye that hides or shows a group's cards; it draws its glyph itself.
class VisibilityToggle : public Gtk::ToggleButton {
 public:
  VisibilityToggle() {
    set_name("meal_group_visibility");
    set_size_request(kHeaderHeight, kHeaderHeight);
    makeBareButton(*this);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    Gtk::ToggleButton::on_draw(cr);
    paintIconGlyph(cr, get_active() ? icons::kVisibility : icons::kVisibilityOff, kEyeSize,
                   WidgetTheme::current().colorScheme.onPrimary, get_allocated_width() / 2.0,
                   get_allocated_height() / 2.0);
    return true;
  }
};

// The coloured bar over a meal group, pinned to the top of its column while the group scrolls
// past: its name, drawn by the bar, and the eye that hides or shows its cards.
class MealGroupHeaderDelegate : public Gtk::Box {
 public:
  MealGroupHeaderDelegate(const std::string& name, std::function<void()> onToggle)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), name_(name), onToggle_(std::move(onToggle)) {
    set_name("meal_group_header");
    set_size_request(-1, kHeaderHeight);
    toggle_ = Gtk::make_managed<VisibilityToggle>();
    // The eye is named by its group; pressed means shown.
    a11y::setName(*toggle_, name);
    toggled_ = toggle_->signal_toggled().connect([this] {
      if (onToggle_) onToggle_();
    });
    pack_end(*toggle_, false, false);
    g_object_set_data(G_OBJECT(gobj()), kHeaderPart, this);
    g_object_set_data(G_OBJECT(toggle_->gobj()), kHeaderPart, this);
  }
  ~MealGroupHeaderDelegate() override { toggled_.disconnect(); }

  void showState(bool shown) {
    shown_ = shown;
    toggled_.block();
    toggle_->set_active(shown);
    toggled_.unblock();
    queue_draw();
  }
  Gtk::ToggleButton* toggle() const { return toggle_; }

 protected:
  // A pinned header lies over the cards scrolled under it: its own input window, kept above
  // theirs, takes the clicks on it, so that none reaches a covered card's buttons.
  void on_realize() override {
    Gtk::Box::on_realize();
    input_.create(*this, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_TOUCH_MASK);
  }
  void on_unrealize() override {
    input_.destroy(*this);
    Gtk::Box::on_unrealize();
  }
  void on_map() override {
    // Shown (and so raised) before the eye is mapped, which stays above it.
    input_.show();
    Gtk::Box::on_map();
    raise();
  }
  void on_unmap() override {
    input_.hide();
    Gtk::Box::on_unmap();
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::Box::on_size_allocate(allocation);
    input_.place(allocation);
    raise();
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width();
    const double h = get_allocated_height();
    const double bottom = shown_ ? 0 : kHeaderRadius;
    const double r = kHeaderRadius;
    cr->begin_new_path();
    cr->arc(r, r, r, M_PI, 1.5 * M_PI);
    cr->arc(w - r, r, r, 1.5 * M_PI, 2 * M_PI);
    if (bottom > 0) {
      cr->arc(w - r, h - r, r, 0, 0.5 * M_PI);
      cr->arc(r, h - r, r, 0.5 * M_PI, M_PI);
    } else {
      cr->line_to(w, h);
      cr->line_to(0, h);
    }
    cr->close_path();
    const Theme& theme = WidgetTheme::current();
    setSourceColor(cr, theme.colorScheme.primary);
    cr->fill();
    drawName(cr, theme);
    return Gtk::Box::on_draw(cr);
  }

 private:
  // The name left-aligned in the room left of the eye, on one line, cut with an ellipsis.
  void drawName(const Cairo::RefPtr<Cairo::Context>& cr, const Theme& theme) {
    const int room = get_allocated_width() - kNameInset - toggle_->get_allocated_width();
    if (name_.empty() || room <= 0) return;
    const TextStyle& style = theme.textTheme.bodyLarge;
    // Shaped again only when the theme's font for it changes.
    const Pango::FontDescription font = fontFor(style, theme, textScaleFactor(*this));
    const int spacing = static_cast<int>(style.letterSpacing.value_or(0) * PANGO_SCALE);
    if (!layout_ || !(font == font_) || spacing != spacing_) {
      layout_ = create_pango_layout(name_);
      layout_->set_font_description(font);
      layout_->set_ellipsize(Pango::ELLIPSIZE_END);
      if (spacing != 0) {
        Pango::AttrList attributes;
        Pango::AttrInt letterSpacing = Pango::Attribute::create_attr_letter_spacing(spacing);
        attributes.insert(letterSpacing);
        layout_->set_attributes(attributes);
      }
      font_ = font;
      spacing_ = spacing;
    }
    layout_->set_width(room * PANGO_SCALE);
    int width = 0;
    int height = 0;
    layout_->get_pixel_size(width, height);
    setSourceColor(cr, theme.colorScheme.onPrimary);
    cr->move_to(kNameInset, std::floor((get_allocated_height() - height) / 2.0));
    layout_->show_in_cairo_context(cr);
  }

  // Above the cards' windows, with the eye above it; cards built or changed later put theirs on
  // top, so this runs on every allocation, but restacks only when another window covers it.
  void raise() {
    GdkWindow* input = input_.get();
    if (input == nullptr || !get_mapped()) return;
    bool covered = false;
    for (GList* l = gdk_window_peek_children(gdk_window_get_parent(input)); l; l = l->next) {
      auto* window = static_cast<GdkWindow*>(l->data);
      if (window == input) break;
      gpointer owner = nullptr;
      gdk_window_get_user_data(window, &owner);
      // Other headers may lie above: headers never overlap each other.
      if (owner == nullptr || g_object_get_data(G_OBJECT(owner), kHeaderPart) == nullptr) {
        covered = true;
        break;
      }
    }
    if (!covered) return;
    gdk_window_raise(input);
    if (GdkWindow* eye = gtk_button_get_event_window(GTK_BUTTON(toggle_->gobj()))) {
      gdk_window_raise(eye);
    }
  }

  std::string name_;
  std::function<void()> onToggle_;
  VisibilityToggle* toggle_ = nullptr;
  InputWindow input_;
  Glib::RefPtr<Pango::Layout> layout_;
  Pango::FontDescription font_;
  int spacing_ = 0;
  sigc::connection toggled_;
  bool shown_ = true;
};

}  // namespace

// ---- DayColumn ----

struct DayColumn::Section {
  MealGroupHeaderDelegate* header = nullptr;
  std::vector<DishCard*> cards;
};

DayColumn::DayColumn(CalendarDayColumns& columns, std::shared_ptr<FoodDay> day, int index,
                     const Glib::RefPtr<Gtk::Adjustment>& scroll)
    : DayScrollView(scroll), columns_(columns), day_(std::move(day)), index_(index) {
  set_name("calendar_scroll_" + LinkedDayScroll::dayKey(day_->deliveryDate, index));
  set_hexpand(true);
  set_vexpand(true);
  // The screen puts the column on the scroll controller its day shares with the others: the
  // pinned headers follow whichever adjustment the column scrolls with.
  adjustmentChanged_ = property_vadjustment().signal_changed().connect([this] {
    if (list_ == nullptr) return;
    list_->followScroll(get_vadjustment());
    list_->set_focus_vadjustment(get_vadjustment());
  });
  // Made for the frame being drawn, the column fills in once it stands in the row: its cards are
  // then measured with the styles they are drawn with.
  if (columns_.firstFrameSize(index_)) {
    waitsForRow_ = true;
  } else {
    build();
  }
}

void DayColumn::on_parent_changed(Gtk::Widget* previous) {
  DayScrollView::on_parent_changed(previous);
  if (waitsForRow_ && get_parent() != nullptr) {
    waitsForRow_ = false;
    build();
  }
}

DayColumn::~DayColumn() {
  adjustmentChanged_.disconnect();
  drawn_.disconnect();
  restIdle_.disconnect();
}

std::vector<std::pair<std::size_t, std::size_t>> DayColumn::shape() const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (!day_->mealsGroups) return out;
  for (const MealGroup& group : *day_->mealsGroups) {
    out.emplace_back(group.meals ? group.meals->size() : 0,
                     group.recipeGroups ? group.recipeGroups->size() : 0);
  }
  return out;
}

namespace {

struct ColumnContext {
  std::shared_ptr<const AppLocalizations> l10n;
  DishTextContext textContext;
  std::string language = "de";
  bool orderWithoutCart = false;
};

ColumnContext contextOf(Gtk::Widget& screen) {
  ColumnContext c;
  c.l10n = AppLocalizations::of(screen);
  if (!c.l10n) c.l10n = AppLocalizations::current();
  c.textContext = dishTextContextOf(screen);
  c.textContext.localizations = c.l10n.get();
  // Dates and figures are written in the language of the texts around them.
  c.language = displayLanguageOf(screen);
  if (ServiceProvider::maybeOf(screen) != nullptr) {
    if (auto settings = ServiceProvider::settingsOf(screen)) {
      c.orderWithoutCart = settings->orderWithoutCart;
    }
  }
  return c;
}

// The inputs of the cards of group g, in order: meals, then recipe groups.
std::vector<DishCardInput> cardInputs(const FoodDay& day, const MealGroup& group,
                                      const ColumnContext& c) {
  std::vector<DishCardInput> out;
  const std::string groupKey = CalendarService::buildMealGroupPendingKey(day, group);
  const bool hasRecipeGroups = group.recipeGroups && !group.recipeGroups->empty();
  auto base = [&](std::string title) {
    DishCardInput input;
    input.title = std::move(title);
    input.mealGroupKey = groupKey;
    input.orderWithoutCart = c.orderWithoutCart;
    input.languageCode = c.language;
    input.l10n = c.l10n;
    input.textContext = c.textContext;
    return input;
  };
  if (group.meals) {
    const std::optional<std::string> lastMealId =
        group.meals->empty() ? std::nullopt : group.meals->back().mealId;
    for (const Meal& meal : *group.meals) {
      DishCardInput input = base(meal.name.value_or(""));
      input.isDish = meal.dish.has_value();
      input.dish = meal.dish ? &*meal.dish : nullptr;
      input.description =
          meal.dish && meal.dish->dishDescription ? &*meal.dish->dishDescription : nullptr;
      input.dishKey = CalendarService::buildDishPendingKey(day, group, meal);
      input.cardId = *input.dishKey;
      input.isLast = !hasRecipeGroups && meal.mealId == lastMealId;
      out.push_back(std::move(input));
    }
  }
  if (hasRecipeGroups) {
    const std::optional<std::string> lastId = group.recipeGroups->back().id;
    for (const RecipeGroup& recipe : *group.recipeGroups) {
      DishCardInput input = base(recipe.name.value_or(""));
      input.description = recipe.componentNames ? &*recipe.componentNames : nullptr;
      input.cardId = day.deliveryDate.value_or("unknown") + "::" + input.title;
      input.isLast = recipe.id == lastId;
      out.push_back(std::move(input));
    }
  }
  return out;
}

}  // namespace

void DayColumn::build() {
  if (Gtk::Widget* child = get_child()) {
    remove();
    delete child;
  }
  sections_.clear();
  list_ = nullptr;
  noMeal_ = nullptr;
  builtShape_ = shape();
  if (builtShape_.empty()) {
    const ColumnContext c = contextOf(columns_.screen());
    CardButtonListTileParams params;
    params.icon = icons::kNoMeals;
    params.titleText = c.l10n ? c.l10n->screen_calendar_card_title_no_food() : "No meal service";
    params.subtitleText = c.l10n ? c.l10n->screen_calendar_card_sub_title_no_food()
                                 : "No meal service planned for this day.";
    params.showTrailingChevron = false;
    CardButton* card = CardButton::listTile(std::move(params));
    card->set_name("calendar_no_food_card");
    card->set_margin_start(15);
    card->set_margin_end(15);
    card->set_margin_bottom(15);
    card->set_valign(Gtk::ALIGN_START);
    noMeal_ = card;
    add(*card);
    show_all();
    return;
  }
  list_ = Gtk::make_managed<MealGroupList>();
  list_->set_valign(Gtk::ALIGN_START);
  list_->followScroll(get_vadjustment());
  list_->set_focus_vadjustment(get_vadjustment());
  // A column made for the frame being drawn builds the cards that fill its view, and the others
  // right after it was first drawn: those below the view are a good part of a page's first frame.
  rest_ = buildCards(Rest{}, columns_.firstFrameSize(index_));
  add(*list_);
  show_all();
  // The cards showed the plan when they were made; the groups' visibility is shown now.
  showGroupStates(0);
  if (rest_) {
    drawn_ = list_->signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          drawn_.disconnect();
          // Once the frame is done; before any input or the days built ahead.
          restIdle_ = Glib::signal_idle().connect(
              [this] {
                finishBuilding();
                return false;
              },
              Glib::PRIORITY_DEFAULT_IDLE);
          return false;
        },
        false);
  }
}

void DayColumn::addSection(std::size_t g) {
  const MealGroup& group = (*day_->mealsGroups)[g];
  auto section = std::make_unique<Section>();
  const std::string key = visibilityKey(group);
  section->header =
      Gtk::make_managed<MealGroupHeaderDelegate>(group.name.value_or(""), [this, key] {
        CalendarService& service = columns_.service;
        service.setMealGroupVisibility(key, !service.isMealGroupShown(key));
        // This column at once; the other days' columns as the service announces it.
        showGroupState(key);
      });
  list_->addSection(*section->header, {});
  sections_.push_back(std::move(section));
}

DishCard* DayColumn::makeCard(std::size_t g, std::size_t i, const DishCardInput& input) {
  const MealGroup& group = (*day_->mealsGroups)[g];
  const std::size_t meals = group.meals ? group.meals->size() : 0;
  DishCardActions actions;
  if (i < meals) {
    MealPlace place{day_, g, i};
    actions.onOrder = columns_.orderAction(place);
    actions.onInfo = [this, place] { unawaited(columns_.showInfo(place)); };
    actions.onCo2 = [this, place] { columns_.showCo2(place); };
  }
  return Gtk::make_managed<DishCard>(input, std::move(actions), columns_.pendingOrderEvent());
}

void DayColumn::showGroupStates(std::size_t from) {
  for (std::size_t g = from; g < sections_.size(); ++g) {
    const bool shown = groupShown(columns_.service, (*day_->mealsGroups)[g]);
    sections_[g]->header->showState(shown);
    list_->setCardsShown(g, shown);
  }
}

void DayColumn::showGroupState(const std::string& key) {
  for (std::size_t g = 0; g < sections_.size(); ++g) {
    const MealGroup& group = (*day_->mealsGroups)[g];
    if (visibilityKey(group) != key) continue;
    const bool shown = groupShown(columns_.service, group);
    sections_[g]->header->showState(shown);
    list_->setCardsShown(g, shown);
  }
}

void DayColumn::finishBuilding() {
  drawn_.disconnect();
  restIdle_.disconnect();
  if (!rest_) return;
  const Rest rest = *rest_;
  rest_.reset();
  // A day whose groups or meals changed meanwhile is built anew by the screen.
  if (list_ == nullptr || shape() != builtShape_) return;
  buildCards(rest, std::nullopt);
  list_->show_all();
  showGroupStates(rest.group);
}

std::optional<DayColumn::Rest> DayColumn::buildCards(Rest from,
                                                     std::optional<std::pair<int, int>> view) {
  const ColumnContext c = contextOf(columns_.screen());
  const int inner = view ? std::max(view->first - 2 * MealGroupList::kMargin, 1) : 0;
  int room = view ? view->second : 0;
  for (std::size_t g = from.group; g < day_->mealsGroups->size(); ++g) {
    const MealGroup& group = (*day_->mealsGroups)[g];
    if (g >= sections_.size()) {
      addSection(g);
      room -= kHeaderHeight + MealGroupList::kMargin;
    }
    const bool shown = groupShown(columns_.service, group);
    std::vector<DishCardInput> inputs = cardInputs(*day_, group, c);
    std::vector<Gtk::Widget*> cards;
    std::size_t i = g == from.group ? from.card : 0;
    for (; i < inputs.size() && (!view || room > 0); ++i) {
      DishCard* card = makeCard(g, i, inputs[i]);
      if (view && shown) {
        card->show_all();
        int minimum = 0, natural = 0;
        card->get_preferred_height_for_width(inner, minimum, natural);
        room -= natural;
      }
      sections_[g]->cards.push_back(card);
      cards.push_back(card);
    }
    list_->addCards(g, cards);
    if (i < inputs.size()) return Rest{g, i};
    if (view && room <= 0 && g + 1 < day_->mealsGroups->size()) return Rest{g + 1, 0};
  }
  return std::nullopt;
}

bool DayColumn::refresh() {
  if (shape() != builtShape_) return false;
  if (!day_->mealsGroups) return true;
  Gtk::Widget& screen = columns_.screen();
  const ColumnContext c = contextOf(screen);
  for (std::size_t g = 0; g < sections_.size(); ++g) {
    const MealGroup& group = (*day_->mealsGroups)[g];
    Section& section = *sections_[g];
    const bool shown = groupShown(columns_.service, group);
    section.header->showState(shown);
    list_->setCardsShown(g, shown);
    std::vector<DishCardInput> inputs = cardInputs(*day_, group, c);
    for (std::size_t i = 0; i < inputs.size() && i < section.cards.size(); ++i) {
      section.cards[i]->refresh(inputs[i], columns_.pendingOrderEvent());
    }
  }
  if (list_ != nullptr) list_->queue_resize();
  return true;
}

bool DayColumn::showChanges(const CardChanges& changes) {
  if (shape() != builtShape_) return false;
  if (!day_->mealsGroups || sections_.empty()) return true;
  for (const std::string& key : changes.visibilityKeys)
    showGroupState(key);
  if (changes.orderKeys.empty() && changes.refreshKeys.empty()) return true;
  // Made only for a column whose cards a change touches.
  std::optional<ColumnContext> context;
  for (std::size_t g = 0; g < sections_.size(); ++g) {
    const MealGroup& group = (*day_->mealsGroups)[g];
    const std::size_t meals = group.meals ? group.meals->size() : 0;
    Section& section = *sections_[g];
    const bool groupTouched =
        changes.orderKeys.count(CalendarService::buildMealGroupPendingKey(*day_, group)) > 0;
    std::vector<DishCardInput> inputs;
    // Only meal cards order: a recipe group's card has nothing a change could touch.
    for (std::size_t i = 0; i < meals && i < section.cards.size(); ++i) {
      DishCard& card = *section.cards[i];
      const bool whole = changes.refreshKeys.count(card.cardId()) > 0;
      if (!whole && !groupTouched && changes.orderKeys.count(card.cardId()) == 0) continue;
      if (inputs.empty()) {
        if (!context) context = contextOf(columns_.screen());
        inputs = cardInputs(*day_, group, *context);
      }
      if (whole) {
        card.refresh(inputs[i], columns_.pendingOrderEvent());
      } else {
        card.showOrderState(inputs[i], columns_.pendingOrderEvent());
      }
    }
  }
  return true;
}

std::vector<DishCard*> DayColumn::cards() const {
  std::vector<DishCard*> out;
  for (const auto& section : sections_) {
    out.insert(out.end(), section->cards.begin(), section->cards.end());
  }
  return out;
}

DishCard* DayColumn::card(const std::string& cardId) const {
  for (DishCard* c : cards()) {
    if (c->cardId() == cardId) return c;
  }
  return nullptr;
}

Gtk::ToggleButton* DayColumn::groupToggle(std::size_t group) const {
  return group < sections_.size() ? sections_[group]->header->toggle() : nullptr;
}

}  // namespace mensalo
