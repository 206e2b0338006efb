#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/models/abstract_model.h"

namespace mensalo {

// A unit of an article; its parent units are only checked.
class ArticleUnit : public AbstractModel {
 public:
  std::optional<std::string> unit;
  std::optional<std::string> name;

  static ArticleUnit fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

// A record known by its name only: Article, ArticleGroup, Additive, Allergen.
class NamedFoodRecord : public AbstractModel {
 public:
  std::optional<std::string> name;

  void updateFromMap(const Json& map);
};

class Article : public NamedFoodRecord {
 public:
  static Article fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

class ArticleGroup : public NamedFoodRecord {
 public:
  static ArticleGroup fromMap(const Json& map);
};

class Additive : public NamedFoodRecord {
 public:
  static Additive fromMap(const Json& map);
};

class Allergen : public NamedFoodRecord {
 public:
  static Allergen fromMap(const Json& map);
};

// The allergens and additives of one component of a dish. Fields keep their value when a key is
// missing.
struct ComponentAllergen {
  std::optional<std::string> name;
  std::optional<std::string> variantUuid;
  std::optional<std::vector<Additive>> additives;
  std::optional<std::vector<Allergen>> allergens;

  static ComponentAllergen fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

class Nutrition : public AbstractModel {
 public:
  std::optional<std::string> name;
  std::optional<ArticleUnit> unit;

  void updateFromMap(const Json& map);
};

class ValuedNutrition : public Nutrition {
 public:
  std::optional<double> dose;
  std::optional<double> normedDose;

  static ValuedNutrition fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

class ComponentNutritionValue : public ValuedNutrition {
 public:
  std::optional<std::string> componentName;

  static ComponentNutritionValue fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo
