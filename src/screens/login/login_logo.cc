#include "src/screens/login/login_logo.h"

#include <gdkmm/general.h>
#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/asset_path.h"
#include "mensalo/ui/display_upload.h"
#include "src/config/tenant_config.h"
#include "src/themes/theme.h"
#include "src/themes/vik_dark_logo_color_mapper.h"
#include "src/widgets/picture_cache.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

// The pixels of a decoded picture; shared between the main thread and a worker. Null when a file
// is no PNG or unreadable.
using Pixels = std::shared_ptr<cairo_surface_t>;

Pixels adopt(cairo_surface_t* surface) {
  return Pixels(surface, [](cairo_surface_t* s) {
    if (s != nullptr) cairo_surface_destroy(s);
  });
}

// Thread-safe: cairo's own reader gives the premultiplied pixels the screen needs, with no
// conversion pass.
Pixels decodePng(const std::string& file) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return adopt(surface);
  cairo_surface_destroy(surface);
  return nullptr;
}

// Other formats than PNG: through gdk-pixbuf, on the main thread.
Pixels decodeOther(const std::string& file) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
  if (pixbuf == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  Cairo::RefPtr<Cairo::ImageSurface> image = imageOfPixbuf(pixbuf);
  g_object_unref(pixbuf);
  return image ? adopt(cairo_surface_reference(image->cobj())) : nullptr;
}

