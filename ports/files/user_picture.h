// A picture of the user's own for the background, from an image file: what
// a port may supply for the saver run and kelvo-frames. The Linux port
// does, on GdkPixbuf in a child process with limits
// (ports/linux/user_picture/); where no port does, the programs are built
// without it.
#pragma once

#include <string>
#include <vector>

#include "sim/grid.h"

// The image at path made to cover 512 x 384 with its centre kept: turned
// upright as its camera marked it, scaled by max(512 / width, 384 / height)
// with GdkPixbuf's bilinear filter (an average over each pixel's area where
// it shrinks), then cropped to the centre in whole pixels. Pixels are
// 0x00RRGGBB; a transparent image is laid over black. The same file gives
// the same pixels with the same GdkPixbuf.
// The file is opened here, without blocking and only when it is a regular
// file, and decoded in a child process that has only it and a pipe back,
// within the loader's limits. cancel is a descriptor that turns readable when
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
