#pragma once

#include <string>
#include <vector>

struct _PangoFontMap;

namespace mensalo::ui {

// One font a first screen lays text out in, and how it is laid out: by a widget (the screen's
// font options and resolution), or as icons are, straight onto a window's surface, unhinted
// (layOutIconUnhinted).
struct WarmFont {
  enum class Target { widget, unhintedSurface };
  std::string family;  // as the toolkit joins a CSS family list: "A,B"
  int weight = 400;
  double pixelSize = 0;
  Target target = Target::widget;
  std::string sample;  // the text laid out: its glyphs' metrics are loaded ahead too
};

// Finding and loading a font is most of the cost of the first text in it: fontconfig's
// substitution and sort, the face, the font's metrics (laid out from a sample of their own). A
// start lays out text in a handful of fonts, all on the main thread before the first frame; this
// does that work on a worker into a font map of its own while the main thread builds the screen.
// Main thread, after registerAppFonts; once per process (later calls do nothing). Without a
// display it does nothing.
void startTextWarmup(std::vector<WarmFont> fonts);

// Makes the worker's font map this thread's default, waiting for the worker if it is not done,
// so that text laid out from now on finds its fonts loaded. Contexts made before keep the font
// map they were made with. Main thread; does nothing when no warm-up runs or it was adopted.
// The worker touches nothing the main thread uses until then: the handover is the only point
// where the font map changes threads.
void adoptWarmedText();

// The font map the last warm-up filled, for tests; null before one finished.
_PangoFontMap* warmedFontMap();

}  // namespace mensalo::ui