// The pixels scaled to width by height: a strong reduction (a logo in a small slot) gets the
// filter that averages every pixel, a mild one bilinear, many times faster. PAD keeps the edges
// from fading. Thread-safe for pixels that no other thread draws from.
Pixels scaled(const Pixels& full, int width, int height) {
  const int fullWidth = cairo_image_surface_get_width(full.get());
  const int fullHeight = cairo_image_surface_get_height(full.get());
  if (fullWidth == width && fullHeight == height) return full;
  const cairo_format_t format = cairo_image_surface_get_format(full.get()) == CAIRO_FORMAT_RGB24
                                    ? CAIRO_FORMAT_RGB24
                                    : CAIRO_FORMAT_ARGB32;
  Pixels surface = adopt(cairo_image_surface_create(format, width, height));
  cairo_t* cr = cairo_create(surface.get());
  cairo_scale(cr, static_cast<double>(width) / fullWidth, static_cast<double>(height) / fullHeight);
  cairo_set_source_surface(cr, full.get(), 0, 0);
  const double factor =
      std::min(static_cast<double>(width) / fullWidth, static_cast<double>(height) / fullHeight);
  cairo_pattern_set_filter(cairo_get_source(cr),
                           factor < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

// A quarter of the pixels' size, by two halvings that each average four pixels: what a frame
// shows, scaled up, while the size it needs is still being scaled. Null for no pixels.
Pixels previewOf(const Pixels& full) {
  if (!full) return nullptr;
  Pixels preview = full;
  for (int step = 0; step < 2; ++step) {
    const int w = cairo_image_surface_get_width(preview.get());
    const int h = cairo_image_surface_get_height(preview.get());
    if (w < 2 || h < 2) break;
    preview = scaled(preview, (w + 1) / 2, (h + 1) / 2);
  }
  return preview;
}

// A file decoded at its own size, on a worker thread where it was started ahead; the main thread
// waits for it only when it needs the pixels first. Only the sizes drawn are kept for long: the
// full pixels go some seconds after they were last scaled (a resizing window scales them often).
struct SourcePicture {
  std::shared_future<Pixels> pixels;
  // Made from the pixels on a worker once they are decoded.
  std::shared_future<Pixels> preview;
  // Taken by whoever scales from the pixels, so that no two threads draw from them at once.
  std::shared_ptr<std::mutex> scaling = std::make_shared<std::mutex>();
  Timer release;
};
constexpr std::int64_t kSourceKeptMs = 2000;

// The source pictures by file, main thread only; a few login pictures.
std::map<std::string, SourcePicture>& sourcePictures() {
  static auto* pictures = new std::map<std::string, SourcePicture>();
  return *pictures;
}

// Runs fn on a worker thread; its result arrives through the future.
template <typename T>
std::shared_future<T> onWorker(std::function<T()> fn) {
  std::packaged_task<T()> task(std::move(fn));
  std::shared_future<T> result = task.get_future().share();
  std::thread(std::move(task)).detach();
  return result;
}

// Decodings begun on another thread before the main loop ran, by file, until a picture takes
// them over.
struct Decoding {
  std::shared_future<Pixels> pixels;
  std::shared_future<Pixels> preview;
};

// Decodes the file on one worker and makes its preview on another once that is done.
Decoding decodeOnWorkers(const std::string& file) {
  Decoding decoding;
  decoding.pixels = onWorker<Pixels>([file] { return decodePng(file); });
  decoding.preview =
      onWorker<Pixels>([pixels = decoding.pixels] { return previewOf(pixels.get()); });
  return decoding;
}

struct EarlyDecodes {
  std::mutex lock;
  std::map<std::string, Decoding> files;
};

EarlyDecodes& earlyDecodes() {
  static auto* decodes = new EarlyDecodes();
  return *decodes;
}

std::optional<Decoding> takeEarlyDecode(const std::string& file) {
  EarlyDecodes& early = earlyDecodes();
  std::lock_guard lock(early.lock);
  auto found = early.files.find(file);
  if (found == early.files.end()) return std::nullopt;
  Decoding decoding = std::move(found->second);
  early.files.erase(found);
  return decoding;
}

SourcePicture& startDecoding(const std::string& file) {
  auto& sources = sourcePictures();
  auto it = sources.find(file);
  if (it != sources.end()) return it->second;
  SourcePicture& source = sources[file];
  std::optional<Decoding> early = takeEarlyDecode(file);
  Decoding decoding = early ? std::move(*early) : decodeOnWorkers(file);
  source.pixels = std::move(decoding.pixels);
  source.preview = std::move(decoding.preview);
  return source;
}

// The file's pixels at their own size; decoded now unless a worker has them.
Pixels sourcePixels(const std::string& file, std::shared_ptr<std::mutex>& scaling) {
  SourcePicture& source = startDecoding(file);
  Pixels pixels = source.pixels.get();
  if (!pixels) {
    pixels = decodeOther(file);
    std::promise<Pixels> decoded;
    decoded.set_value(pixels);
    source.pixels = decoded.get_future().share();
  }
  scaling = source.scaling;
  source.release.start(kSourceKeptMs, [file] { sourcePictures().erase(file); });
  return pixels;
}

// A pixmap the worker sent a size to, freed unless the window's thread takes it.
struct Upload {
  std::shared_ptr<const ui::UploadDisplay> display;
  std::uint32_t pixmap = 0;
  Upload(std::shared_ptr<const ui::UploadDisplay> d, std::uint32_t p)
      : display(std::move(d)), pixmap(p) {}
  ~Upload() {
    if (pixmap != 0) ui::discardUpload(*display, pixmap);
  }
  Upload(const Upload&) = delete;
  Upload& operator=(const Upload&) = delete;
  std::uint32_t take() { return std::exchange(pixmap, 0); }
};

// A size a worker scaled: its pixels and, on an X display, the display server's copy of them.
struct Scaled {
  Pixels pixels;
  std::shared_ptr<Upload> upload;
};

struct DecodedPicture {
  std::string file;
  int width = 0;
  int height = 0;
  // The scaled pixels: in this process until first drawn onto the display, then the display
  // server's (see onDisplay).
  Cairo::RefPtr<Cairo::Surface> surface;
  // While a worker scales it: the scaled pixels to come.
  std::shared_future<Scaled> pending;
};

// The pictures scaled last, newest first; a few sizes of the few login pictures.
std::vector<DecodedPicture>& decodedPictures() {
  static std::vector<DecodedPicture> pictures;
  return pictures;
}

constexpr std::size_t kKept = 6;

// The scaled pictures go some seconds after the last login picture has gone (the login screen
// left for a page that shows none): each holds a window-sized surface on the display server, and
// one drawn into a picture in this process (the theme fade's) its pixels here too. A login screen
// built anew meanwhile (another theme or language) finds them still there.
constexpr std::int64_t kDecodedKeptMs = 2000;
// The login pictures in existence, main thread only.
std::set<LoginPicture*>& livePictures() {
  static auto* pictures = new std::set<LoginPicture*>();
  return *pictures;
}

// On the main thread, once a worker has scaled a size of `file`: the pictures of the file that
// showed its preview meanwhile draw it.
void redrawWhenScaled(const std::string& file) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        const auto* scaledFile = static_cast<const std::string*>(data);
        for (LoginPicture* picture : livePictures()) {
          if (ui::assetPath(picture->asset()) == *scaledFile) picture->queue_draw();
        }
        return G_SOURCE_REMOVE;
      },
      new std::string(file), [](gpointer data) { delete static_cast<std::string*>(data); });
}

