// The web port: Kelvo's own run, compiled to WebAssembly (kelvo.js, made
// from kelvo_web.cpp and the core), drawn on a canvas that the window's
// shape letterboxes, stepped about 60 times a second by the step rule of
// the other scaled ports, with the settings of kelvo.ini kept in the
// browser, the user's own picture, and a full-screen saver that input ends.
// With ?seed=S&frames=N&settings=HEX it computes N frames at once and puts
// the last one's CRC-32 in the title, to be held against kelvo-frames.
"use strict";

const kelvoPage = (() => {
  const kWidth = 512;
  const kHeight = 384;
  const kFrameBytes = kWidth * kHeight * 4;
  const kSettingsKey = "kelvo.ini";
  const kChoices = ["0100", "0101", "0102", "02"];  // kelvo.ini's bytes for each choice
  const kMostTestFrames = 100000;                   // some minutes of computing at most
  const kMostSettingsBytes = 256;                   // as kelvo_web.cpp takes

  const element = (id) => document.getElementById(id);
  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");

  function showLine(text) {
    const message = element("message");
    message.textContent = text;
    message.hidden = false;
  }

  // Whatever goes wrong ends in one line on the page and in the title,
  // never a blank page.
  let failed = false;
  function fail(reason) {
    if (failed) return;
    failed = true;
    const line = "kelvo error: " + String(reason).split("\n")[0];
    document.title = line;
    showLine(line);
  }
  const reasonOf = (error) => (error && error.message) || String(error);
  window.addEventListener("error", (event) => fail(event.message || "a script failed"));
  window.addEventListener("unhandledrejection", (event) => fail(reasonOf(event.reason)));

  // ---------------------------------------------------------------------
  // A run: one module instance each (kelvo_web.cpp says why).

  async function makeRun(seed, settingsBytes, ownPicture) {
    const module = await createKelvo();
    const run = module._kelvo_new_run();
    if (run === 0) throw new Error("out of memory");
    const at = module._kelvo_settings_file(run, settingsBytes === null ? -1 : settingsBytes.length);
    if (at === 0) throw new Error("the settings are too long");
    if (settingsBytes !== null) module.HEAPU8.set(settingsBytes, at);
    if (ownPicture !== null) module.HEAPU32.set(ownPicture, module._kelvo_own_picture(run) >>> 2);
    if (!module._kelvo_start(run, seed)) throw new Error("the run could not be set up: out of memory");
    const rgba = module._kelvo_frame_rgba(run);
    return {
      module,
      run,
      seed,
      settings: settingsBytes === null ? null : hex(settingsBytes),
      ownPicture: ownPicture !== null,
      steps: 0,
      // The memory never grows, so this view of the frame stays valid.
      image: new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, rgba, kFrameBytes), kWidth, kHeight),
    };
  }

  function step(current, frames) {
    current.module._kelvo_step(current.run, frames);
    current.steps += frames;
  }

  function present(current) {
    current.module._kelvo_frame_rgba(current.run);
    element("frame").getContext("2d").putImageData(current.image, 0, 0);
  }

  const frameCrc = (current) => (current.module._kelvo_frame_crc(current.run) >>> 0).toString(16).padStart(8, "0");

  // The canvas where the other ports put the frame on a screen of this
  // many device pixels: as large as it fits, 4:3, centred, black bars.
  function layOut(current) {
    const stage = element("stage");
    const ratio = window.devicePixelRatio || 1;
    const box = current.module._kelvo_fit_frame(
      current.run, Math.round(stage.clientWidth * ratio), Math.round(stage.clientHeight * ratio));
    const [x, y, width, height] = current.module.HEAP32.subarray(box >>> 2, (box >>> 2) + 4);
    const style = element("frame").style;
    style.left = x / ratio + "px";
    style.top = y / ratio + "px";
    style.width = width / ratio + "px";
    style.height = height / ratio + "px";
  }

  // ---------------------------------------------------------------------
  // Pacing: which refreshes show a new step. The refresh period is the
  // median of the latest intervals between requestAnimationFrame's times;
  // the step rule (refreshesPerStep, run/pacing.h) turns its rate into a
  // step every k-th refresh, k chosen again only when the rate moves by
  // more than 3 %, so that a rate on a boundary (90 Hz) does not flicker
  // between two. Longer gaps (a hidden tab, a stall) measure nothing, and
  // the refresh after one shows one step: never a burst to catch up.

  class StepPacer {
    constructor(refreshesPerStep) {
      this.refreshesPerStep = refreshesPerStep;
      this.intervals = new Float64Array(31);
      this.sorted = new Float64Array(31);
      this.count = 0;
      this.next = 0;
      this.last = null;
      this.stepEvery = refreshesPerStep(0);
      this.rateOfStepEvery = 0;
      this.sinceStep = 0;
    }

    // A refresh at time (in ms); true when it shows a new step.
    refresh(time) {
      if (this.last !== null) {
        const interval = time - this.last;
        if (interval > 0 && interval < 100) {
          this.intervals[this.next] = interval;
          this.next = (this.next + 1) % this.intervals.length;
          this.count = Math.min(this.count + 1, this.intervals.length);
        }
      }
      this.last = time;
      const rate = this.rate();
      if (rate > 0 && Math.abs(rate - this.rateOfStepEvery) > 0.03 * this.rateOfStepEvery) {
        this.stepEvery = this.refreshesPerStep(rate);
        this.rateOfStepEvery = rate;
      }
      this.sinceStep += 1;
      if (this.sinceStep < this.stepEvery) return false;
      this.sinceStep = 0;
      return true;
    }

    // In Hz; 0 until eight intervals are known.
    rate() {
      if (this.count < 8) return 0;
      const sorted = this.sorted.subarray(0, this.count);
      sorted.set(this.intervals.subarray(0, this.count));
      sorted.sort();
      return 1000 / sorted[this.count >> 1];
    }
  }

  // ---------------------------------------------------------------------
  // The page as people use it.

  let current = null;  // the run on the canvas
  let runsAsked = 0;   // so that only the latest of runs asked for quickly takes the canvas
  let ownPicture = null;
  let pacer = null;
  const refreshesPerStep = (rate) => current.module._kelvo_refreshes_per_step(rate);

  function storedSettings() {
    try {
      const value = window.localStorage.getItem(kSettingsKey);
      return kChoices.includes(value) ? value : null;
    } catch {
      return null;
    }
  }

  function storeSettings(choice) {
    try {
      window.localStorage.setItem(kSettingsKey, choice);
      return true;
    } catch {
      return false;
    }
  }

  const bytesOf = (text) => Uint8Array.from(text.match(/../g) || [], (pair) => parseInt(pair, 16));

  // A new run, as the saver starts one: seeded with the calendar time.
  async function startRun() {
    const asked = ++runsAsked;
    const choice = storedSettings();
    const made = await makeRun(Math.floor(Date.now() / 1000) >>> 0, choice === null ? null : bytesOf(choice),
                               ownPicture);
    if (asked !== runsAsked) return;
    made.number = asked;
    current = made;
    layOut(current);
    present(current);
  }

  function showSettings(note) {
    const choice = storedSettings();
    for (const radio of document.querySelectorAll("input[name=background]")) radio.checked = radio.value === choice;
    element("settings-note").textContent =
        note || (choice === null ? "None chosen: each run shows one of the three at random." : "");
  }

  function onFrame(time) {
    window.requestAnimationFrame(onFrame);
    if (current === null || failed || !pacer.refresh(time)) return;
    step(current, 1);
    present(current);
  }

  // The user's image, decoded by the browser, made to cover 512 x 384 as
  // the other ports do (ports/linux/user_picture/user_picture.cpp): scaled by
  // max(512 / width, 384 / height), cropped to the middle in whole pixels of
  // the scaled image, laid over black. Pixels 0x00RRGGBB.
  const kMostPicturePixels = 2 ** 27;
  const kMostPictureStretch = 64;
  const kMostPictureFileBytes = 2 ** 30;

  async function pictureFromFile(file) {
    const refuse = (why) => new Error(`cannot use image '${file.name}': ${why}`);
    if (file.size === 0) throw refuse("the file is empty");
    if (file.size > kMostPictureFileBytes) throw refuse(`the file has more than ${kMostPictureFileBytes} bytes`);
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, {imageOrientation: "from-image"});
    } catch {
      throw refuse("this browser cannot read it as an image");
    }
    const width = bitmap.width;
    const height = bitmap.height;
    const size = `${width} x ${height} pixels`;
    if (width * height > kMostPicturePixels)
      throw refuse(`the image has ${size}, more than ${kMostPicturePixels} in all`);
    if (width > height * kMostPictureStretch || height > width * kMostPictureStretch)
      throw refuse(`the image has ${size}, too thin to cover the screen (more than ${kMostPictureStretch} to 1)`);
    let scale, left, top;
    if (width * kHeight >= height * kWidth) {
      scale = kHeight / height;
      left = Math.floor((width * kHeight - height * kWidth) / (2 * height));
      top = 0;
    } else {
      scale = kWidth / width;
      left = 0;
      top = Math.floor((height * kWidth - width * kHeight) / (2 * width));
    }
    const canvas = document.createElement("canvas");
    canvas.width = kWidth;
    canvas.height = kHeight;
    const context = canvas.getContext("2d", {willReadFrequently: true});
    context.fillStyle = "#000";
    context.fillRect(0, 0, kWidth, kHeight);
    context.imageSmoothingQuality = "high";
    context.drawImage(bitmap, left / scale, top / scale, kWidth / scale, kHeight / scale, 0, 0, kWidth, kHeight);
    bitmap.close();
    const rgba = context.getImageData(0, 0, kWidth, kHeight).data;
    const picture = new Uint32Array(kWidth * kHeight);
    for (let i = 0; i < picture.length; ++i)
      picture[i] = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
    return picture;
  }

  async function useOwnPicture(file) {
    const message = element("picture-message");
    message.textContent = "";
    try {
      ownPicture = await pictureFromFile(file);
    } catch (error) {
      // As on the other ports: said, and the run goes on as it was.
      message.textContent = reasonOf(error);
      return;
    }
    element("built-in").hidden = false;
    await startRun();
  }

  // Full screen as a saver: the pointer hidden; a key, a mouse button, a
  // touch or a real move of the mouse leaves it. The first position the
  // mouse reports in full screen is where it rests (browsers give no
  // position of their own at the switch, and screen coordinates do not hold
  // across it); a move counts once the pointer is more than two frame
  // pixels, as the screen shows them, from there: the other ports' box round
  // the centre where the pointer may settle.
  let saver = null;

  function endSaver() {
    if (saver === null) return;
    saver = null;
    element("stage").classList.remove("saver");
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  function onSaverPointerMove(event) {
    if (saver === null || event.pointerType !== "mouse") return;
    if (saver.rest === null) {
      saver.rest = {x: event.clientX, y: event.clientY};
      return;
    }
    const deadZone = Math.max(2, 2 * element("frame").clientWidth / kWidth);
    if (Math.abs(event.clientX - saver.rest.x) > deadZone || Math.abs(event.clientY - saver.rest.y) > deadZone)
      endSaver();
  }

  async function startSaver() {
    const stage = element("stage");
    try {
      await stage.requestFullscreen({navigationUI: "hide"});
    } catch (error) {
      element("picture-message").textContent = "This browser did not go full screen: " + reasonOf(error);
      return;
    }
    saver = {rest: null};
    stage.classList.add("saver");
  }

  function setUpPage() {
    element("panel").hidden = false;
    showSettings();
    for (const radio of document.querySelectorAll("input[name=background]")) {
      radio.addEventListener("change", () => {
        const kept = storeSettings(radio.value);
        showSettings(kept ? "" : "Not kept: this browser keeps nothing for this page.");
        startRun().catch((error) => fail(reasonOf(error)));
      });
    }
    const input = element("picture");
    input.addEventListener("change", () => {
      if (input.files.length > 0) useOwnPicture(input.files[0]).catch((error) => fail(reasonOf(error)));
      input.value = "";
    });
    element("built-in").addEventListener("click", () => {
      ownPicture = null;
      element("built-in").hidden = true;
      element("picture-message").textContent = "";
      startRun().catch((error) => fail(reasonOf(error)));
    });
    // An image dropped anywhere on the page.
    let dragDepth = 0;
    document.addEventListener("dragenter", (event) => {
      event.preventDefault();
      if (++dragDepth === 1) document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", () => {
      if (--dragDepth === 0) document.body.classList.remove("dragging");
    });
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      dragDepth = 0;
      document.body.classList.remove("dragging");
      const files = event.dataTransfer ? event.dataTransfer.files : [];
      if (files.length > 0) useOwnPicture(files[0]).catch((error) => fail(reasonOf(error)));
    });

    const fullScreen = element("full-screen");
    fullScreen.hidden = !document.fullscreenEnabled;
    fullScreen.addEventListener("click", () => startSaver());
    document.addEventListener("fullscreenchange", () => {
      if (!document.fullscreenElement) endSaver();
      if (current !== null) layOut(current);
    });
    document.addEventListener("keydown", () => endSaver(), true);
    document.addEventListener("pointerdown", () => endSaver(), true);
    document.addEventListener("pointermove", onSaverPointerMove, true);
    window.addEventListener("resize", () => {
      if (current !== null) layOut(current);
    });

    startRun().then(() => {
      pacer = new StepPacer(refreshesPerStep);
      window.requestAnimationFrame(onFrame);
    }, (error) => fail(reasonOf(error)));
  }

  // ---------------------------------------------------------------------
  // The test mode: ?seed=S&frames=N&settings=HEX.

  // The run it asks for, or the reason it cannot be run.
  function parseTest(query) {
    const usage = "(seed=S&frames=N&settings=HEX)";
    const values = {};
    for (const [name, value] of query) {
      if (!["seed", "frames", "settings"].includes(name)) throw new Error(`unknown parameter '${name}' ${usage}`);
      if (name in values) throw new Error(`'${name}' is given twice`);
      values[name] = value;
    }
    for (const name of ["seed", "frames", "settings"])
      if (!(name in values)) throw new Error(`'${name}' is missing ${usage}`);
    // Any whole number of 64 bits, of which the run keeps the low 32, as kelvo-frames --seed.
    const seedText = values.seed;
    const seed = /^[+-]?[0-9]{1,20}$/.test(seedText) ? BigInt(seedText) : null;
    if (seed === null || seed < -(2n ** 63n) || seed >= 2n ** 63n)
      throw new Error(`bad seed '${seedText}' (a whole number)`);
    const framesText = values.frames;
    const frames = /^[0-9]{1,7}$/.test(framesText) ? Number(framesText) : 0;
    if (frames < 1 || frames > kMostTestFrames)
      throw new Error(`bad frame count '${framesText}' (a whole number from 1 to ${kMostTestFrames})`);
    const settingsText = values.settings;
    if (!/^([0-9a-fA-F]{2})*$/.test(settingsText) || settingsText.length > 2 * kMostSettingsBytes)
      throw new Error(`bad settings '${settingsText}' (kelvo.ini's bytes in hex, such as 0101; empty for no file)`);
    return {
      seed: Number(BigInt.asUintN(32, seed)),
      frames,
      settings: settingsText === "" ? null : bytesOf(settingsText),
    };
  }

  async function runTest(query) {
    let test;
    try {
      test = parseTest(query);
    } catch (error) {
      fail(reasonOf(error));
      return;
    }
    const made = await makeRun(test.seed, test.settings, null);
    current = made;
    layOut(made);
    window.addEventListener("resize", () => layOut(made));
    // In slices, so that the page answers and shows how far it is.
    const slice = 50;
    while (made.steps < test.frames) {
      step(made, Math.min(slice, test.frames - made.steps));
      showLine(`computing frame ${made.steps} of ${test.frames}`);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    present(made);
    const line = `kelvo ${test.frames} ${frameCrc(made)}`;
    showLine(line);
    document.title = line;
  }

  function begin() {
    if (failed) return;
    if (typeof WebAssembly !== "object") return fail("this browser cannot run WebAssembly");
    if (typeof createKelvo !== "function") return fail("kelvo.js, the compiled program, did not load");
    const query = new URLSearchParams(window.location.search);
    if ([...query.keys()].length > 0) {
      runTest(query).catch((error) => fail(reasonOf(error)));
    } else {
      setUpPage();
    }
  }

  // What the tests reach: the run on the canvas as it stands, and the pacing.
  function snapshot() {
    if (current === null) return null;
    return {run: current.number, seed: current.seed, steps: current.steps, settings: current.settings,
            ownPicture: current.ownPicture, crc: frameCrc(current), saver: saver !== null};
  }

  return {begin, fail, snapshot, StepPacer, refreshesPerStep};
})();
