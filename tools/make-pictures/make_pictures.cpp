// make-pictures: draws Kelvo's three built-in pictures and writes each one
// twice into the directory named on the command line: picture<i>.bgra, the raw
// 512 x 384 pixels that render/built_in_pictures.S embeds (bytes blue,
// green, red, fourth; fourth byte 0; row 0 all 0xCD), and picture<i>.png, an
// RGB copy to look at.
//
// The .bgra output must be the same bytes on every run and every build, so the
// drawing uses no library maths beyond floor, ceil, fabs, ldexp and sqrt (all
// exact in IEEE double arithmetic): exp, sine and cosine are built here from
// + - * /, and all randomness comes from an integer hash with fixed seeds.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr double kPi = 3.14159265358979323846;

using Picture = std::vector<uint32_t>;  // 0x00RRGGBB, row-major

// ---------------------------------------------------------------------------
// Deterministic maths

double expOf(double x) {
  if (x < -700.0) return 0.0;
  if (x > 700.0) x = 700.0;
  const double ln2 = 0.69314718055994530942;
  double k = std::floor(x / ln2 + 0.5);
  double r = x - k * ln2;
  double sum = 1.0, term = 1.0;
  for (int i = 1; i <= 14; ++i) {
    term = term * r / i;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

// Sine and cosine of an angle in degrees.
void sinCos(double degrees, double& s, double& c) {
  double r = (degrees - 360.0 * std::floor(degrees / 360.0 + 0.5)) * (kPi / 180.0);
  double r2 = r * r, sTerm = r, cTerm = 1.0;
  s = r;
  c = 1.0;
  for (int i = 1; i <= 14; ++i) {
    sTerm *= -r2 / ((2.0 * i) * (2.0 * i + 1.0));
    cTerm *= -r2 / ((2.0 * i - 1.0) * (2.0 * i));
    s += sTerm;
    c += cTerm;
  }
}

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
double mix(double a, double b, double t) { return a + (b - a) * t; }
double smoothstep(double e0, double e1, double v) {
  double t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}
double gauss(double v) { return expOf(-v * v); }

uint32_t hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

double latticeValue(int x, int y, uint32_t seed) {
  uint32_t h = hash(static_cast<uint32_t>(x) * 0x9E3779B1u ^ hash(static_cast<uint32_t>(y) + seed * 0x85EBCA77u));
  return h / 4294967295.0;
}

// Smooth value noise in 0..1 with features about one unit across.
double valueNoise(double x, double y, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * tx * (tx * (tx * 6.0 - 15.0) + 10.0);
  ty = ty * ty * ty * (ty * (ty * 6.0 - 15.0) + 10.0);
  double top = mix(latticeValue(ix, iy, seed), latticeValue(ix + 1, iy, seed), tx);
  double bottom = mix(latticeValue(ix, iy + 1, seed), latticeValue(ix + 1, iy + 1, seed), tx);
  return mix(top, bottom, ty);
}

// A small random value in -0.5..0.5 per pixel, to break 8-bit banding.
double dither(int x, int y, int channel) {
  uint32_t h = hash(static_cast<uint32_t>(y * kWidth + x) * 3u + static_cast<uint32_t>(channel) + 0x51EDu);
  return ((h & 0xFFFF) + (h >> 16)) / 131070.0 - 0.5;
}

struct Colour {
  double r, g, b;
};
Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Colour operator*(Colour a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Colour mix(Colour a, Colour b, double t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }
// Light added as a screen blend: it brightens but never passes 255.
Colour screen(Colour base, Colour light) {
  auto one = [](double a, double l) {
    l = l < 0.0 ? 0.0 : (l > 255.0 ? 255.0 : l);
    return 255.0 - (255.0 - a) * (255.0 - l) / 255.0;
  };
  return {one(base.r, light.r), one(base.g, light.g), one(base.b, light.b)};
}

int toByte(double v) {
  double f = std::floor(v + 0.5);
  return f < 0.0 ? 0 : (f > 255.0 ? 255 : static_cast<int>(f));
}
uint32_t packPixel(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// ---------------------------------------------------------------------------
// Picture 0, "Kelvo": blue-violet speckle. Red equals green; the red values
// follow the ranks of a soft noise field, mapped onto 68..216 with the
// median near 118 and a longer light tail, so the mean is about 125; blue is
// 126 + red / 2 plus 0, 1 or 2.

// White noise blurred with a Gaussian of the given width (wrapping around
// the edges), scaled to mean 0 and variance 1.
std::vector<double> blurredNoise(uint32_t seed, double sigma) {
  int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  for (int i = -radius; i <= radius; ++i) kernel[i + radius] = gauss(i / (sigma * 1.41421356237309505));
  std::vector<double> noise(kWidth * kHeight), across(kWidth * kHeight), field(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) noise[i] = hash(static_cast<uint32_t>(i) ^ hash(seed)) / 4294967295.0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += kernel[k + radius] * noise[y * kWidth + (x + k + kWidth) % kWidth];
      across[y * kWidth + x] = sum;
    }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double sum = 0;
      for (int k = -radius; k <= radius; ++k)
        sum += kernel[k + radius] * across[((y + k + kHeight) % kHeight) * kWidth + x];
      field[y * kWidth + x] = sum;
    }
  double mean = 0, variance = 0;
  for (double v : field) mean += v;
  mean /= field.size();
  for (double v : field) variance += (v - mean) * (v - mean);
  double scale = 1.0 / std::sqrt(variance / field.size());
  for (double& v : field) v = (v - mean) * scale;
  return field;
}

Picture makeSpeckle() {
  std::vector<double> fine = blurredNoise(1, 0.8), blotch = blurredNoise(2, 1.7), cloud = blurredNoise(3, 5.0),
                      wide = blurredNoise(4, 16.0), tint = blurredNoise(5, 1.5);
  std::vector<double> field(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i)
    field[i] = 0.30 * fine[i] + 0.60 * blotch[i] + 0.45 * cloud[i] + 0.3 * wide[i];
  // Rank the pixels of rows 1 to 383 (ties by position). Rank u in 0..1 gets
  // red = median -/+ span * g(t), t = |2u - 1|, g(t) = 0.4 t + 0.6 t^5: most
  // pixels near the median, a few reaching 68 and 216.
  std::vector<int> order;
  for (int i = kWidth; i < kWidth * kHeight; ++i) order.push_back(i);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return field[a] != field[b] ? field[a] < field[b] : a < b; });
  const double median = 117.5;
  Picture picture(kWidth * kHeight, 0);
  for (size_t rank = 0; rank < order.size(); ++rank) {
    int i = order[rank];
    double w = 2.0 * static_cast<double>(rank) / static_cast<double>(order.size() - 1) - 1.0;
    double t = std::fabs(w), t2 = t * t;
    double g = 0.4 * t + 0.6 * t2 * t2 * t;
    int red = toByte(w < 0 ? median - (median - 68.0) * g : median + (216.0 - median) * g);
    int blue = 126 + red / 2 + (tint[i] < -0.45 ? 0 : (tint[i] < 0.45 ? 1 : 2));
    picture[i] = packPixel(red, red, blue);
  }
  return picture;
}

