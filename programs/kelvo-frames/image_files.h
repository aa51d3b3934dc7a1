// Frames as files to look at: PNG pictures and a YUV4MPEG2 video stream.
#pragma once

#include <cstdio>
#include <vector>

#include "sim/grid.h"

// 512 x 384 RGB; the fourth byte of each pixel is dropped.
bool writePng(const char* path, const Pixel* pixels);

void writeY4mHeader(std::FILE* file);

// 4:2:0 planes in studio range (BT.601), 60 frames a second.
class Y4mWriter {
 public:
  Y4mWriter();
  void writeFrame(std::FILE* file, const Pixel* pixels);

 private:
  std::vector<unsigned char> luma;
  std::vector<unsigned char> blueDifference;
  std::vector<unsigned char> redDifference;
};
