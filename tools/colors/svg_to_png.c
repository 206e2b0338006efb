/* Renders one SVG file to PNG or JPEG at a given width, with the shipped fonts. */
#include <fontconfig/fontconfig.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <librsvg/rsvg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Loads the SVG, draws it to an image surface and saves that by the output's ending. Returns 2 for
   a wrong argument count and 1 when loading or saving fails. */
int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s fonts-dir in.svg out.(png|jpg) width\n", argv[0]);
    return 2;
  }
  /* Adds the fonts for this process only, and before rendering, so that the SVG's text can find
     them. */
  FcConfigAppFontAddDir(FcConfigGetCurrent(), (const FcChar8*)argv[1]);
  GError* error = NULL;
  RsvgHandle* handle = rsvg_handle_new_from_file(argv[2], &error);
  if (!handle) {
    fprintf(stderr, "%s\n", error->message);
    return 1;
  }
  double w = 0, h = 0;
  rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h);
  int width = atoi(argv[4]);
  /* Keeps the aspect ratio and rounds to the nearest pixel: 300 x 100 at width 200 gives 66.67, so
     67. */
  int height = (int)(h * width / w + 0.5);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport = {0, 0, width, height};
  rsvg_handle_render_document(handle, cr, &viewport, NULL);
  cairo_destroy(cr);
  const char* out = argv[3];
  size_t n = strlen(out);
  int rc = 0;
  /* Only a lower-case .jpg after at least one character selects JPEG; any other name gets PNG
     data. */
  if (n > 4 && strcmp(out + n - 4, ".jpg") == 0) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
    rc = gdk_pixbuf_save(pixbuf, out, "jpeg", &error, "quality", "85", NULL) ? 0 : 1;
    g_object_unref(pixbuf);
  } else {
    rc = cairo_surface_write_to_png(surface, out) == CAIRO_STATUS_SUCCESS ? 0 : 1;
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return rc;
}
