#include "ports/linux/user_picture/user_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "screen/picture_cover.h"
#include "screen/picture_limits.h"

namespace {

constexpr size_t kChunkBytes = 64 * 1024;

// The last chunk of every whole PNG file: length 0, "IEND", its CRC.
constexpr guchar kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr size_t kTailBytes = sizeof kPngEnd;

int divideRoundingUp(int numerator, int denominator) { return (numerator + denominator - 1) / denominator; }

// Why the open file cannot be read as an image; empty when it can be tried.
std::string refusalOfFile(int descriptor) {
  struct stat status;
  if (::fstat(descriptor, &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  return userPictureFileRefusal(status.st_size);
}

// The kinds of file that photos and pictures come in, told by their first
// bytes whatever the file's name; no other loader of GdkPixbuf is given the
// file (SVG, XPM, PNM, TGA, ICO, ANI, ...: costly to render, or no photos).
struct ImageKind {
  const char* loader;  // GdkPixbuf's name for it
  const char* name;
  const char* mediaType;
  std::string_view magic, secondMagic;  // at the start; "?" matches any byte
  size_t secondOffset;
};

constexpr ImageKind kImageKinds[] = {
    {"png", "PNG", "image/png", "\x89PNG\r\n\x1a\n", {}, 0},
    {"jpeg", "JPEG", "image/jpeg", "\xFF\xD8\xFF", {}, 0},
    {"gif", "GIF", "image/gif", "GIF87a", {}, 0},
    {"gif", "GIF", "image/gif", "GIF89a", {}, 0},
    {"bmp", "BMP", "image/bmp", "BM", {}, 0},
    {"webp", "WebP", "image/webp", "RIFF", "WEBP", 8},
    {"tiff", "TIFF", "image/tiff", std::string_view("II*\0", 4), {}, 0},
    {"tiff", "TIFF", "image/tiff", std::string_view("MM\0*", 4), {}, 0},
};
constexpr const char* kImageKindNames = "PNG, JPEG, GIF, BMP, WebP or TIFF";

bool startsWith(const guchar* bytes, size_t count, size_t offset, std::string_view magic) {
  return offset + magic.size() <= count && std::memcmp(bytes + offset, magic.data(), magic.size()) == 0;
}

const ImageKind* kindOf(const guchar* bytes, size_t count) {
  for (const ImageKind& kind : kImageKinds)
    if (startsWith(bytes, count, 0, kind.magic) &&
        (kind.secondMagic.empty() || startsWith(bytes, count, kind.secondOffset, kind.secondMagic)))
      return &kind;
  return nullptr;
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
  // The frame header (SOFn): its code and the start of its segment, enough
  // for the size and up to 16 components.
  guchar frameCode = 0;
  guchar frame[6 + 3 * 16] = {};
  size_t frameLength = 0;
};

bool isFrameHeader(guchar code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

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
        if (isFrameHeader(jpeg.code) && jpeg.frameCode == 0) jpeg.frameCode = jpeg.code;
        if (jpeg.segmentLeft > 0) {
          jpeg.expect = Expect::segment;
        } else {
          afterSegment();
        }
        break;
      }
      case Expect::segment: {
        size_t skipped = std::min<size_t>(jpeg.segmentLeft, count - i);
        if (jpeg.code == jpeg.frameCode) {
          size_t kept = std::min(skipped, sizeof jpeg.frame - jpeg.frameLength);
          std::memcpy(jpeg.frame + jpeg.frameLength, bytes + i, kept);
          jpeg.frameLength += kept;
        }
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

// A progressive JPEG (SOF2, SOF6, SOF10, SOF14) is decoded from every
// coefficient of the image, which the decoder keeps, 2 bytes each, for each
// component's blocks of 8 x 8 (whole groups of them as the sampling asks),
// at any size it is decoded at. Empty when that fits in
// kMostProgressiveJpegBytes, or the header has not come yet.
std::string refusalOfFrame(const JpegMarkers& jpeg) {
  bool progressive =
      jpeg.frameCode == 0xC2 || jpeg.frameCode == 0xC6 || jpeg.frameCode == 0xCA || jpeg.frameCode == 0xCE;
  if (!progressive || jpeg.frameLength < 6) return {};
  const guchar* frame = jpeg.frame;
  uint64_t height = uint64_t{frame[1]} << 8 | frame[2], width = uint64_t{frame[3]} << 8 | frame[4];
  size_t components = std::min<size_t>(frame[5], (jpeg.frameLength - 6) / 3);
  uint64_t mostH = 1, mostV = 1;
  for (size_t c = 0; c < components; ++c) {
    mostH = std::max<uint64_t>(mostH, frame[7 + 3 * c] >> 4);
    mostV = std::max<uint64_t>(mostV, frame[7 + 3 * c] & 0xF);
  }
  auto roundUp = [](uint64_t value, uint64_t unit) { return unit == 0 ? value : (value + unit - 1) / unit * unit; };
  uint64_t bytes = 0;
  for (size_t c = 0; c < components; ++c) {
    uint64_t h = frame[7 + 3 * c] >> 4, v = frame[7 + 3 * c] & 0xF;
    uint64_t columns = roundUp((width * h + mostH * 8 - 1) / (mostH * 8), h);
    uint64_t rows = roundUp((height * v + mostV * 8 - 1) / (mostV * 8), v);
    bytes += columns * rows * 64 * 2;
  }
  if (bytes <= static_cast<uint64_t>(kMostProgressiveJpegBytes)) return {};
  return "a progressive JPEG of " + std::to_string(width) + " x " + std::to_string(height) + " pixels holds " +
         std::to_string(bytes >> 20) + " MiB of coefficients while it is decoded, more than " +
         std::to_string(kMostProgressiveJpegBytes >> 20);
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

// The decoder names the image's size before it allocates anything: an
// absurd one is refused there. JPEG decoders can shrink by 2, 4 or 8 as they
// decode (rounding the sides up); the most that keeps both sides at least
// 512 still covers the screen whichever way up the photo stands. Asked for
// exactly the size the decoder makes, the loader does not scale afterwards,
// so it passes on the decoder's progress; other decoders make the whole image.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  Decoding& decoding = *static_cast<Decoding*>(data);
  decoding.refusal = userPictureSizeRefusal(width, height);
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

bool readChunk(int descriptor, std::vector<guchar>& chunk, size_t& count, std::string& failure) {
  for (;;) {
    ssize_t got = ::read(descriptor, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = std::strerror(errno);
    count = got > 0 ? static_cast<size_t>(got) : 0;
    return count > 0;
  }
}

// Feeds the file to the loader for its kind in chunks and closes it; an
// empty string when the loader holds the whole image.
std::string decode(int descriptor, GdkPixbufLoader*& loader, Decoding& decoding, void (*lockDown)()) {
  std::vector<guchar> chunk(kChunkBytes);
  std::string readFailure;
  size_t count = 0;
  if (!readChunk(descriptor, chunk, count, readFailure)) return readFailure.empty() ? "the file is empty" : readFailure;
  const ImageKind* kind = kindOf(chunk.data(), count);
  if (kind == nullptr) return std::string("it is not a ") + kImageKindNames + " image";
  GError* error = nullptr;
  loader = gdk_pixbuf_loader_new_with_type(kind->loader, &error);
  if (loader == nullptr) {
    if (error != nullptr) g_error_free(error);
    return std::string("GdkPixbuf here has no loader for ") + kind->name + " images";
  }
  decoding.format = kind->loader;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &decoding);
  g_signal_connect(loader, "area-prepared", G_CALLBACK(onAreaPrepared), &decoding);
  g_signal_connect(loader, "area-updated", G_CALLBACK(onAreaUpdated), &decoding);
  lockDown();
  do {
    keepTail(decoding, chunk.data(), count);
    followJpeg(decoding.jpeg, chunk.data(), count);
    if (decoding.refusal.empty()) decoding.refusal = refusalOfFrame(decoding.jpeg);
    if (!decoding.refusal.empty()) break;
    // The loader may refuse the declared size while it takes this chunk.
    if (!gdk_pixbuf_loader_write(loader, chunk.data(), count, &error) || !decoding.refusal.empty()) break;
  } while (readChunk(descriptor, chunk, count, readFailure));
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

// The image upright, scaled and cropped to cover 512 x 384 pixels as
// screen/picture_cover.h says, laid over black. GdkPixbuf's pixels are
// always 8-bit red, green, blue and perhaps alpha.
std::string coverFrame(GdkPixbuf* decoded, std::vector<Pixel>& picture) {
  GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(decoded);
  bool alpha = upright != nullptr && gdk_pixbuf_get_has_alpha(upright);
  GdkPixbuf* frame = upright == nullptr ? nullptr : gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, kWidth, kHeight);
  if (frame != nullptr) {
    PictureCover crop = pictureCover(gdk_pixbuf_get_width(upright), gdk_pixbuf_get_height(upright));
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

}  // namespace

std::vector<std::string> userPictureMediaTypes() {
  std::vector<std::string> types;
  for (const ImageKind& kind : kImageKinds)
    if (types.empty() || types.back() != kind.mediaType) types.push_back(kind.mediaType);
  return types;
}

std::string decodeUserPicture(int descriptor, std::vector<Pixel>& picture, void (*lockDown)()) {
  picture.clear();
  std::string failure = refusalOfFile(descriptor);
  GdkPixbufLoader* loader = nullptr;
  Decoding decoding;
  if (failure.empty()) failure = decode(descriptor, loader, decoding, lockDown);
  if (failure.empty()) failure = coverFrame(gdk_pixbuf_loader_get_pixbuf(loader), picture);
  if (loader != nullptr) g_object_unref(loader);
  if (!failure.empty()) picture.clear();
  return failure;
}
