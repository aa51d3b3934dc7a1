// What a picture of the user's may be before it is decoded, and the words
// that refuse one: the rules of every port that decodes pictures (GdkPixbuf
// on Linux, the browser on the page), so that the same files are refused
// with the same line everywhere. Only what needs no platform call lives
// here; how a port learns a file's size and an image's declared size is
// its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What an image may declare before anything of it is decoded. Most decoders
// hold the whole image, 4 bytes a pixel, before it is scaled: 2^27 pixels
// (512 MiB) is above the photos of common cameras (up to about 100
// megapixels). An image more than 64 times as long as it is wide would be
// stretched to cover the screen into a picture of up to 24576 x 384 or
// 512 x 32768 pixels, to show a sliver of it.
constexpr int64_t kMostUserPicturePixels = int64_t{1} << 27;
constexpr int64_t kMostUserPictureStretch = 64;
// A file larger than this is no picture worth the wait.
constexpr int64_t kMostUserPictureFileBytes = int64_t{1} << 30;

// Why a file of this many bytes is not read as a picture (empty, or too
// large); an empty string when it may be.
std::string userPictureFileRefusal(int64_t bytes);

// Why an image that declares width x height pixels is not decoded (a side
// below 1, too many pixels, too thin to cover the screen); an empty string
// when it may be. Any values, however large.
std::string userPictureSizeRefusal(int64_t width, int64_t height);

// The one line that says a picture cannot be used: the file's name (as the
// user gave it) and the reason, control characters escaped.
std::string userPictureRefusal(std::string_view file, std::string_view reason);