Timer& decodedRelease() {
  static auto* timer = new Timer();
  return *timer;
}

void keep(DecodedPicture picture) {
  auto& pictures = decodedPictures();
  pictures.insert(pictures.begin(), std::move(picture));
  if (pictures.size() > kKept) pictures.resize(kKept);
}

DecodedPicture* keptPicture(const std::string& file, int width, int height) {
  auto& pictures = decodedPictures();
  for (auto it = pictures.begin(); it != pictures.end(); ++it) {
    if (it->file == file && it->width == width && it->height == height) {
      std::rotate(pictures.begin(), it, it + 1);
      return &pictures.front();
    }
  }
  return nullptr;
}

Cairo::RefPtr<Cairo::ImageSurface> wrap(const Pixels& pixels) {
  if (!pixels) return {};
  return Cairo::RefPtr<Cairo::ImageSurface>(
      new Cairo::ImageSurface(cairo_surface_reference(pixels.get()), true));
}

// While held (tests), workers wait before they scale a size.
struct ScalingHold {
  std::mutex lock;
  std::condition_variable released;
  bool held = false;
};

ScalingHold& scalingHold() {
  static auto* hold = new ScalingHold();
  return *hold;
}

void waitWhileScalingHeld() {
  ScalingHold& hold = scalingHold();
  std::unique_lock lock(hold.lock);
  hold.released.wait(lock, [&] { return !hold.held; });
}

// Starts scaling the file for a size on a worker, so that the first draw at it finds it done; on
// an X display the worker sends the pixels to the display server too, so that the frame that
// shows them does not.
void scaleAhead(const std::string& file, int width, int height,
                std::shared_ptr<const ui::UploadDisplay> display) {
  if (keptPicture(file, width, height) != nullptr) return;
  SourcePicture& source = startDecoding(file);
  std::shared_future<Pixels> pixels = source.pixels;
  std::shared_ptr<std::mutex> scaling = source.scaling;
  keep(DecodedPicture{
      file, width, height, {}, onWorker<Scaled>([file, pixels, scaling, width, height, display] {
        Pixels full = pixels.get();
        if (!full) return Scaled{};
        waitWhileScalingHeld();
        Scaled result;
        {
          std::lock_guard lock(*scaling);
          result.pixels = scaled(full, width, height);
        }
        if (display && result.pixels) {
          if (std::uint32_t pixmap = ui::uploadToDisplay(*display, result.pixels.get())) {
            result.upload = std::make_shared<Upload>(display, pixmap);
          }
        }
        redrawWhenScaled(file);
        return result;
      })});
  source.release.start(kSourceKeptMs, [file] { sourcePictures().erase(file); });
}

