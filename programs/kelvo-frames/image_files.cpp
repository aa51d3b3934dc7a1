#include "programs/kelvo-frames/image_files.h"

#if KELVO_HAVE_PNG
#include <png.h>
#endif

#if KELVO_HAVE_PNG
namespace {

// libpng would print its errors and warnings itself; the caller says in its
// own one line that the file could not be written.
[[noreturn]] void leaveOnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignorePngWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(const char* path, const Pixel* pixels) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveOnPngError, ignorePngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(kWidth * 3);
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Pixel p = pixels[y * kWidth + x];
        row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}
#else
bool writePng(const char*, const Pixel*) { return false; }
#endif

void writeY4mHeader(std::FILE* file) {
  std::fprintf(file, "YUV4MPEG2 W%d H%d F60:1 Ip A1:1 C420mpeg2 XCOLORRANGE=LIMITED\n", kWidth, kHeight);
}

Y4mWriter::Y4mWriter() : luma(kCellCount), blueDifference(kCellCount / 4), redDifference(kCellCount / 4) {}

void Y4mWriter::writeFrame(std::FILE* file, const Pixel* pixels) {
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      int sumR = 0, sumG = 0, sumB = 0;
      for (int k = 0; k < 4; ++k) {
        int i = (y + k / 2) * kWidth + x + k % 2;
        int r = (pixels[i] >> 16) & 0xFF, g = (pixels[i] >> 8) & 0xFF, b = pixels[i] & 0xFF;
        luma[i] = static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        sumR += r, sumG += g, sumB += b;
      }
      int r = sumR / 4, g = sumG / 4, b = sumB / 4;
      int c = (y / 2) * (kWidth / 2) + x / 2;
      blueDifference[c] = static_cast<unsigned char>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      redDifference[c] = static_cast<unsigned char>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
  std::fputs("FRAME\n", file);
  std::fwrite(luma.data(), 1, luma.size(), file);
  std::fwrite(blueDifference.data(), 1, blueDifference.size(), file);
  std::fwrite(redDifference.data(), 1, redDifference.size(), file);
}