// ---------------------------------------------------------------------------
// Picture 1, "Checkers": 32-pixel squares, black at the top left. A pixel next
// to an edge moves towards the other colour by 63 (black side, giving 63) or
// 64 (white side, giving 191); where a pixel touches two edges the two moves
// mix as in a box-filtered board: d = dx + dy - 2 dx dy / 255, rounded down.

Picture makeCheckers() {
  Picture picture(kWidth * kHeight, 0);
  auto touchesEdge = [](int v, int size) {
    int inSquare = v % 32;
    return (inSquare == 0 && v > 0) || (inSquare == 31 && v < size - 1);
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool white = ((x / 32 + y / 32) & 1) != 0;
      int step = white ? 64 : 63;
      int dx = touchesEdge(x, kWidth) ? step : 0;
      int dy = touchesEdge(y, kHeight) ? step : 0;
      int shift = (255 * (dx + dy) - 2 * dx * dy) / 255;
      int grey = white ? 255 - shift : shift;
      picture[y * kWidth + x] = packPixel(grey, grey, grey);
    }
  }
  return picture;
}

// ---------------------------------------------------------------------------
// A small monoline vector font. A glyph is a few strokes, each a polyline
// along the middle of the stroke drawn at one weight with round ends; a
// stroke may be cut flat at the baseline and at the x-height or cap height.
// Units: cap height 100, x-height 70, baseline 0, y upwards.