// A picture drawn onto the display is moved there once: painting it from a surface of the display
// server composites it there, where painting the process's pixels sent them anew with every frame
// and kept a copy of a window-sized picture in each of the two processes.
void onDisplay(DecodedPicture& picture, const Cairo::RefPtr<Cairo::Surface>& target) {
  if (!picture.surface || picture.surface->get_type() != Cairo::SURFACE_TYPE_IMAGE) return;
  auto image = Cairo::RefPtr<Cairo::ImageSurface>::cast_static(picture.surface);
  Cairo::RefPtr<Cairo::Surface> server = copyToDisplayServer(target, image);
  if (!server) return;
  picture.surface = server;
  // Its pixels are let go once the frame is out: handing the pages back costs a moment.
  Glib::signal_idle().connect_once([image] {});
}

// The display server's copy a worker made of scaled pixels, for the window's thread.
Cairo::RefPtr<Cairo::Surface> adopt(const Scaled& done, GdkDisplay* display) {
  if (!done.upload || done.upload->pixmap == 0 || !done.pixels) return {};
  const bool alpha = cairo_image_surface_get_format(done.pixels.get()) == CAIRO_FORMAT_ARGB32;
  cairo_surface_t* surface = ui::uploadedSurface(
      display, done.upload->take(), cairo_image_surface_get_width(done.pixels.get()),
      cairo_image_surface_get_height(done.pixels.get()), alpha);
  if (surface == nullptr) return {};
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(surface, true));
}

// What a frame paints: the picture at the size asked for, or while that is still being scaled for
// a frame of the window, the file's preview.
struct Shown {
  Cairo::RefPtr<Cairo::Surface> surface;
  bool preview = false;
};

Cairo::RefPtr<Cairo::Surface> pictureAt(const std::string& file, int width, int height,
                                        const Cairo::RefPtr<Cairo::Surface>& target,
                                        GdkDisplay* display);

Shown shownAt(const std::string& file, int width, int height,
              const Cairo::RefPtr<Cairo::Surface>& target, GdkDisplay* display) {
  DecodedPicture* kept = keptPicture(file, width, height);
  // A frame of the window does not wait for a worker that is still scaling: it shows the preview
  // (made as soon as the file was decoded) and the picture when the worker is done. A picture of
  // the window (a dialog's backdrop, a test) waits for the picture itself.
  if (kept != nullptr && kept->pending.valid() &&
      kept->pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
      onDisplayServer(target)) {
    auto source = sourcePictures().find(file);
    if (source != sourcePictures().end() && source->second.preview.valid()) {
      if (Pixels preview = source->second.preview.get()) return Shown{wrap(preview), true};
    }
  }
  return Shown{pictureAt(file, width, height, target, display), false};
}

Cairo::RefPtr<Cairo::Surface> pictureAt(const std::string& file, int width, int height,
                                        const Cairo::RefPtr<Cairo::Surface>& target,
                                        GdkDisplay* display) {
  if (DecodedPicture* kept = keptPicture(file, width, height)) {
    if (kept->pending.valid()) {
      Scaled done = kept->pending.get();
      kept->pending = {};
      kept->surface = adopt(done, display);
      // A file the worker could not read (no PNG) is scaled here instead.
      if (!kept->surface && done.pixels) kept->surface = wrap(done.pixels);
    }
    if (kept->surface) {
      onDisplay(*kept, target);
      return kept->surface;
    }
    decodedPictures().erase(decodedPictures().begin());
  }
  std::shared_ptr<std::mutex> scaling;
  Pixels full = sourcePixels(file, scaling);
  if (!full) return {};
  Pixels picture;
  {
    std::lock_guard lock(*scaling);
    picture = scaled(full, width, height);
  }
  keep(DecodedPicture{file, width, height, wrap(picture), {}});
  onDisplay(decodedPictures().front(), target);
  return decodedPictures().front().surface;
}

