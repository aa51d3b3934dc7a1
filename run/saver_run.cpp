#include "run/saver_run.h"

#include <new>
#include <span>

#include "render/shade.h"
#include "sim/drop.h"

std::optional<SaverRun> setUpSaverRun(uint32_t now, SaverSettings settings, RunPictures pictures,
                                      const Pixel* userPicture, const FrameKernels& kernels) {
  SaverRun run{settings, pictures, kernels, {}, buildTrigTables(), {}, {}, {}, kCycleStart, {}, {}, {}};
  // Cleared, so that a picture index outside 0 to 2 shows the same dark
  // surface on every run instead of whatever the memory held.
  run.background.reset(new (std::nothrow) BackgroundImage{});
  placeUserPicture(userPicture, run.cycle, run.settings, run.pictures);
  if (run.background != nullptr) loadPicture(run.settings, run.pictures, *run.background);
  seedRandom(run.random, now);
  setUpMovers(run.movers, run.random);
  bool fieldsReady = allocateFields(run.fields);
  run.frame.reset(new (std::nothrow) FrameBuffer{});
  if (run.background == nullptr || !fieldsReady || run.frame == nullptr) return std::nullopt;
  return run;
}

void computeFrame(SaverRun& run) {
  swapFields(run.fields);
  // Rain and movers only name their drops; the one pass below steps the
  // surface, presses the drops in as the step passes their rows, and shades.
  FrameDrops drops = {};
  updateRain(run.rain, run.movers, run.random, drops);
  updateMovers(run.movers, run.trigTables, run.random, run.light, drops);
  if (run.settings.displayMode & 2) advanceCycle(run.cycle, run.pictures, run.kernels.blendPixels, *run.background);
  propagateAndShade(run.kernels, run.fields, drops, *run.background, run.light, *run.frame);
}

void computeFrameStraight(SaverRun& run) {
  swapFields(run.fields);
  HeightField& current = *run.fields.current;
  propagateRows(current.cell, run.fields.previous->cell, 1, kHeight - 1);
  FrameDrops drops = {};
  updateRain(run.rain, run.movers, run.random, drops);
  updateMovers(run.movers, run.trigTables, run.random, run.light, drops);
  for (const Drop& drop : std::span(drops.drop, drops.count))
    stampDrop(current, drop.x, drop.y, drop.radius, drop.depth);
  if (run.settings.displayMode & 2) advanceCycle(run.cycle, run.pictures, blendPixels, *run.background);
  shadeRows(run.frame->pixel, current.cell, run.background->pixel, run.light, 1, kHeight - 1);
}

std::optional<SaverRun> startSaverRun(const SettingsFileBytes& settingsFile, uint32_t seed, BackgroundChoice background,
                                      RunPictures pictures, const Pixel* userPicture, const FrameKernels& kernels) {
  SaverSettings settings = applyBackgroundChoice(loadSettings(settingsFile, seed), background);
  return setUpSaverRun(seed, settings, pictures, userPicture, kernels);
}
