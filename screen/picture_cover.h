// How a picture of the user's, of any size, covers the 512 x 384 frame: the
// one rule of the ports that decode pictures (GdkPixbuf on Linux, the
// browser on the page), so that both crop the same pixels.
#pragma once

#include <cstdint>

struct PictureCover {
  double scale;      // max(512 / width, 384 / height): one side fits exactly
  double left, top;  // where the frame starts in the scaled image
};

// The cover of an image of width x height pixels (both at least 1): scaled
// by the scale above, cropped to the middle of the scaled image in whole
// pixels (rounded down), so that at scale 1 pixels are copied as they are.
PictureCover pictureCover(int64_t width, int64_t height);

// The same crop as a rectangle of the image before scaling, the part of it
// that the frame shows: for drawing calls that take a source rectangle.
struct PictureSource {
  double x, y, width, height;
};

PictureSource pictureSource(const PictureCover& cover);
