// kelvo-bench: the cost of a frame. Each kernel alone and whole frames in
// both display modes, for every kernel set this processor runs, the plain
// one included, so that each speed-up is a ratio taken in one run. Times are
// microseconds per call or per frame; with --benchmark_repetitions (15 is a
// good number on a shared machine) the table at the end takes the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame_runs.h"
#include "frame/frame_kernels.h"
#include "render/pictures.h"
#include "run/saver_run.h"
#include "screen/frame_scaling.h"
#include "sim/drop.h"

namespace {

// Frames measured in each repetition of a frame benchmark. Every frame
// benchmark of a display mode continues one run, warmed up once: all kernel
// sets give the same frames, so a repetition with one set takes up the run
// where a repetition with another left it. With
// --benchmark_enable_random_interleaving the repetitions of all benchmarks
// are taken in a shuffled order, so that the machine's other work meets
// each of them alike; a change of mode starts that mode's run afresh.
constexpr int kMeasuredFrames = 100;

SaverRun startRun(const DisplayMode& mode, const FrameKernels& kernels) {
  std::optional<SaverRun> run = startBenchRun(mode, kernels);
  if (run) return std::move(*run);
  std::fprintf(stderr, "kelvo-bench: out of memory\n");
  std::exit(1);
}

// The run that the frame benchmarks of a display mode continue.
struct WarmRun {
  std::optional<SaverRun> run;
  const DisplayMode* mode = nullptr;
};

// The state of a real run after the warm-up, which every kernel benchmark
// starts from: the fields, the light, and a picture to look at and blend.
// Kept in grids of the run's own types, aligned as the run's are.
struct Scene {
  explicit Scene(const SaverRun& run)
      : current(std::make_unique<HeightField>(*run.fields.current)),
        previous(std::make_unique<HeightField>(*run.fields.previous)),
        light(run.light),
        background(std::make_unique<BackgroundImage>(*run.background)) {}
  std::unique_ptr<HeightField> current, previous;
  LightPosition light;
  std::unique_ptr<BackgroundImage> background;
};

void benchPropagate(benchmark::State& state, const Scene* scene, const FrameKernels* kernels) {
  auto current = std::make_unique<HeightField>(*scene->current);
  auto previous = std::make_unique<HeightField>(*scene->previous);
  int32_t* older = current->cell;
  int32_t* newer = previous->cell;
  for (auto _ : state) {
    std::swap(older, newer);
    kernels->propagateRows(newer, older, 1, kHeight - 1);
    benchmark::DoNotOptimize(newer);
    benchmark::ClobberMemory();
  }
}

void benchShade(benchmark::State& state, const Scene* scene, const FrameKernels* kernels) {
  auto frame = std::make_unique<FrameBuffer>();
  for (auto _ : state) {
    kernels->shadeRows(frame->pixel, scene->current->cell, scene->background->pixel, scene->light, 1, kHeight - 1);
    benchmark::DoNotOptimize(frame->pixel);
    benchmark::ClobberMemory();
  }
}

// The fused kernel over every row pair: a frame's wave step and shading
// without its drops.
void benchPropagateAndShade(benchmark::State& state, const Scene* scene, const FrameKernels* kernels) {
  auto current = std::make_unique<HeightField>(*scene->current);
  auto previous = std::make_unique<HeightField>(*scene->previous);
  auto frame = std::make_unique<FrameBuffer>();
  const Pixel* background = scene->background->pixel;
  int32_t* older = current->cell;
  int32_t* newer = previous->cell;
  for (auto _ : state) {
    std::swap(older, newer);
    kernels->propagateRows(newer, older, 1, 2);
    kernels->propagateAndShadeRows(frame->pixel, newer, older, background, scene->light, 1, kHeight - 2);
    kernels->shadeRows(frame->pixel, newer, background, scene->light, kHeight - 2, kHeight - 1);
    benchmark::DoNotOptimize(frame->pixel);
    benchmark::ClobberMemory();
  }
}

void benchBlend(benchmark::State& state, const FrameKernels* kernels) {
  auto target = std::make_unique<BackgroundImage>();
  int16_t t = 0;
  for (auto _ : state) {
    t = static_cast<int16_t>((t + 1) & 0xFF);
    kernels->blendPixels(target->pixel, builtInPicture(0), builtInPicture(2), t, 0, kCellCount);
    benchmark::DoNotOptimize(target->pixel);
    benchmark::ClobberMemory();
  }
}

// One frame's worth of drops at most: a raindrop and the two movers'.
void benchDrops(benchmark::State& state) {
  auto field = std::make_unique<HeightField>();
  int32_t x = 20;
  for (auto _ : state) {
    x = x >= 490 ? 20 : x + 7;
    stampDrop(*field, x, 100, 10, 6500);
    stampDrop(*field, x, 200, 10, 1000);
    stampDrop(*field, 512 - x, 300, 10, 1000);
    benchmark::ClobberMemory();
  }
}

template <void (*frame)(SaverRun&)>
void benchFrame(benchmark::State& state, WarmRun* warm, const DisplayMode* mode, FrameKernels kernels) {
  if (warm->mode != mode) {
    warm->run.reset();
    warm->run.emplace(startRun(*mode, kernels));
    warm->mode = mode;
  }
  SaverRun& run = *warm->run;
  run.kernels = kernels;
  for (auto _ : state) {
    frame(run);
    benchmark::ClobberMemory();
  }
}

// The Linux saver's presentation: one frame scaled into a picture of the
// given size, in memory of the picture's size (bound by memory as the
// saver's is, the picture not fitting in the caches at full screen).
void benchScale(benchmark::State& state) {
  int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  auto scaler = std::make_unique<FrameScaler>();
  prepareScaler(*scaler, width, height);
  auto frame = std::make_unique<FrameBuffer>();
  for (int i = 0; i < kCellCount; ++i) frame->pixel[i] = static_cast<Pixel>(i * 2654435761u);
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
  for (auto _ : state) {
    scaleFrame(*scaler, *frame, picture.data(), width * 4);
    benchmark::ClobberMemory();
  }
}

// The console report, then a table of every benchmark in microseconds, the
// medians when repeated, with the plain kernels' time over each other set's.
// The speed-ups take processor time, which leaves out the time the run waits
// for a core that others share.
class SpeedUpReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      bool wanted = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : run.repetitions <= 1;
      if (wanted && !run.error_occurred)
        times_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-32s %10s %10s %10s\n", "benchmark", "real us", "cpu us", "speed-up");
    for (const auto& [name, time] : times_) {
      std::printf("%-32s %10.1f %10.1f", name.c_str(), time.real, time.cpu);
      auto plain = times_.find(name.substr(0, name.rfind('/') + 1) + "scalar");
      if (plain != times_.end() && plain->first != name) std::printf(" %9.2fx", plain->second.cpu / time.cpu);
      std::printf("\n");
    }
  }

 private:
  struct Times {
    double real, cpu;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("plain kernels built as", KELVO_BUILD_FLAGS);
  benchmark::AddCustomContext("preferred kernel set", chooseFrameKernels().name);
  FrameKernelSets sets = availableFrameKernels();
  benchmark::AddCustomContext("kernel sets", [&sets] {
    std::string names;
    for (const FrameKernels& kernels : sets) names += std::string(names.empty() ? "" : ", ") + kernels.name;
    return names;
  }());

  // Captured now, outside every measurement.
  const FrameKernels plain = plainFrameKernels();
  const Scene scene(startRun(kDisplayModes[0], plain));
  WarmRun warm;

  for (const FrameKernels& set : sets) {
    // The sets live in main's frame as long as the benchmarks run.
    const FrameKernels* kernels = &set;
    std::string name = set.name;
    benchmark::RegisterBenchmark(("propagate/" + name).c_str(), benchPropagate, &scene, kernels)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("shade/" + name).c_str(), benchShade, &scene, kernels)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("propagate_and_shade/" + name).c_str(), benchPropagateAndShade, &scene, kernels)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("blend/" + name).c_str(), benchBlend, kernels)->Unit(benchmark::kMicrosecond);
  }

  benchmark::RegisterBenchmark("drops/three", benchDrops)->Unit(benchmark::kMicrosecond);
  // A settings tool's preview, and the 4:3 picture on a 1920 x 1080 and a 2560 x 1440 screen.
  benchmark::RegisterBenchmark("scale", benchScale)
      ->Args({320, 240})
      ->Args({1440, 1080})
      ->Args({1920, 1440})
      ->Unit(benchmark::kMicrosecond);
  for (const DisplayMode& mode : kDisplayModes) {
    std::string group = std::string("frame_") + mode.name + "/";
    // The reference: the frame as first written, see computeFrameStraight.
    benchmark::RegisterBenchmark((group + "scalar").c_str(), benchFrame<computeFrameStraight>, &warm, &mode, plain)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kMeasuredFrames);
    // computeFrame: the fused pass, with each kernel set.
    for (const FrameKernels& kernels : sets) {
      std::string name = group + kernels.name + (&kernels == sets.begin() ? "-fused" : "");
      benchmark::RegisterBenchmark(name.c_str(), benchFrame<computeFrame>, &warm, &mode, kernels)
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(kMeasuredFrames);
    }
  }

  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