// The size from a PNG's header, without decoding; false for other files.
bool pngSize(const std::string& file, int& width, int& height) {
  unsigned char header[24];
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return false;
  const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
  std::fclose(f);
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!read || std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
    return false;
  auto big = [&](int at) {
    return static_cast<int>((static_cast<std::uint32_t>(header[at]) << 24) |
                            (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
  };
  width = big(16);
  height = big(20);
  return width > 0 && height > 0;
}

}  // namespace

void LoginPicture::prefetch(const std::string& asset) {
  const std::string file = ui::assetPath(asset);
  if (!file.empty()) startDecoding(file);
}

bool LoginPicture::holdsFullPixels(const std::string& asset) {
  const std::string file = ui::assetPath(asset);
  EarlyDecodes& early = earlyDecodes();
  std::lock_guard lock(early.lock);
  return sourcePictures().count(file) != 0 || early.files.count(file) != 0;
}

void LoginPicture::decodeEarly(const std::string& asset) {
  const std::string file = ui::assetPath(asset);
  if (file.empty()) return;
  EarlyDecodes& early = earlyDecodes();
  std::lock_guard lock(early.lock);
  if (early.files.count(file) == 0) {
    early.files[file] = decodeOnWorkers(file);
  }
}

void LoginPicture::holdScaling(bool held) {
  ScalingHold& hold = scalingHold();
  {
    std::lock_guard lock(hold.lock);
    hold.held = held;
  }
  hold.released.notify_all();
}

void LoginPicture::dropEarlyDecodes() {
  EarlyDecodes& early = earlyDecodes();
  std::map<std::string, Decoding> dropped;
  {
    std::lock_guard lock(early.lock);
    dropped.swap(early.files);
  }
}

bool LoginPicture::holdsScaledPixels(const std::string& asset) {
  const std::string file = ui::assetPath(asset);
  const auto& pictures = decodedPictures();
  return std::any_of(pictures.begin(), pictures.end(),
                     [&](const DecodedPicture& p) { return p.file == file; });
}

LoginPicture::LoginPicture(ui::BoxFit fit, ui::Alignment alignment)
    : fit_(fit), alignment_(alignment) {
  // Drawn into its parent's window; it takes no input of its own.
  set_has_window(false);
  livePictures().insert(this);
  decodedRelease().cancel();
}

LoginPicture::~LoginPicture() {
  livePictures().erase(this);
  if (!livePictures().empty()) return;
  decodedRelease().start(kDecodedKeptMs, [] {
    if (livePictures().empty()) decodedPictures().clear();
  });
}

bool LoginPicture::setAsset(const std::string& asset) {
  if (asset == asset_ && loaded()) return true;
  asset_ = asset;
  file_ = ui::assetPath(asset);
  width_ = height_ = 0;
  // Only the picture's size now; its pixels on a worker, for the first draw.
  if (!file_.empty() && pngSize(file_, width_, height_)) {
    startDecoding(file_);
  } else if (!file_.empty()) {
    width_ = height_ = 0;
    gdk_pixbuf_get_file_info(file_.c_str(), &width_, &height_);
  }
  queue_draw();
  return loaded();
}

LoginPicture::Placement LoginPicture::placement(double w, double h) const {
  const double pw = width_, ph = height_;
  Placement p;
  switch (fit_) {
    case ui::BoxFit::contain:
      p.sx = p.sy = std::min(w / pw, h / ph);
      break;
    case ui::BoxFit::cover:
      p.sx = p.sy = std::max(w / pw, h / ph);
      break;
    case ui::BoxFit::fitWidth:
      p.sx = p.sy = w / pw;
      break;
    case ui::BoxFit::fitHeight:
      p.sx = p.sy = h / ph;
      break;
    case ui::BoxFit::fill:
      p.sx = w / pw;
      p.sy = h / ph;
      break;
    case ui::BoxFit::none:
      break;
    case ui::BoxFit::scaleDown:
      p.sx = p.sy = std::min(1.0, std::min(w / pw, h / ph));
      break;
  }
  p.scale = std::max(1, get_scale_factor());
  p.width = std::max(1, static_cast<int>(std::lround(pw * p.sx * p.scale)));
  p.height = std::max(1, static_cast<int>(std::lround(ph * p.sy * p.scale)));
  return p;
}

void LoginPicture::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  // Before the first draw the rest of the frame's layout runs meanwhile.
  if (drawn_ || !loaded() || allocation.get_width() <= 0 || allocation.get_height() <= 0) return;
  Placement p = placement(allocation.get_width(), allocation.get_height());
  scaleAhead(file_, p.width, p.height, ui::uploadDisplayOf(get_display()->gobj()));
}