struct Point {
  double x, y;
};
struct Segment {
  Point a, b;
};
struct Stroke {
  std::vector<Point> points;
  double bottom = -1e9, top = 1e9;  // the flat cuts, if any
};

struct GlyphBuilder {
  double half;  // half the stroke weight, in font units
  std::vector<Stroke> strokes;

  // A straight stroke from a to b, running on past both ends so that the cut
  // between bottom and top squares it off.
  void bar(Point a, Point b, double bottom, double top) {
    double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    double run = 3.0 * half / length;
    strokes.push_back({{{a.x - dx * run, a.y - dy * run}, {b.x + dx * run, b.y + dy * run}}, bottom, top});
  }
  // An elliptical arc, counter-clockwise from degrees a0 to a1 (clockwise if
  // a1 < a0), with round ends.
  void arc(double cx, double cy, double rx, double ry, double a0, double a1) {
    int steps = static_cast<int>(std::floor(std::fabs(a1 - a0) / 3.0)) + 1;
    Stroke stroke;
    for (int i = 0; i <= steps; ++i) {
      double s, c;
      sinCos(a0 + (a1 - a0) * i / steps, s, c);
      stroke.points.push_back({cx + rx * c, cy + ry * s});
    }
    strokes.push_back(stroke);
  }
};

// How far along a cut line the middle of a diagonal stroke (running dx
// across for dy up) lies from its edge: half / sin(angle). Placing the middle
// that far in makes the stroke's outer edge meet the cut at the given point.
double diagonalInset(double half, double dx, double dy) { return half * std::sqrt(dx * dx + dy * dy) / std::fabs(dy); }

// Builds one glyph and returns its advance width.
double buildGlyph(char letter, GlyphBuilder& g) {
  const double h = g.half, bowl = 36.5 - h;  // bowls overshoot the x-height a little
  switch (letter) {
    case 'N': {
      const double width = 80;
      g.bar({h, 0}, {h, 100}, 0, 100);
      g.bar({width - h, 0}, {width - h, 100}, 0, 100);
      double inset = diagonalInset(h, width, 100);
      inset = diagonalInset(h, width - 2 * inset, 100);
      g.bar({inset, 100}, {width - inset, 0}, 0, 100);
      return width;
    }
    case 'o': g.arc(37, 35, 37 - h, bowl, 0, 360); return 74;
    case 'r':
      g.bar({h, 0}, {h, 70}, 0, 70);
      g.arc(31, 35, 31 - h, bowl, 180, 52);
      return 47;
    case 'v': {
      const double width = 68, bottom = -0.35 * h;
      double inset = diagonalInset(h, width / 2, 70);
      g.bar({inset, 70}, {width / 2, bottom}, 0, 70);
      g.bar({width - inset, 70}, {width / 2, bottom}, 0, 70);
      return width;
    }
    case 'a':
      g.arc(35.5, 35, 35.5 - h, bowl, 0, 360);
      g.bar({71 - h, 0}, {71 - h, 70}, 0, 70);
      return 71;
    default: return 40;
  }
}

