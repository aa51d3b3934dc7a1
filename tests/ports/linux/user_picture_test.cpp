// The user's picture from an image file: the crop and the scaling against
// what they must give for small images made here, every kind of file that
// must be refused with a reason, and the decoding process's limits.
#include "ports/linux/user_picture/user_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgba {
  int red, green, blue, alpha = 255;
};
using ImageContent = std::function<Rgba(int x, int y)>;

int channel(Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

class UserPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    directory = fs::temp_directory_path() / ("kelvo-user-picture-" + name);
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }

  // The image written by GdkPixbuf as "png" or "jpeg" (at quality 100).
  fs::path saveImage(const std::string& name, const char* type, int width, int height, bool alpha,
                     const ImageContent& content) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int rowstride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Rgba c = content(x, y);
        guchar* p = pixels + y * rowstride + x * channels;
        p[0] = static_cast<guchar>(c.red), p[1] = static_cast<guchar>(c.green), p[2] = static_cast<guchar>(c.blue);
        if (alpha) p[3] = static_cast<guchar>(c.alpha);
      }
    fs::path path = directory / name;
    GError* error = nullptr;
    bool saved = std::string(type) == "jpeg"
                     ? gdk_pixbuf_save(pixbuf, path.c_str(), type, &error, "quality", "100", nullptr)
                     : gdk_pixbuf_save(pixbuf, path.c_str(), type, &error, nullptr);
    EXPECT_TRUE(saved) << (error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    g_object_unref(pixbuf);
    return path;
  }

  fs::path writeBytes(const std::string& name, const std::string& bytes) {
    fs::path path = directory / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path directory;
};

std::string bigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return bigEndian32(static_cast<uint32_t>(data.size())) + body + bigEndian32(static_cast<uint32_t>(crc));
}

// A PNG file of 8-bit RGB with the given header and raw scanlines, stored
// uncompressed so that its size follows the pixels.
std::string pngFile(uint32_t width, uint32_t height, bool interlaced, const std::string& scanlines) {
  std::string header = bigEndian32(width) + bigEndian32(height) + std::string{8, 2, 0, 0, char(interlaced ? 1 : 0)};
  std::vector<Bytef> compressed(compressBound(static_cast<uLong>(scanlines.size())));
  uLongf size = compressed.size();
  compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(scanlines.data()),
            static_cast<uLong>(scanlines.size()), 0);
  return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) +
         pngChunk("IDAT", std::string(reinterpret_cast<const char*>(compressed.data()), size)) + pngChunk("IEND", "");
}

// The scanlines of an Adam7-interlaced image: seven passes over ever finer grids.
std::string interlacedScanlines(int width, int height, const ImageContent& content) {
  struct Pass {
    int x0, y0, dx, dy;
  } passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::string lines;
  for (const Pass& pass : passes)
    for (int y = pass.y0; y < height; y += pass.dy) {
      if (pass.x0 >= width) break;
      lines += '\0';
      for (int x = pass.x0; x < width; x += pass.dx) {
        Rgba c = content(x, y);
        lines += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
      }
    }
  return lines;
}

// Squares of side `block` whose neighbours always differ in blue.
Rgba blockColour(int bx, int by) {
  return {(bx * 53 + by * 97) % 256, (bx * 29 + by * 71 + 40) % 256, (bx + by) % 2 * 200 + 20};
}
ImageContent blocks(int block) {
  return [block](int x, int y) { return blockColour(x / block, y / block); };
}

// Every pixel tells where it came from, so a crop shows its offset exactly.
Rgba coordinateColour(int x, int y) { return {x & 0xFF, y & 0xFF, (x >> 8) | (y >> 8) << 4}; }

Pixel pixelOf(const Rgba& c) { return static_cast<Pixel>(c.red << 16 | c.green << 8 | c.blue); }

// 200 bytes that GdkPixbuf's SVG loader would render for half a minute,
// into gigabytes.
const std::string kSvgBomb =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"11000\" height=\"11000\"><filter id=\"b\">"
    "<feGaussianBlur stdDeviation=\"2000\"/></filter><rect width=\"11000\" height=\"11000\" filter=\"url(#b)\"/>"
    "</svg>";

