// A picture of the user's own for the background: an image file of a kind
// that photos and pictures come in (PNG, JPEG, GIF, BMP, and WebP and TIFF
// where GdkPixbuf has their loaders), made into the 512 x 384 pixels of a
// built-in picture. The file is decoded in a short-lived child process with
// limits, so that a decoder's crash, hang or bomb costs the saver one line
// and the built-in picture. Built where GdkPixbuf is; the run takes the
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
// A progressive JPEG keeps every coefficient of the image, 2 bytes a sample,
// whatever size it is decoded at: no more than a whole decode may hold.
constexpr int64_t kMostProgressiveJpegBytes = kMostUserPicturePixels * 4;
// Files are read in chunks; one larger than this is no picture worth the wait.
constexpr int64_t kMostUserPictureFileBytes = int64_t{1} << 30;

// The child's limits: the time it may take, by the clock and in processor
// time, and the address space it may map beyond what it had when it started
// (the saver's own libraries).
constexpr int kUserPictureSeconds = 3;
constexpr int64_t kUserPictureAddressSpace = int64_t{1} << 30;

// The image at path made to cover 512 x 384 with its centre kept: turned
// upright as its camera marked it, scaled by max(512 / width, 384 / height)
// with GdkPixbuf's bilinear filter (an average over each pixel's area where
// it shrinks), then cropped to the centre in whole pixels. Pixels are
// 0x00RRGGBB; a transparent image is laid over black. The same file gives
// the same pixels with the same GdkPixbuf.
// The file is opened here, without blocking and only when it is a regular
// file, and decoded in a child process that has only it and a pipe back,
// within the limits above. cancel is a descriptor that turns readable when
// the caller must stop waiting (a signal to end), or -1. Call it while the
// process has one thread.
// False when the file cannot be used (unreadable, not an image of those
// kinds, cut short, too large, too slow, a decoder that failed): picture is
// then empty and reason one line naming the file and what is wrong, for the
// caller to print after its own name; reason is empty when cancel ended the
// wait. The run goes on with the built-in pictures.
bool loadUserPicture(const char* path, std::vector<Pixel>& picture, std::string& reason, int cancel = -1);

// The media types of the kinds above, each once, for a file chooser's
// filter; whatever a file's name or type, its first bytes decide.
std::vector<std::string> userPictureMediaTypes();

// The decoding itself, done in the child: the regular file open at
// descriptor, read from its start, into the picture described above.
// lockDown is called once the decoder for the file's kind is loaded and
// before any of its bytes reach it. An empty string when the picture is
// made, else why not.
std::string decodeUserPicture(int descriptor, std::vector<Pixel>& picture, void (*lockDown)());