bool LoginPicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  if (!loaded() || w <= 0 || h <= 0) return false;
  drawn_ = true;
  Placement p = placement(w, h);
  Shown shown = shownAt(file_, p.width, p.height, cr->get_target(), get_display()->gobj());
  if (!shown.surface) return false;
  cr->save();
  cr->rectangle(0, 0, w, h);
  cr->clip();
  cr->translate(std::round((w - width_ * p.sx) * alignment_.x),
                std::round((h - height_ * p.sy) * alignment_.y));
  cr->scale(1.0 / p.scale, 1.0 / p.scale);
  if (shown.preview) {
    auto preview = Cairo::RefPtr<Cairo::ImageSurface>::cast_static(shown.surface);
    cr->scale(static_cast<double>(p.width) / preview->get_width(),
              static_cast<double>(p.height) / preview->get_height());
  }
  cr->set_source(shown.surface, 0, 0);
  if (shown.preview) {
    cairo_pattern_set_extend(cairo_get_source(cr->cobj()), CAIRO_EXTEND_PAD);
  }
  cr->paint();
  cr->restore();
  return true;
}

LoginLogo::LoginLogo(LoginLogoParams params) : params_(params) {
  set_name("LoginLogo");
}

LoginLogoChoice LoginLogo::choose(const BrandingAssets& branding, Tenant tenant, bool dark,
                                  bool vectorOnly, bool lightBacking) {
  LoginLogoChoice c;
  if (!vectorOnly) c.raster = dark ? branding.loginLogoDarkOrDefault() : branding.loginLogo;
  c.recolour = dark && tenant == Tenant::vik && !c.raster;
  c.backing = dark && lightBacking && !branding.logoDark && !branding.loginLogoDark && !c.recolour;
  if (!c.raster) c.vector = dark && branding.logoDark ? branding.logoDark : branding.logo;
  return c;
}

void LoginLogo::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

void LoginLogo::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

void LoginLogo::build(Tenant tenant, const Theme& theme) {
  choice_ = choose(TenantConfig::of(tenant).branding, tenant, theme.isDark(), params_.vectorOnly,
                   params_.lightBacking);

  for (Gtk::Widget* child : get_children()) {
    remove(*child);
    delete child;
  }
  Gtk::Widget* picture = nullptr;
  if (choice_.raster) {
    auto* raster = Gtk::make_managed<LoginPicture>(params_.fit, params_.alignment);
    raster->setAsset(*choice_.raster);
    picture = raster;
  } else {
    auto* vector = Gtk::make_managed<ui::SvgImage>();
    vector->setFit(params_.fit);
    vector->setAlignment(params_.alignment);
    if (choice_.vector) {
      vector->setSource(ui::assetPath(*choice_.vector),
                        choice_.recolour ? VikDarkLogoColorMapper::stylesheet() : "");
    }
    picture = vector;
  }
  picture->set_name("login_logo");
  picture->set_margin_start(params_.padX);
  picture->set_margin_end(params_.padX);
  picture->set_margin_top(params_.padY);
  picture->set_margin_bottom(params_.padY);
  if (choice_.backing) {
    auto* white = Gtk::make_managed<Gtk::EventBox>();
    white->set_name("login_logo_light_backing");
    setWidgetCss(*white, "background-color: #ffffff;");
    white->add(*picture);
    pack_start(*white, true, true);
  } else {
    pack_start(*picture, true, true);
  }
  show_all_children();
}

}  // namespace mensalo
