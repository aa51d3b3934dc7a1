#include "shell/user_picture/user_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr size_t kChunkBytes = 64 * 1024;

// The last chunk of every whole PNG file: length 0, "IEND", its CRC.
constexpr guchar kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr size_t kTailBytes = sizeof kPngEnd;

int divideRoundingUp(int numerator, int denominator) { return (numerator + denominator - 1) / denominator; }

// Why the file at path cannot be read as an image; empty when it can be tried.
std::string refusalOfFile(const char* path) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return error.message();
  if (std::filesystem::is_directory(status)) return "it is a directory";
  if (!std::filesystem::is_regular_file(status)) return "it is not a regular file";
  uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) return error.message();
  if (bytes == 0) return "the file is empty";
  if (bytes > static_cast<uintmax_t>(kMostUserPictureFileBytes))
    return "the file has more than " + std::to_string(kMostUserPictureFileBytes) + " bytes";
  return {};
}

// Why an image of this declared size is not decoded; empty when it may be.
std::string refusalOfSize(int64_t width, int64_t height) {
  std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0) return "the image declares " + size;
  if (width * height > kMostUserPicturePixels)
    return "the image has " + size + ", more than " + std::to_string(kMostUserPicturePixels) + " in all";
  if (width > height * kMostUserPictureStretch || height > width * kMostUserPictureStretch)
    return "the image has " + size + ", too thin to cover the screen (more than " +
           std::to_string(kMostUserPictureStretch) + " to 1)";
  return {};
}

// Follows a JPEG file's markers as its bytes pass: the file holds the whole
// image once the end-of-image marker has come after the scans. Data after
// it, which some cameras add, does not matter.
struct JpegMarkers {
  enum class Expect {
    start,
    markerStart,
    markerCode,
    lengthHigh,
    lengthLow,
    segment,
    scanData,
    scanMarker,
    ended,
    other
  };
  Expect expect = Expect::start;
  guchar code = 0;
  uint32_t segmentLeft = 0;
};

void followJpeg(JpegMarkers& jpeg, const guchar* bytes, size_t count) {
  using Expect = JpegMarkers::Expect;
  constexpr guchar kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA;
  auto afterSegment = [&] { jpeg.expect = jpeg.code == kStartOfScan ? Expect::scanData : Expect::markerStart; };
  for (size_t i = 0; i < count && jpeg.expect != Expect::ended && jpeg.expect != Expect::other; ++i) {
    guchar byte = bytes[i];
    bool restart = byte >= 0xD0 && byte <= 0xD7;
    switch (jpeg.expect) {
      case Expect::start: jpeg.expect = byte == 0xFF ? Expect::markerCode : Expect::other; break;
      case Expect::markerStart:
        if (byte == 0xFF) jpeg.expect = Expect::markerCode;
        break;
      case Expect::scanMarker:
      case Expect::markerCode:
        if (byte == 0xFF) break;  // fill
        if (jpeg.expect == Expect::scanMarker && (byte == 0x00 || restart)) {
          jpeg.expect = Expect::scanData;  // a 0xFF of the data, or a restart within the scan
        } else if (byte == kEndOfImage) {
          jpeg.expect = Expect::ended;
        } else if (byte == kStartOfImage || byte == 0x01 || restart) {
          jpeg.expect = Expect::markerStart;  // markers without a length
        } else {
          jpeg.code = byte;
          jpeg.expect = Expect::lengthHigh;
        }
        break;
      case Expect::lengthHigh:
        jpeg.segmentLeft = uint32_t{byte} << 8;
        jpeg.expect = Expect::lengthLow;
        break;
      case Expect::lengthLow: {
        uint32_t length = jpeg.segmentLeft | byte;  // counts its own two bytes
        jpeg.segmentLeft = length > 2 ? length - 2 : 0;
        if (jpeg.segmentLeft > 0) {
          jpeg.expect = Expect::segment;
        } else {
          afterSegment();
        }
        break;
      }
      case Expect::segment: {
        size_t skipped = std::min<size_t>(jpeg.segmentLeft, count - i);
        jpeg.segmentLeft -= static_cast<uint32_t>(skipped);
        i += skipped - 1;
        if (jpeg.segmentLeft == 0) afterSegment();
        break;
      }
      case Expect::scanData: {
        const void* marker = std::memchr(bytes + i, 0xFF, count - i);
        if (marker == nullptr) return;
        i = static_cast<size_t>(static_cast<const guchar*>(marker) - bytes);
        jpeg.expect = Expect::scanMarker;
        break;
      }
      case Expect::ended:
      case Expect::other: break;
    }
  }
}

