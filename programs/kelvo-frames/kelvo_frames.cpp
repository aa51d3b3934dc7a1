// kelvo-frames: the saver run without a display. It does the run's set-up
// with a given seed in place of the calendar time, computes frames, and
// writes what was asked: checksums, raw buffers, a PNG or a video stream.
#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kelvo_version.h"
#include "ports/files/regular_files.h"
#include "ports/files/settings_directory.h"
#include "programs/kelvo-frames/image_files.h"
#include "render/pictures.h"
#include "run/saver_run.h"
#include "text/one_line.h"

#if KELVO_HAVE_USER_PICTURE
#include "ports/files/user_picture.h"
#endif

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct Options {
  uint32_t seed = 0;
  bool seedGiven = false;
  uint64_t frames = 1;
  std::string settingsDirectory;
  bool settingsDirectoryGiven = false;
  std::string pictureFiles[kPictureCount];
  std::string imagePath;
  std::string rawFramePath;
  std::string rawHeightsPath;
  std::string pngPath;
  std::string y4mPath;
  bool crc = false;
  int exportPicture = -1;
  std::string exportPath;
};

const char kHelp[] =
    "Usage: kelvo-frames [OPTION]...\n"
    "       kelvo-frames --export-picture I FILE.png\n"
    "The saver's run without a display: its set-up with a given seed in place of\n"
    "the calendar time, then frames, written out as asked.\n"
    "\n"
    "  --seed S               the calendar time both seedings use (default: now)\n"
    "  --frames N             frames to compute; 0 runs the set-up only (default: 1)\n"
    "  --settings-dir DIR     read DIR/kelvo.ini (default: the saver's own settings\n"
    "                         folder, or $KELVO_SETTINGS_DIR)\n"
    "  --picture-file I FILE  built-in picture I (0, 1 or 2) from FILE: 786432 bytes,\n"
    "                         512 x 384 pixels as in memory (default: built in)\n"
    "  --image FILE           your own picture (PNG, JPEG, GIF, BMP, WebP or TIFF) in\n"
    "                         place of the first picture the run shows (default:\n"
    "                         none)\n"
    "  --crc                  a line per frame: its number and CRC-32 (default: off)\n"
    "  --png FILE             the last frame as a 512 x 384 PNG (default: none)\n"
    "  --raw-frame FILE       the last frame's buffer, 786432 bytes (default: none)\n"
    "  --raw-heights FILE     the last height field, 196608 little-endian int32\n"
    "                         (default: none)\n"
    "  --y4m FILE|-           every frame as a YUV4MPEG2 stream at 60 frames a\n"
    "                         second, - for standard output (default: none)\n"
    "  --export-picture I FILE.png\n"
    "                         write built-in picture I as a PNG and end\n"
    "  --help, -h             print this help and end\n"
    "  --version              print the version and end\n"
#if !KELVO_HAVE_USER_PICTURE
    "This build reads no image files: --image gives one line on standard error\n"
    "and exit code 2.\n"
#endif
#if !KELVO_HAVE_PNG
    "This build writes no PNG files: --png and --export-picture give one line on\n"
    "standard error and exit code 2.\n"
#endif
    ;

