#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>

#include <optional>
#include <string>

#include "mensalo/ui/svg_image.h"
#include "src/config/tenant.h"
#include "src/widgets/cover_image.h"

namespace mensalo {

struct Theme;

// A raster asset drawn into its allocation by a box fit and an alignment. It asks for no size
// of its own: its container decides. A PNG is decoded on a worker thread from the moment it is
// set and scaled there to the size of its first allocation, while the rest of the frame is laid
// out; the sizes drawn last are kept for every picture of the same asset (a rebuilt login screen
// decodes and scales nothing again) until some seconds after the last login picture has gone, the
// file's full-size pixels only for some seconds after they were last scaled. A frame of the window
// does not wait for the worker: until it is done it shows a preview made a quarter of the file's
// size as soon as the file was decoded, scaled up.
class LoginPicture : public Gtk::DrawingArea {
 public:
  LoginPicture(ui::BoxFit fit, ui::Alignment alignment);
  ~LoginPicture() override;

  // False when the asset is missing or no picture.
  bool setAsset(const std::string& asset);
  // Starts decoding the asset's file on a worker thread, so that the first draw finds it ready.
  static void prefetch(const std::string& asset);
  // The same from any thread, before the toolkit runs (the start's first picture): the first
  // picture of the asset takes it over. What no picture took by the end of the first frame goes.
  static void decodeEarly(const std::string& asset);
  static void dropEarlyDecodes();
  // For tests: while held, the workers wait before they scale a size for a picture.
  static void holdScaling(bool held);
  // Whether the asset's full-size pixels are held (decoded or being decoded).
  static bool holdsFullPixels(const std::string& asset);
  // Whether a size of the asset drawn (or being scaled) is kept.
  static bool holdsScaledPixels(const std::string& asset);
  const std::string& asset() const { return asset_; }
  bool loaded() const { return width_ > 0 && height_ > 0; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  // Where the picture goes in an allocation of w by h: its scale, and its size in device pixels.
  struct Placement {
    double sx = 1, sy = 1;
    int scale = 1;
    int width = 1, height = 1;
  };
  Placement placement(double w, double h) const;

  std::string asset_;
  std::string file_;
  int width_ = 0;
  int height_ = 0;
  bool drawn_ = false;
  ui::BoxFit fit_;
  ui::Alignment alignment_;
};

struct LoginLogoParams {
  ui::Alignment alignment = ui::Alignment::center();
  ui::BoxFit fit = ui::BoxFit::contain;
  int padX = 0;
  int padY = 0;
  // Always the vector logo, never the raster login logo.
  bool vectorOnly = false;
  // In dark mode, a white rectangle behind a logo that has no dark variant.
  bool lightBacking = false;
};

struct BrandingAssets;

// Which picture a login logo shows.
struct LoginLogoChoice {
  std::optional<std::string> raster;  // wins over the vector picture
  std::optional<std::string> vector;
  bool recolour = false;  // the vector picture through the dark vik mapper
  bool backing = false;   // on a white rectangle
  bool operator==(const LoginLogoChoice&) const = default;
};

// The tenant's logo on the login screen: the raster login logo where one exists, else the
// vector logo (recoloured for vik in dark mode).
class LoginLogo : public Gtk::Box {
 public:
  explicit LoginLogo(LoginLogoParams params);

  void build(Tenant tenant, const Theme& theme);
  const LoginLogoChoice& choice() const { return choice_; }

  static LoginLogoChoice choose(const BrandingAssets& branding, Tenant tenant, bool dark,
                                bool vectorOnly, bool lightBacking);

 protected:
  // The logo fills the space its slot is given and asks for none of its own.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  LoginLogoParams params_;
  LoginLogoChoice choice_;
};

}  // namespace mensalo
