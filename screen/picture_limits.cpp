#include "screen/picture_limits.h"

#include "text/one_line.h"

std::string userPictureFileRefusal(int64_t bytes) {
  if (bytes <= 0) return "the file is empty";
  if (bytes > kMostUserPictureFileBytes)
    return "the file has more than " + std::to_string(kMostUserPictureFileBytes) + " bytes";
  return {};
}

std::string userPictureSizeRefusal(int64_t width, int64_t height) {
  std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0) return "the image declares " + size;
  // Divided rather than multiplied, so that no size overflows.
  if (width > kMostUserPicturePixels / height)
    return "the image has " + size + ", more than " + std::to_string(kMostUserPicturePixels) + " in all";
  // Both sides are at most kMostUserPicturePixels here.
  if (width > height * kMostUserPictureStretch || height > width * kMostUserPictureStretch)
    return "the image has " + size + ", too thin to cover the screen (more than " +
           std::to_string(kMostUserPictureStretch) + " to 1)";
  return {};
}

std::string userPictureRefusal(std::string_view file, std::string_view reason) {
  return oneLine("cannot use image '" + std::string(file) + "': " + std::string(reason));
}