// One line on standard error, whatever the values it echoes hold.
void printError(const std::string& message) {
  std::string line = "kelvo-frames: " + oneLine(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Bad input ends the program with one line on standard error and exit code 2.
[[noreturn]] void fail(const std::string& message) {
  printError(message);
  std::exit(2);
}

bool parseInteger(const char* text, long long low, long long high, long long& value) {
  if (text[0] == '\0') return false;
  char* end = nullptr;
  errno = 0;
  long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

int parsePictureIndex(const char* text) {
  long long index = 0;
  if (!parseInteger(text, 0, kPictureCount - 1, index))
    fail(std::string("picture index must be 0, 1 or 2, not '") + text + "'");
  return static_cast<int>(index);
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&](int which = 1) -> const char* {
      if (i + which >= argc) fail("option " + option + " needs a value");
      return argv[i + which];
    };
    long long number = 0;
    if (option == "--seed") {
      // Any time_t-like value; the generator keeps its low 32 bits, as a seed from the clock does.
      if (!parseInteger(value(), INT64_MIN, INT64_MAX, number)) fail(std::string("bad seed '") + value() + "'");
      options.seed = static_cast<uint32_t>(static_cast<unsigned long long>(number));
      options.seedGiven = true;
      ++i;
    } else if (option == "--frames") {
      if (!parseInteger(value(), 0, INT64_MAX, number)) fail(std::string("bad frame count '") + value() + "'");
      options.frames = static_cast<uint64_t>(number);
      ++i;
    } else if (option == "--settings-dir") {
      options.settingsDirectory = value();
      options.settingsDirectoryGiven = true;
      ++i;
    } else if (option == "--picture-file") {
      int index = parsePictureIndex(value(1));
      options.pictureFiles[index] = value(2);
      i += 2;
    } else if (option == "--image") {
      options.imagePath = value();
      ++i;
    } else if (option == "--raw-frame") {
      options.rawFramePath = value();
      ++i;
    } else if (option == "--raw-heights") {
      options.rawHeightsPath = value();
      ++i;
    } else if (option == "--png") {
      options.pngPath = value();
      ++i;
    } else if (option == "--y4m") {
      options.y4mPath = value();
      ++i;
    } else if (option == "--crc") {
      options.crc = true;
    } else if (option == "--export-picture") {
      options.exportPicture = parsePictureIndex(value(1));
      options.exportPath = value(2);
      i += 2;
    } else if (option == "--help" || option == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (option == "--version") {
      std::printf("kelvo-frames %s\n%s\n%s\n", KELVO_VERSION, KELVO_COPYRIGHT, KELVO_LICENCE);
      std::exit(0);
    } else {
      fail("unknown option '" + option + "' (see --help)");
    }
  }
  if (options.crc && options.y4mPath == "-") fail("--crc and --y4m - cannot both use standard output");
#if !KELVO_HAVE_PNG
  if (!options.pngPath.empty() || options.exportPicture >= 0) fail("this build cannot write PNG files");
#endif
#if !KELVO_HAVE_USER_PICTURE
  if (!options.imagePath.empty()) fail("this build cannot read image files");
#endif
  return options;
}

std::vector<Pixel> readPictureFile(const std::string& path) {
  // One byte more than a picture, to tell a longer file.
  std::vector<uint8_t> bytes;
  std::string failure;
  if (!readRegularFile(path.c_str(), kFrameBytes + 1, bytes, failure))
    fail("cannot read picture file '" + path + "': " + failure);
  if (bytes.size() != static_cast<size_t>(kFrameBytes))
    fail("picture file '" + path + "' must hold exactly 786432 bytes (512 x 384 pixels of 4 bytes)");
  std::vector<Pixel> pixels(kCellCount);
  std::memcpy(pixels.data(), bytes.data(), kFrameBytes);
  return pixels;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void writeOutputs(const Options& options, const SaverRun& run) {
  bool ok = true;
  auto report = [&](const std::string& path, bool written) {
    if (written) return;
    printError("cannot write '" + path + "'");
    ok = false;
  };
  if (!options.rawFramePath.empty())
    report(options.rawFramePath, writeFile(options.rawFramePath, run.frame->pixel, kFrameBytes));
  if (!options.rawHeightsPath.empty()) {
    std::vector<unsigned char> bytes(kCellCount * 4);
    for (int i = 0; i < kCellCount; ++i) {
      uint32_t height = static_cast<uint32_t>(run.fields.current->cell[i]);
      for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<unsigned char>(height >> (8 * k));
    }
    report(options.rawHeightsPath, writeFile(options.rawHeightsPath, bytes.data(), bytes.size()));
  }
  if (!options.pngPath.empty()) report(options.pngPath, writePng(options.pngPath.c_str(), run.frame->pixel));
  if (!ok) std::exit(1);
}

std::FILE* openVideo(const std::string& path) {
  if (path.empty()) return nullptr;
  if (path == "-") {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return stdout;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail("cannot write '" + path + "': " + std::strerror(errno));
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);

  // Every input is read before anything is written or computed.
  RunPictures pictures;
  std::vector<Pixel> replacements[kPictureCount];
  for (int i = 0; i < kPictureCount; ++i) {
    if (options.pictureFiles[i].empty()) continue;
    replacements[i] = readPictureFile(options.pictureFiles[i]);
    pictures.picture[i] = replacements[i].data();
  }
  const Pixel* userPicture = nullptr;
#if KELVO_HAVE_USER_PICTURE
  // An image that cannot be used is said and passed over: the run shows the
  // built-in choice, as the saver's does.
  std::vector<Pixel> image;
  std::string imageFailure;
  if (!options.imagePath.empty() && !loadUserPicture(options.imagePath.c_str(), image, imageFailure))
    printError(imageFailure);
  if (!image.empty()) userPicture = image.data();
#endif

  if (options.exportPicture >= 0) {
    if (!writePng(options.exportPath.c_str(), pictures.picture[options.exportPicture])) {
      printError("cannot write '" + options.exportPath + "'");
      return 1;
    }
    return 0;
  }

  uint32_t seed = options.seedGiven ? options.seed : static_cast<uint32_t>(std::time(nullptr));
  std::string settingsDirectory = options.settingsDirectoryGiven ? options.settingsDirectory : findSettingsDirectory();
  std::FILE* video = openVideo(options.y4mPath);
  Y4mWriter y4m;
  if (video != nullptr) writeY4mHeader(video);

  std::optional<SaverRun> run =
      startSaverRun(readSettingsFile(settingsDirectory), seed, BackgroundChoice::fromSettingsFile, pictures,
                    userPicture, chooseFrameKernels());
  if (!run) {
    printError("out of memory");
    return 1;
  }
  for (uint64_t frame = 1; frame <= options.frames; ++frame) {
    computeFrame(*run);
    if (options.crc) {
      uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(run->frame->pixel), kFrameBytes);
      std::printf("%" PRIu64 " %08lx\n", frame, static_cast<unsigned long>(crc));
    }
    if (video != nullptr) y4m.writeFrame(video, run->frame->pixel);
  }
  if (video != nullptr && (std::fflush(video) != 0 || std::ferror(video))) {
    printError("cannot write the video stream");
    return 1;
  }
  if (video != nullptr && video != stdout) std::fclose(video);
  writeOutputs(options, *run);
  return 0;
}