// Text laid out in picture coordinates.
struct Text {
  struct Part {
    std::vector<Segment> segments;
    double top, bottom;                           // flat cuts in picture rows
    double boxLeft, boxTop, boxRight, boxBottom;  // bounds of the middle line
  };
  std::vector<Part> parts;
  double half;
  double left, top, right, bottom;  // bounds of the ink

  // Signed distance from p to the ink edge (negative inside) and the unit
  // direction in which it grows.
  double distance(Point p, Point* outward = nullptr) const {
    double best = 1e30;
    Point bestDirection = {0, -1};
    for (const Part& part : parts) {
      double gap = std::max(std::max(part.boxLeft - p.x, p.x - part.boxRight),
                            std::max(part.boxTop - p.y, p.y - part.boxBottom));
      if (gap - half >= best) continue;
      double nearest = 1e30;
      Point direction = {0, -1};
      for (const Segment& s : part.segments) {
        double ex = s.b.x - s.a.x, ey = s.b.y - s.a.y;
        double px = p.x - s.a.x, py = p.y - s.a.y;
        double length2 = ex * ex + ey * ey;
        double t = length2 > 0 ? clamp01((px * ex + py * ey) / length2) : 0.0;
        double dx = px - t * ex, dy = py - t * ey;
        double d2 = dx * dx + dy * dy;
        if (d2 < nearest) {
          nearest = d2;
          direction = {dx, dy};
        }
      }
      double length = std::sqrt(nearest);
      double d = length - half;
      direction = length > 1e-9 ? Point{direction.x / length, direction.y / length} : Point{0, -1};
      double cut = std::max(part.top - p.y, p.y - part.bottom);
      if (cut > d) {
        d = cut;
        direction = {0, part.top - p.y > p.y - part.bottom ? -1.0 : 1.0};
      }
      if (d < best) {
        best = d;
        bestDirection = direction;
      }
    }
    if (outward != nullptr) *outward = bestDirection;
    return best;
  }
};

// Lays out text with its baseline at y; x is where its pen starts (align 0),
// where it is centred (0.5) or where it ends (1). capHeight is in pixels;
// weight and tracking are in font units.
Text layoutText(const char* text, double x, double baseline, double capHeight, double weight, double tracking,
                double align) {
  double scale = capHeight / 100.0;
  std::vector<std::pair<double, GlyphBuilder>> glyphs;
  double pen = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    GlyphBuilder g{weight / 2.0, {}};
    double advance = buildGlyph(*c, g);
    glyphs.push_back({pen, g});
    pen += advance + tracking;
  }
  pen -= tracking;
  Text out;
  out.half = weight / 2.0 * scale;
  double originX = x - align * pen * scale;
  auto place = [&](double penX, Point u) { return Point{originX + (penX + u.x) * scale, baseline - u.y * scale}; };
  for (const auto& [penX, g] : glyphs) {
    for (const Stroke& stroke : g.strokes) {
      Text::Part part{{}, baseline - stroke.top * scale, baseline - stroke.bottom * scale, 1e30, 1e30, -1e30, -1e30};
      for (size_t i = 0; i < stroke.points.size(); ++i) {
        Point q = place(penX, stroke.points[i]);
        part.boxLeft = std::min(part.boxLeft, q.x);
        part.boxRight = std::max(part.boxRight, q.x);
        part.boxTop = std::min(part.boxTop, q.y);
        part.boxBottom = std::max(part.boxBottom, q.y);
        if (i > 0) part.segments.push_back({place(penX, stroke.points[i - 1]), q});
      }
      out.parts.push_back(part);
    }
  }
  out.left = originX - out.half;
  out.right = originX + pen * scale + out.half;
  out.top = baseline - 100 * scale - out.half;
  out.bottom = baseline + out.half;
  return out;
}

// ---------------------------------------------------------------------------
// Picture 2, "Norva Logo": a navy band at the top (rows 1 to 54, a darker line
// in row 55), a warm brown-mauve ground (rows 56 to 326) with glowing arcs, a
// bluish-white streak of light (rows 281 to 291), a metallic oval emblem with
// the name in chrome letters, the name again small in the lower corners, and a
// navy-grey band at the bottom (rows 327 to 383) darkening downwards.