// What the loader's signals and the file's bytes tell while the file is fed
// to the loader.
struct Decoding {
  std::string refusal;  // of the declared size
  std::string format;   // GdkPixbuf's name for it: "png", "jpeg", ...
  bool prepared = false;
  std::vector<bool> rowWritten;
  size_t rowsUnwritten = 0;
  guchar tail[kTailBytes] = {};
  size_t tailLength = 0;
  JpegMarkers jpeg;
};

std::string formatOf(GdkPixbufLoader* loader) {
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  if (format == nullptr) return {};
  gchar* name = gdk_pixbuf_format_get_name(format);
  std::string result = name;
  g_free(name);
  return result;
}

// The decoder names the image's size before it allocates anything: an
// absurd one is refused there. JPEG decoders can shrink by 2, 4 or 8 as they
// decode (rounding the sides up); the most that keeps both sides at least
// 512 still covers the screen whichever way up the photo stands. Asked for
// exactly the size the decoder makes, the loader does not scale afterwards,
// so it passes on the decoder's progress; other decoders make the whole image.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  Decoding& decoding = *static_cast<Decoding*>(data);
  decoding.format = formatOf(loader);
  decoding.refusal = refusalOfSize(width, height);
  if (!decoding.refusal.empty()) {
    // Asked for no pixels, the decoders stop with an error instead of allocating.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  if (decoding.format != "jpeg") return;
  int shrink = 1;
  while (shrink < 8 && divideRoundingUp(width, 2 * shrink) >= kWidth && divideRoundingUp(height, 2 * shrink) >= kWidth)
    shrink *= 2;
  if (shrink > 1) gdk_pixbuf_loader_set_size(loader, divideRoundingUp(width, shrink), divideRoundingUp(height, shrink));
}

void onAreaPrepared(GdkPixbufLoader* loader, gpointer data) {
  Decoding& decoding = *static_cast<Decoding*>(data);
  const GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  size_t height = pixbuf == nullptr ? 0 : static_cast<size_t>(gdk_pixbuf_get_height(pixbuf));
  decoding.prepared = pixbuf != nullptr;
  decoding.rowWritten.assign(height, false);
  decoding.rowsUnwritten = height;
}

void onAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
  Decoding& decoding = *static_cast<Decoding*>(data);
  int64_t end = std::min<int64_t>(int64_t{y} + height, static_cast<int64_t>(decoding.rowWritten.size()));
  for (int64_t row = std::max(y, 0); row < end; ++row) {
    if (decoding.rowWritten[row]) continue;
    decoding.rowWritten[row] = true;
    decoding.rowsUnwritten -= 1;
  }
}

void keepTail(Decoding& decoding, const guchar* bytes, size_t count) {
  size_t fresh = std::min(count, kTailBytes);
  size_t kept = std::min(decoding.tailLength, kTailBytes - fresh);
  std::memmove(decoding.tail, decoding.tail + decoding.tailLength - kept, kept);
  std::memcpy(decoding.tail + kept, bytes + count - fresh, fresh);
  decoding.tailLength = kept + fresh;
}

// GdkPixbuf's decoders take a file cut short for a whole one, and leave the
// missing rows unwritten (PNG, BMP, ...) or grey (JPEG). So every row must
// have been written, a PNG file must end with its end chunk (the decoder
// reports an interlaced image's rows before their last pass), and a JPEG
// file must reach its end marker.
bool decodedWhole(const Decoding& decoding) {
  bool whole = decoding.prepared && decoding.rowsUnwritten == 0;
  if (decoding.format == "png")
    whole = whole && decoding.tailLength == kTailBytes && std::memcmp(decoding.tail, kPngEnd, kTailBytes) == 0;
  if (decoding.format == "jpeg") whole = whole && decoding.jpeg.expect == JpegMarkers::Expect::ended;
  return whole;
}