// The start of a progressive JPEG (SOF2) of three components, none
// subsampled: all a decoder needs to know what its coefficients will cost.
std::string progressiveJpegHeader(int width, int height) {
  auto bigEndian16 = [](int value) { return bigEndian32(static_cast<uint32_t>(value)).substr(2); };
  std::string frame = "\x08" + bigEndian16(height) + bigEndian16(width) + std::string("\3\1\x11\0\2\x11\0\3\x11\0", 10);
  return "\xFF\xD8\xFF\xC2" + bigEndian16(static_cast<int>(frame.size()) + 2) + frame + "\xFF\xD9";
}

}  // namespace

TEST_F(UserPictureTest, AnImageOfCoverSizeIsCroppedAboutItsCentreExactly) {
  struct Case {
    int width, height, left, top;
  } cases[] = {{kWidth, kHeight, 0, 0}, {768, kHeight, 128, 0}, {kWidth, 600, 0, 108}, {kWidth + 1, kHeight, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    fs::path path = saveImage("exact.png", "png", c.width, c.height, false, coordinateColour);
    std::vector<Pixel> picture;
    std::string reason;
    ASSERT_TRUE(loadUserPicture(path.c_str(), picture, reason)) << reason;
    ASSERT_EQ(picture.size(), static_cast<size_t>(kCellCount));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(picture[y * kWidth + x], pixelOf(coordinateColour(x + c.left, y + c.top))) << x << ", " << y;
  }
}

// Scaled by s = max(512 / width, 384 / height) about the centre: output
// pixel x samples the image around u = (x + 1/2 + left) / s, where left =
// floor((width s - 512) / 2) is the crop in whole pixels. Where the filter's reach around u stays inside one
// square, the pixel is that square's colour; nearer an edge, each channel
// lies between those of the squares within reach, and many pixels there
// are mixtures.
TEST_F(UserPictureTest, AScaledImageCoversTheFrameWithItsCentreKept) {
  struct Case {
    const char* name;
    const char* type;
    int width, height, block;
    double margin;  // source pixels beyond the filter's reach: JPEG's 8 x 8 blocks and halved colour
    int tolerance;
  } cases[] = {
      {"wide, halved", "png", 1536, 768, 33, 0, 0},
      {"tall, enlarged four times", "png", 128, 192, 16, 0, 0},
      {"wide, by an uneven factor", "png", 1001, 500, 50, 0, 0},
      {"tall, by an uneven factor", "png", 700, 1000, 40, 0, 0},
      {"JPEG the decoder halves", "jpeg", 2051, 1539, 192, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = saveImage("scaled", c.type, c.width, c.height, false, blocks(c.block));
    std::vector<Pixel> picture;
    std::string reason;
    ASSERT_TRUE(loadUserPicture(path.c_str(), picture, reason)) << reason;
    ASSERT_EQ(picture.size(), static_cast<size_t>(kCellCount));

    double scale = std::max(double{kWidth} / c.width, double{kHeight} / c.height);
    double left = std::floor((c.width * scale - kWidth) / 2 + 1e-9);
    double top = std::floor((c.height * scale - kHeight) / 2 + 1e-9);
    double reach = 1 / scale + 1 + c.margin;
    int inside = 0, wrong = 0, mixes = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        double u = (x + 0.5 + left) / scale, v = (y + 0.5 + top) / scale;
        int firstX = std::max(0, static_cast<int>(std::floor((u - reach) / c.block)));
        int lastX = std::min((c.width - 1) / c.block, static_cast<int>(std::floor((u + reach) / c.block)));
        int firstY = std::max(0, static_cast<int>(std::floor((v - reach) / c.block)));
        int lastY = std::min((c.height - 1) / c.block, static_cast<int>(std::floor((v + reach) / c.block)));
        Pixel p = picture[y * kWidth + x];
        bool fits = (p >> 24) == 0, mixed = true;
        for (int by = firstY; by <= lastY; ++by)
          for (int bx = firstX; bx <= lastX; ++bx) mixed = mixed && p != pixelOf(blockColour(bx, by));
        for (int shift : {16, 8, 0}) {
          int low = 255, high = 0;
          for (int by = firstY; by <= lastY; ++by)
            for (int bx = firstX; bx <= lastX; ++bx) {
              Rgba colour = blockColour(bx, by);
              int value = shift == 16 ? colour.red : shift == 8 ? colour.green : colour.blue;
              low = std::min(low, value), high = std::max(high, value);
            }
          fits = fits && channel(p, shift) >= low - c.tolerance && channel(p, shift) <= high + c.tolerance;
        }
        inside += firstX == lastX && firstY == lastY;
        mixes += mixed;
        if (!fits && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << p;
      }
    EXPECT_EQ(wrong, 0);
    // Most pixels lie well inside a square, where the test is exact.
    EXPECT_GT(inside, kCellCount / 2);
    // Edges are filtered, not taken from the nearest pixel.
    EXPECT_GT(mixes, kWidth);
  }
}

TEST_F(UserPictureTest, TransparencyIsLaidOverBlack) {
  // Bands of one colour at full, half and no opacity.
  fs::path path = saveImage("alpha.png", "png", kWidth, kHeight, true, [](int, int y) {
    return Rgba{201, 101, 51, y < 128 ? 255 : y < 256 ? 128 : 0};
  });
  std::vector<Pixel> picture;
  std::string reason;
  ASSERT_TRUE(loadUserPicture(path.c_str(), picture, reason)) << reason;
  // Each channel c at opacity a becomes c a / 255, rounded: 201, 101, 51 at 128 give 101, 51, 26.
  EXPECT_EQ(picture[64 * kWidth + 100], 0x00C96533u);
  EXPECT_EQ(picture[192 * kWidth + 100], 0x0065331Au);
  EXPECT_EQ(picture[320 * kWidth + 100], 0x00000000u);
}

TEST_F(UserPictureTest, APhotoIsShownUprightAsItsCameraMarkedIt) {
  // Stored on its side, left half red and right half blue, and marked to be
  // turned a quarter clockwise: seen upright, red is at the top.
  fs::path stored = saveImage("stored.jpg", "jpeg", kWidth, kHeight, false, [](int x, int) {
    return x < kWidth / 2 ? Rgba{255, 0, 0} : Rgba{0, 0, 255};
  });
  // An Exif segment whose one entry is the orientation (tag 0x0112, a short): 6.
  const unsigned char exif[] = {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8, 0, 1,
                                0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, 6,    0, 0, 0, 0, 0, 0};
  std::string segment = "\xFF\xE1" + bigEndian32(sizeof exif + 2).substr(2) +
                        std::string(reinterpret_cast<const char*>(exif), sizeof exif);
  std::string jpeg = readBytes(stored);
  fs::path turned = writeBytes("turned.jpg", jpeg.substr(0, 2) + segment + jpeg.substr(2));

  struct Case {
    fs::path path;
    int topX, topY, bottomX, bottomY;  // points that must be red, then blue
  } cases[] = {{stored, 10, 200, 500, 200}, {turned, 256, 10, 256, 370}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename());
    std::vector<Pixel> picture;
    std::string reason;
    ASSERT_TRUE(loadUserPicture(c.path.c_str(), picture, reason)) << reason;
    Pixel red = picture[c.topY * kWidth + c.topX], blue = picture[c.bottomY * kWidth + c.bottomX];
    EXPECT_TRUE(channel(red, 16) > 240 && channel(red, 0) < 16) << std::hex << red;
    EXPECT_TRUE(channel(blue, 0) > 240 && channel(blue, 16) < 16) << std::hex << blue;
  }
}

TEST_F(UserPictureTest, AFileThatCannotBeUsedGivesAOneLineReasonAndNoPicture) {
  ImageContent noise = [](int x, int y) {
    uint32_t n = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    return Rgba{static_cast<int>(n & 0xFF), static_cast<int>(n >> 8 & 0xFF), static_cast<int>(n >> 16 & 0xFF)};
  };
  std::string png = readBytes(saveImage("whole.png", "png", 600, 400, false, noise));
  std::string jpeg = readBytes(saveImage("whole.jpg", "jpeg", 600, 400, false, noise));
  std::string bmp = readBytes(saveImage("whole.bmp", "bmp", 600, 400, false, noise));
  std::string interlaced = pngFile(600, 400, true, interlacedScanlines(600, 400, noise));
  // Each whole file is good, so only the cut makes the difference.
  for (const std::string& bytes : {png, jpeg, bmp, interlaced}) {
    std::vector<Pixel> picture;
    std::string reason;
    EXPECT_TRUE(loadUserPicture(writeBytes("good", bytes).c_str(), picture, reason)) << reason;
  }

  fs::path pipe = directory / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::path large = writeBytes("large.png", png);
  fs::resize_file(large, static_cast<uintmax_t>(kMostUserPictureFileBytes) + 1);  // sparse: takes no room
  struct Case {
    const char* name;
    fs::path path;
    const char* says;  // part of the reason; the decoders' own messages may be translated
  } cases[] = {
      {"missing", directory / "none.png", "No such file"},
      {"directory", directory, "directory"},
      {"empty", writeBytes("empty.png", ""), "empty"},
      {"not an image", writeBytes("notes.png", "these are words, not pixels\n"), ""},
      {"PNG cut short", writeBytes("cut.png", png.substr(0, png.size() / 2)), "ends before"},
      {"PNG without its end chunk", writeBytes("noend.png", png.substr(0, png.size() - 12)), "ends before"},
      {"interlaced PNG cut in its last pass", writeBytes("cuti.png", interlaced.substr(0, interlaced.size() * 4 / 5)),
       "ends before"},
      {"BMP cut short", writeBytes("cut.bmp", bmp.substr(0, bmp.size() / 2)), "ends before"},
      {"JPEG cut short", writeBytes("cut.jpg", jpeg.substr(0, jpeg.size() / 2)), "ends before"},
      {"JPEG without its end marker", writeBytes("noend.jpg", jpeg.substr(0, jpeg.size() - 2)), "ends before"},
      {"PNG declaring 100000 x 100000", writeBytes("huge.png", pngFile(100000, 100000, false, std::string(4000, '\0'))),
       "100000 x 100000"},
      {"PNG too thin to cover", writeBytes("thin.png", pngFile(6500, 100, false, std::string(4000, '\0'))), "too thin"},
      {"file over 1 GiB", large, "bytes"},
      {"named pipe", pipe, "not a regular file"},
      {"device", "/dev/zero", "not a regular file"},
      // Kinds that are no photos, or cost minutes to render, whatever the
      // file is called.
      {"SVG named .png", writeBytes("bomb.png", kSvgBomb), "not a PNG, JPEG"},
      {"XPM", writeBytes("a.xpm", "/* XPM */\nstatic char* a[] = {\"1 1 1 1\", \"a c #FFFFFF\", \"a\"};\n"),
       "not a PNG, JPEG"},
      {"PNM", writeBytes("a.ppm", "P6\n1 1\n255\n\xff\xff\xff"), "not a PNG, JPEG"},
      {"TGA", writeBytes("a.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0", 18) + "\xff\xff\xff"),
       "not a PNG, JPEG"},
      {"ICO", writeBytes("a.ico", std::string("\0\0\1\0\1\0", 6) + std::string(40, '\0')), "not a PNG, JPEG"},
      {"ANI", writeBytes("a.ani", "RIFF\x20\0\0\0ACONanih" + std::string(24, '\0')), "not a PNG, JPEG"},
      {"progressive JPEG declaring 16384 x 8192", writeBytes("progressive.jpg", progressiveJpegHeader(16384, 8192)),
       "progressive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pixel> picture = {1, 2, 3};
    std::string reason;
    EXPECT_FALSE(loadUserPicture(c.path.c_str(), picture, reason));
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.path.string()), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
  }
}