constexpr int kGroundTop = 56, kGroundBottom = 326;
constexpr int kStreakRow = 286;  // rows 281 to 291
constexpr double kEmblemX = 256, kEmblemY = 166, kEmblemRx = 198, kEmblemRy = 94, kRimWidth = 13;
constexpr double kNameBaseline = 199, kNameCapHeight = 66;

// Approximate signed distance to an ellipse, exact on it, and the outward normal.
double ellipseDistance(double px, double py, double rx, double ry, Point* normal) {
  double k0 = std::sqrt((px / rx) * (px / rx) + (py / ry) * (py / ry));
  double gx = px / (rx * rx), gy = py / (ry * ry);
  double k1 = std::sqrt(gx * gx + gy * gy);
  if (k1 < 1e-12) {
    if (normal != nullptr) *normal = {0, -1};
    return -std::min(rx, ry);
  }
  if (normal != nullptr) *normal = {gx / k1, gy / k1};
  return k0 * (k0 - 1.0) / k1;
}

// A glowing arc: part of a tilted ellipse, faded in and out along its length.
struct Arc {
  double cx, cy, rx, ry, tilt;  // tilt in degrees
  double facingX, facingY;      // the arc shows where the ellipse faces this way
  double from, to;              // ... fading in between these cosines
  double width;                 // core half-width in pixels
  Colour colour;
  double strength;
};

Colour drawArc(Colour base, const Arc& arc, double x, double y) {
  double s, c;
  sinCos(arc.tilt, s, c);
  double px = (x - arc.cx) * c + (y - arc.cy) * s;
  double py = -(x - arc.cx) * s + (y - arc.cy) * c;
  double d = std::fabs(ellipseDistance(px, py, arc.rx, arc.ry, nullptr));
  double qx = px / arc.rx, qy = py / arc.ry, q = std::sqrt(qx * qx + qy * qy);
  double facing = q > 0 ? (qx * arc.facingX + qy * arc.facingY) / q : 0;
  double along = smoothstep(arc.from, arc.to, facing) * arc.strength;
  if (along <= 0) return base;
  double core = gauss(d / arc.width);
  double glow = 0.6 * gauss(d / (arc.width * 3.5)) + 0.22 * expOf(-d / (arc.width * 9.0));
  Colour light = arc.colour * (glow * along) + Colour{255, 235, 250} * (core * along * 0.85);
  return screen(base, light);
}

const Arc kArcs[] = {
    // Two orbits round the emblem, tilted against each other, each brightest
    // on one side.
    {256, 176, 268, 116, -8, -0.8, -0.6, -2.2, 1.0, 1.3, {255, 92, 170}, 1.0},
    {256, 170, 318, 94, 7, 0.9, 0.45, -2.2, 1.0, 1.2, {160, 96, 255}, 1.0},
    // A long violet sweep rising from the lower left, fading out at the top.
    {-30, 470, 520, 330, -12, 0.2, -1, 0.5, 0.9, 1.0, {190, 110, 255}, 0.8},
};

