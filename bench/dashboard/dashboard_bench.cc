// One redraw of the trend chart (grid, axis labels, three lines of 366 points with their dots)
// against a bare Cairo polyline of the same points on the same surface; prints both and their
// ratio.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "mensalo/ui/fonts.h"
#include "src/widgets/trend_chart.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

// Times two drawings of the same data on one Cairo image surface: the chart's own paint and three
// plain polylines. Both benchmarks share one fixture, created on first use, and the polyline run
// takes its points, value range and left margin from the chart, so that both cover the same area.
// The reporter notes the time per iteration of each run, and main divides the two once the
// benchmarks have ended. GTK has to be initialised before the first benchmark runs, because the
// fixture creates a widget.
constexpr int kPoints = 366;
constexpr int kWidth = 1200;
constexpr int kHeight = 240;

TrendChartInput yearOfFigures() {
  TrendChartInput in;
  in.title = "Euro";
  in.currency = true;
  const ColorScheme& s = WidgetTheme::current().colorScheme;
  const Color colors[] = {s.primary, s.secondary, s.tertiary};
  const char* names[] = {"Umsatz", "Rohertrag", "Wareneinsatz"};
  // 2028 is a leap year, so 366 days run from 1 January to 31 December.
  for (int i = 0; i < kPoints; ++i)
    in.dates.push_back(
        date::year_month_day(date::sys_days(date::year{2028} / 1 / 1) + date::days(i)));
  for (int k = 0; k < 3; ++k) {
    ChartSeries series{names[k], colors[k], {}, {}};
    // The base is 1000, 2000 or 3000 and the swing 400 either way, so the lines stay in separate
    // bands: 600 to 1400, 1600 to 2400 and 2600 to 3400.
    for (int i = 0; i < kPoints; ++i)
      series.values.push_back(1000 * (k + 1) + 400 * std::sin(i * 0.21 + k));
    in.series.push_back(std::move(series));
  }
  return in;
}

struct Fixture {
  Fixture() {
    chart = std::make_unique<TrendChart>();
    chart->setInput(yearOfFigures());
    // No window lays the chart out here, so its drawing area is given the surface's size by hand.
    Gtk::Allocation a(0, 0, kWidth, kHeight);
    chart->drawingArea().size_allocate(a);
    surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kWidth, kHeight);
    cr = Cairo::Context::create(surface);
  }
  void clear() {
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
  }
  std::unique_ptr<TrendChart> chart;
  Cairo::RefPtr<Cairo::ImageSurface> surface;
  Cairo::RefPtr<Cairo::Context> cr;
};

// The function-local static delays construction until a benchmark asks for it, which is after main
// has set up GTK and the fonts.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_TrendChartRedraw(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.clear();
    f.chart->paint(f.cr, kWidth, kHeight);
    f.surface->flush();
  }
}

// The same points as three polylines 3 px wide, where the chart puts them, and nothing else.
void BM_BarePolyline(benchmark::State& state) {
  Fixture& f = fixture();
  const TrendChartInput& in = f.chart->input();
  const ValueAxis& axis = f.chart->valueAxis();
  const double left = f.chart->reservedAxisWidth();
  const double right = kWidth - TrendChart::kEndInset;
  const double top = TrendChart::kTopInset, bottom = kHeight - 30;
  for (auto _ : state) {
    f.clear();
    f.cr->set_line_width(TrendChart::kLineWidth);
    for (const ChartSeries& s : in.series) {
      setSourceColor(f.cr, s.color);
      for (int i = 0; i < kPoints; ++i) {
        // Dividing by kPoints - 1 puts point 0 exactly on left and point 365 exactly on right.
        const double x = left + (right - left) * i / (kPoints - 1);
        // Cairo's y grows downwards, so axis.min lands on bottom and axis.max on top. The
        // dereference needs a value at each point, which yearOfFigures provides.
        const double y = bottom - (*s.values[static_cast<std::size_t>(i)] - axis.min) /
                                      (axis.max - axis.min) * (bottom - top);
        if (i == 0) {
          f.cr->move_to(x, y);
        } else {
          f.cr->line_to(x, y);
        }
      }
      // Stroking also clears the path, so the next series starts afresh.
      f.cr->stroke();
    }
    f.surface->flush();
  }
}

BENCHMARK(BM_BarePolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrendChartRedraw)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      perIteration[run.benchmark_name()] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace mensalo

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bench_dashboard draws with GTK: run it under a display (xvfb-run -a)\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  mensalo::ui::registerAppFonts();
  benchmark::Initialize(&argc, argv);
  mensalo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.perIteration["BM_BarePolyline"];
  const double chart = reporter.perIteration["BM_TrendChartRedraw"];
  // A benchmark left out by a command-line filter reads as 0 from the map; the ratio is then not
  // printed.
  if (bare > 0 && chart > 0) {
    std::printf(
        "3 series x %d points on %dx%d: bare polyline %.1f us, chart redraw %.1f us, "
        "ratio %.2f (target <= 3)\n",
        mensalo::kPoints, mensalo::kWidth, mensalo::kHeight, bare * 1e6, chart * 1e6, chart / bare);
  }
  benchmark::Shutdown();
  return 0;
}
