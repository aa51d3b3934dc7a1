// A picture of the user's own for the background: an image file of a kind
// that photos and pictures come in (PNG, JPEG, GIF, BMP, and WebP and TIFF
// where GdkPixbuf has their loaders), made into the 512 x 384 pixels of a
// built-in picture. The file is decoded in a short-lived child process with
// limits, so that a decoder's crash, hang or bomb costs the saver one line
// and the built-in picture. Built where GdkPixbuf is; the run takes the
// result through userPicture (render/pictures.h). What the program and
// kelvo-frames call is declared with the ports' shared files
// (ports/files/user_picture.h); the rest is this loader's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ports/files/user_picture.h"
#include "screen/picture_limits.h"
#include "sim/grid.h"

// The file's size and the image's declared size are held against the limits
// of screen/picture_limits.h, which the web page keeps too. A progressive
// JPEG keeps every coefficient of the image, 2 bytes a sample, whatever size
// it is decoded at: no more than a whole decode may hold.
constexpr int64_t kMostProgressiveJpegBytes = kMostUserPicturePixels * 4;

// The child's limits: the time it may take, by the clock and in processor
// time, and the address space it may map beyond what it had when it started
// (the saver's own libraries).
constexpr int kUserPictureSeconds = 3;
constexpr int64_t kUserPictureAddressSpace = int64_t{1} << 30;

// The decoding itself, done in the child: the regular file open at
// descriptor, read from its start, into the picture described above.
// lockDown is called once the decoder for the file's kind is loaded and
// before any of its bytes reach it. An empty string when the picture is
// made, else why not.
std::string decodeUserPicture(int descriptor, std::vector<Pixel>& picture, void (*lockDown)());