TEST_F(UserPictureTest, AReasonStaysOnOneLineWhateverTheNameHolds) {
  fs::path path = writeBytes("line\nbreak\x1b[2J.png", "not an image");
  std::vector<Pixel> picture;
  std::string reason;
  EXPECT_FALSE(loadUserPicture(path.c_str(), picture, reason));
  EXPECT_NE(reason.find("line\\nbreak\\x1b[2J.png"), std::string::npos) << reason;
  EXPECT_EQ(reason.find_first_of("\n\x1b"), std::string::npos) << reason;
}

// A file that a decoder would chew on for minutes (a GIF's header and then a
// gigabyte of zeros, sparse here) is given up at the deadline; a caller that
// must stop waits for none of it.
TEST_F(UserPictureTest, ADecodeThatTakesTooLongIsGivenUpOrCancelled) {
  fs::path slow = writeBytes("slow.gif", std::string("GIF89a\x10\x27\x10\x27\0\0\0", 13));
  fs::resize_file(slow, static_cast<uintmax_t>(kMostUserPictureFileBytes));
  std::vector<Pixel> picture = {1};
  std::string reason;
  EXPECT_FALSE(loadUserPicture(slow.c_str(), picture, reason));
  EXPECT_TRUE(picture.empty());
  EXPECT_NE(reason.find("decoding takes more than " + std::to_string(kUserPictureSeconds) + " s"), std::string::npos)
      << reason;

  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);
  EXPECT_FALSE(loadUserPicture(slow.c_str(), picture, reason, cancel[0]));
  EXPECT_TRUE(picture.empty());
  EXPECT_EQ(reason, "");  // cancelled: nothing to say
  ::close(cancel[0]);
  ::close(cancel[1]);
}