// Feeds the file to the loader in chunks and closes it; an empty string when
// the loader holds the whole image.
std::string decode(std::FILE* file, GdkPixbufLoader* loader, Decoding& decoding) {
  std::vector<guchar> chunk(kChunkBytes);
  std::string readFailure;
  GError* error = nullptr;
  for (;;) {
    size_t count = std::fread(chunk.data(), 1, chunk.size(), file);
    if (count == 0) {
      if (std::ferror(file)) readFailure = std::strerror(errno);
      break;
    }
    keepTail(decoding, chunk.data(), count);
    followJpeg(decoding.jpeg, chunk.data(), count);
    if (!gdk_pixbuf_loader_write(loader, chunk.data(), count, &error) || !decoding.refusal.empty()) break;
  }
  // Closing decodes what is left and reports what is wrong with it; a failed
  // write has closed the loader already.
  gdk_pixbuf_loader_close(loader, error == nullptr ? &error : nullptr);
  std::string failure = !decoding.refusal.empty() ? decoding.refusal
                        : !readFailure.empty()    ? readFailure
                        : error != nullptr        ? error->message
                        : !decodedWhole(decoding) ? "the file ends before the image does"
                                                  : "";
  if (error != nullptr) g_error_free(error);
  return failure;
}

struct CoverCrop {
  double scale;
  double left, top;  // of the frame in the scaled image
};

// The scale that makes width x height cover the frame, one side exactly,
// and the crop of the frame from the middle of the scaled image, in whole
// pixels (rounded down), so that at scale 1 pixels are copied as they are.
CoverCrop coverCrop(int64_t width, int64_t height) {
  if (width * kHeight >= height * kWidth)
    return {double{kHeight} / height, static_cast<double>((width * kHeight - height * kWidth) / (2 * height)), 0};
  return {double{kWidth} / width, 0, static_cast<double>((height * kWidth - width * kHeight) / (2 * width))};
}

// The image upright, scaled by max(512 / width, 384 / height) about its
// centre into 512 x 384 pixels, laid over black. GdkPixbuf's pixels are
// always 8-bit red, green, blue and perhaps alpha.
std::string coverFrame(GdkPixbuf* decoded, std::vector<Pixel>& picture) {
  GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(decoded);
  bool alpha = upright != nullptr && gdk_pixbuf_get_has_alpha(upright);
  GdkPixbuf* frame = upright == nullptr ? nullptr : gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, kWidth, kHeight);
  if (frame != nullptr) {
    CoverCrop crop = coverCrop(gdk_pixbuf_get_width(upright), gdk_pixbuf_get_height(upright));
    gdk_pixbuf_scale(upright, frame, 0, 0, kWidth, kHeight, -crop.left, -crop.top, crop.scale, crop.scale,
                     GDK_INTERP_BILINEAR);
    const guchar* pixels = gdk_pixbuf_read_pixels(frame);
    size_t rowstride = static_cast<size_t>(gdk_pixbuf_get_rowstride(frame));
    int channels = gdk_pixbuf_get_n_channels(frame);
    picture.resize(kCellCount);
    for (int y = 0; y < kHeight; ++y) {
      const guchar* source = pixels + y * rowstride;
      for (int x = 0; x < kWidth; ++x, source += channels) {
        uint32_t red = source[0], green = source[1], blue = source[2];
        if (alpha) {
          uint32_t opacity = source[3];
          red = (red * opacity + 127) / 255;
          green = (green * opacity + 127) / 255;
          blue = (blue * opacity + 127) / 255;
        }
        picture[y * kWidth + x] = (red << 16) | (green << 8) | blue;
      }
    }
    g_object_unref(frame);
  }
  if (upright != nullptr) g_object_unref(upright);
  return frame == nullptr ? "out of memory" : "";
}

// One line, whatever the file name or the decoder's message holds.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

}  // namespace

bool loadUserPicture(const char* path, std::vector<Pixel>& picture, std::string& reason) {
  picture.clear();
  reason.clear();
  std::string failure = refusalOfFile(path);
  std::FILE* file = nullptr;
  if (failure.empty()) {
    file = std::fopen(path, "rb");
    if (file == nullptr) failure = std::strerror(errno);
  }
  if (file != nullptr) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    Decoding decoding;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &decoding);
    g_signal_connect(loader, "area-prepared", G_CALLBACK(onAreaPrepared), &decoding);
    g_signal_connect(loader, "area-updated", G_CALLBACK(onAreaUpdated), &decoding);
    failure = decode(file, loader, decoding);
    std::fclose(file);
    if (failure.empty()) failure = coverFrame(gdk_pixbuf_loader_get_pixbuf(loader), picture);
    g_object_unref(loader);
  }
  if (failure.empty()) return true;
  picture.clear();
  reason = oneLine("cannot use image '" + std::string(path) + "': " + failure);
  return false;
}