// Piecewise-linear colour through stops (position ascending).
struct Stop {
  double at;
  Colour colour;
};
Colour gradient(const Stop* stops, int count, double at) {
  if (at <= stops[0].at) return stops[0].colour;
  for (int i = 1; i < count; ++i)
    if (at <= stops[i].at)
      return mix(stops[i - 1].colour, stops[i].colour, (at - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
  return stops[count - 1].colour;
}

// What polished metal reflects: reflected ray's downward component -1 (sky
// straight above) to 1 (ground straight below), with a dark horizon at 0.
Colour chromeReflection(double down) {
  static const Stop stops[] = {
      {-1.00, {60, 72, 140}}, {-0.55, {140, 158, 222}}, {-0.14, {238, 244, 255}}, {-0.015, {212, 216, 242}},
      {0.000, {52, 42, 72}},  {0.20, {112, 78, 98}},    {0.60, {206, 152, 168}},  {1.00, {248, 220, 224}},
  };
  return gradient(stops, 8, down);
}

// Shades metal with unit normal (nx, ny, nz) (y down, z towards the viewer);
// bias moves the reflection, which gives flat faces their sweep of light.
Colour shadeMetal(double nx, double ny, double nz, double bias, Colour tint) {
  double down = 2.0 * nz * ny + bias;
  down = down < -1 ? -1 : (down > 1 ? 1 : down);
  Colour reflected = chromeReflection(down);
  reflected = {reflected.r * tint.r, reflected.g * tint.g, reflected.b * tint.b};
  // A highlight from a light at the upper left.
  const double lx = -0.42, ly = -0.62, lz = 0.66;
  double hx = lx, hy = ly, hz = lz + 1.0, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  double specular = clamp01((nx * hx + ny * hy + nz * hz) / hl);
  for (int i = 0; i < 6; ++i) specular *= specular;  // ^64
  return screen(reflected, Colour{255, 255, 255} * (specular * 0.95));
}

// A four-pointed glint of light.
double glint(double x, double y, double gx, double gy, double size) {
  double dx = std::fabs(x - gx), dy = std::fabs(y - gy);
  double centre = 1.0 / (1.0 + (dx * dx + dy * dy) / (size * 0.15));
  double rays = expOf(-dy * 1.4) * expOf(-dx / size) + expOf(-dx * 1.4) * expOf(-dy / (size * 0.7));
  return clamp01(centre + rays);
}

struct Logo {
  Text name = layoutText("Norva", kEmblemX, kNameBaseline, kNameCapHeight, 22, 7, 0.5);
  Text nameShadow = layoutText("Norva", kEmblemX + 3, kNameBaseline + 4.5, kNameCapHeight, 22, 7, 0.5);
  Text cornerLeft = layoutText("Norva", 18, 316, 15, 19, 9, 0);
  Text cornerRight = layoutText("Norva", 494, 316, 15, 19, 9, 1);
};

Colour groundAt(double x, double y) {
  double nx = (x - 256) / 290, ny = (y - 172) / 175;
  double r = std::sqrt(nx * nx + ny * ny);
  Colour c = mix(Colour{138, 92, 94}, Colour{70, 44, 52}, smoothstep(0.0, 1.25, r));
  double cloud = 0.55 * valueNoise(x / 64.0, y / 48.0, 21) + 0.3 * valueNoise(x / 23.0, y / 19.0, 22) +
                 0.15 * valueNoise(x / 7.0, y / 7.0, 23);
  c = c * (0.86 + 0.28 * cloud);
  // A warm aura behind the emblem.
  double aura = gauss(ellipseDistance(x - kEmblemX, y - kEmblemY, kEmblemRx, kEmblemRy, nullptr) / 90.0);
  return screen(c, Colour{110, 45, 60} * (0.35 * aura));
}

Colour drawStreak(Colour c, double x, double y) {
  double dy = (y - (kStreakRow + 0.5)) / 5.8;
  double dy2 = dy * dy, dy4 = dy2 * dy2;
  double body = 1.0 / (1.0 + dy4 * dy4 * dy4);  // flat across rows 281 to 291, then falling fast
  double dx = (x - 256) / 256;
  Colour colour = mix(Colour{236, 244, 255}, Colour{198, 214, 252}, clamp01(dx * dx));
  c = mix(c, colour, body * 0.92);
  // A soft halo above and below, and a hot core along the middle.
  double halo = expOf(-std::fabs(y - (kStreakRow + 0.5)) / 6.0) * (0.25 + 0.4 * gauss(dx * 1.6));
  c = screen(c, Colour{150, 170, 255} * halo);
  return screen(c, Colour{255, 255, 255} * (gauss(dy * 3.0) * 0.6));
}

Colour drawEmblem(const Logo& logo, Colour c, double x, double y) {
  Point outward;
  double d = ellipseDistance(x - kEmblemX, y - kEmblemY, kEmblemRx, kEmblemRy, &outward);
  if (d > 0) {
    // Shadow on the ground, then the glow around the rim.
    double shadow = ellipseDistance(x - kEmblemX - 5, y - kEmblemY - 9, kEmblemRx, kEmblemRy, nullptr);
    c = c * (1.0 - 0.5 * (1.0 - smoothstep(-6.0, 16.0, shadow)));
    double hue = clamp01((y - (kEmblemY - kEmblemRy)) / (2 * kEmblemRy));
    Colour glow = mix(Colour{255, 110, 190}, Colour{150, 100, 255}, hue);
    return screen(c, glow * (0.75 * expOf(-d / 9.0) + 0.25 * expOf(-d / 30.0)));
  }
  if (d > -kRimWidth) {
    // The rim: a polished ring with a round cross-section.
    double u = 2.0 * (-d / kRimWidth) - 1.0;  // -1 outer edge, 1 inner edge
    double radial = -u * 0.92, nz = std::sqrt(1.0 - radial * radial);
    return shadeMetal(radial * outward.x, radial * outward.y, nz, 0.0, Colour{1.0, 0.96, 1.02});
  }
  // The plate: deep blue-violet enamel, lighter in the middle, in the shade of
  // the rim along its upper edge, with a glassy sheen over its upper half.
  double inner = -(d + kRimWidth);
  double k = std::sqrt(((x - kEmblemX) / (kEmblemRx - kRimWidth)) * ((x - kEmblemX) / (kEmblemRx - kRimWidth)) +
                       ((y - kEmblemY) / (kEmblemRy - kRimWidth)) * ((y - kEmblemY) / (kEmblemRy - kRimWidth)));
  Colour plate = mix(Colour{58, 48, 118}, Colour{16, 14, 44}, smoothstep(0.0, 1.05, k));
  double rimShade = (1.0 - smoothstep(0.0, 7.0, inner)) * (0.35 + 0.4 * clamp01(-outward.y));
  plate = plate * (1.0 - rimShade);
  double sheenEdge = (kEmblemY - 8) + 0.0022 * (x - kEmblemX) * (x - kEmblemX) - y;
  plate = screen(plate, Colour{190, 190, 255} *
                            (0.16 * smoothstep(-1.0, 1.0, sheenEdge) * smoothstep(kEmblemY - kEmblemRy, kEmblemY, y)));

  // The name: chrome letters, flat faces with bevelled edges, casting a shadow.
  Point p{x, y};
  if (x < logo.name.left - 12 || x > logo.name.right + 12 || y < logo.name.top - 12 || y > logo.name.bottom + 12)
    return plate;
  double shadow = logo.nameShadow.distance(p);
  plate = plate * (1.0 - 0.7 * (1.0 - smoothstep(-2.0, 5.0, shadow)));
  Point edge;
  double dl = logo.name.distance(p, &edge);
  if (dl >= 0) return plate;
  double bevel = logo.name.half * 0.5;
  double slope = 0.78 * (1.0 - smoothstep(0.0, bevel, -dl));
  double nz = std::sqrt(1.0 - slope * slope);
  // The horizon of the reflection runs a little below the x-height's middle.
  double bias = (y - (kNameBaseline - 0.4 * kNameCapHeight)) / (kNameCapHeight / 2) * 0.62;
  return shadeMetal(slope * edge.x, slope * edge.y, nz, bias, Colour{1.0, 1.0, 1.0});
}

Colour drawCornerName(const Text& text, Colour c, double x, double y) {
  if (x < text.left - 3 || x > text.right + 3 || y < text.top - 3 || y > text.bottom + 3) return c;
  double shadow = text.distance({x - 1.0, y - 1.2});
  c = c * (1.0 - 0.45 * (1.0 - smoothstep(-0.8, 1.0, shadow)));
  double d = text.distance({x, y});
  double ink = 1.0 - smoothstep(-0.5, 0.5, d);
  Colour colour = mix(Colour{250, 236, 248}, Colour{214, 186, 216}, clamp01((y - text.top) / (text.bottom - text.top)));
  return mix(c, colour, ink);
}

Colour logoSample(const Logo& logo, double x, double y) {
  Colour c = groundAt(x, y);
  for (const Arc& arc : kArcs) c = drawArc(c, arc, x, y);
  c = drawStreak(c, x, y);
  c = drawEmblem(logo, c, x, y);
  // Glints on the rim at the upper left and on the top corner of the N.
  c = screen(c, Colour{255, 250, 255} * glint(x, y, 143, 90, 20));
  c = screen(c, Colour{255, 245, 255} *
                    glint(x, y, logo.name.left + logo.name.half + 3, kNameBaseline - kNameCapHeight + 2, 12));
  c = drawCornerName(logo.cornerLeft, c, x, y);
  return drawCornerName(logo.cornerRight, c, x, y);
}

Colour bandColour(int x, int row) {
  if (row <= 54) {
    double glow = gauss((x - 256) / 200.0) * row / 54.0;
    return Colour{10, 19, 52} + Colour{3, 4, 8} * glow;
  }
  if (row == 55) return Colour{4, 9, 30};
  double t = (row - 327) / 56.0;
  return mix(Colour{70, 68, 102}, Colour{23, 27, 63}, t);
}

Picture makeLogo() {
  const Logo logo;
  const int n = 5;  // samples per pixel, each way
  Picture picture(kWidth * kHeight, 0);
  for (int y = 1; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Colour c{0, 0, 0};
      bool ground = y >= kGroundTop && y <= kGroundBottom;
      if (!ground) {
        c = bandColour(x, y);
      } else {
        for (int sy = 0; sy < n; ++sy)
          for (int sx = 0; sx < n; ++sx) c = c + logoSample(logo, x + (sx + 0.5) / n, y + (sy + 0.5) / n);
        c = c * (1.0 / (n * n));
      }
      double d = ground ? 1.0 : 0.0;
      picture[y * kWidth + x] = packPixel(toByte(c.r + d * dither(x, y, 0)), toByte(c.g + d * dither(x, y, 1)),
                                          toByte(c.b + d * dither(x, y, 2)));
    }
  }
  return picture;
}

// ---------------------------------------------------------------------------
// Output

bool writeRaw(const std::string& path, const Picture& picture) {
  std::vector<unsigned char> bytes(picture.size() * 4);
  for (size_t i = 0; i < picture.size(); ++i) {
    bool rowZero = i < static_cast<size_t>(kWidth);
    bytes[i * 4 + 0] = rowZero ? 0xCD : static_cast<unsigned char>(picture[i]);
    bytes[i * 4 + 1] = rowZero ? 0xCD : static_cast<unsigned char>(picture[i] >> 8);
    bytes[i * 4 + 2] = rowZero ? 0xCD : static_cast<unsigned char>(picture[i] >> 16);
    bytes[i * 4 + 3] = rowZero ? 0xCD : 0;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool writePng(const std::string& path, const Picture& picture) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row(kWidth * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t p = y == 0 ? 0xCDCDCDu : picture[y * kWidth + x];
      row[x * 3 + 0] = static_cast<unsigned char>(p >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-pictures DIRECTORY\n");
    return 2;
  }
  std::string directory = argv[1];
  Picture (*makers[3])() = {makeSpeckle, makeCheckers, makeLogo};
  for (int i = 0; i < 3; ++i) {
    Picture picture = makers[i]();
    std::string stem = directory + "/picture" + std::to_string(i);
    if (!writeRaw(stem + ".bgra", picture) || !writePng(stem + ".png", picture)) {
      std::fprintf(stderr, "make-pictures: cannot write %s.bgra or %s.png\n", stem.c_str(), stem.c_str());
      return 1;
    }
  }
  return 0;
}
