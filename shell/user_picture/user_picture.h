// A picture of the user's own for the background: any image file that
// GdkPixbuf reads (PNG, JPEG, GIF, TIFF, ...), made into the 512 x 384
// pixels of a built-in picture. Built where GdkPixbuf is; the run takes the
// result through userPicture (render/pictures.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/grid.h"

// What an image may declare before anything of it is decoded. Most decoders
// hold the whole image, 4 bytes a pixel, before it is scaled: 2^27 pixels
// (512 MiB) is above the photos of common cameras (up to about 100
// megapixels). An image more than 64 times as
// long as it is wide would be stretched to cover the screen into a picture
// of up to 24576 x 384 or 512 x 32768 pixels, to show a sliver of it.
constexpr int64_t kMostUserPicturePixels = int64_t{1} << 27;
constexpr int64_t kMostUserPictureStretch = 64;
// Files are read in chunks; one larger than this is no picture worth the wait.
constexpr int64_t kMostUserPictureFileBytes = int64_t{1} << 30;

// The image at path made to cover 512 x 384 with its centre kept: turned
// upright as its camera marked it, scaled by max(512 / width, 384 / height)
// with GdkPixbuf's bilinear filter (an average over each pixel's area where
// it shrinks), then cropped to the centre in whole pixels. Pixels are
// 0x00RRGGBB; a transparent image is laid over black. The same file gives
// the same pixels with the same GdkPixbuf.
// False when the file cannot be used (unreadable, not an image, cut short,
// too large): picture is then empty and reason one line naming the file and
// what is wrong, for the caller to print after its own name; the run goes on
// with the built-in pictures.
bool loadUserPicture(const char* path, std::vector<Pixel>& picture, std::string& reason);
