// The web port: Kelvo's own saver run, compiled to WebAssembly with the
// shell and its glue (kelvo.js, made from kelvo_web.cpp, the shell and the
// core), drawn on a canvas that the window's shape letterboxes, stepped at
// the browser's refreshes by the pacer of the other ports, with the settings
// of kelvo.ini kept in the browser, the user's own picture, and a
// full-screen saver that input ends. The rules live in the glue and the
// core; this file is the page's side of them: the browser's events, its
// storage, its decoder and its canvas.
// With ?seed=S&frames=N&settings=HEX it computes N frames at once and puts
// the last one's CRC-32 in the title, to be held against kelvo-frames.
"use strict";

const kelvoPage = (() => {
  const kWidth = 512;
  const kHeight = 384;
  const kFrameBytes = kWidth * kHeight * 4;
  const kSettingsKey = "kelvo.ini";
  const kMostTestFrames = 100000;    // some minutes of computing at most
  const kMostSettingsBytes = 256;    // as kelvo_web.cpp takes
  const kMostTextBytes = 1 << 20;    // as kelvo_web.cpp takes

  const element = (id) => document.getElementById(id);
  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  const bytesOf = (text) => Uint8Array.from(text.match(/../g) || [], (pair) => parseInt(pair, 16));

  function showLine(text) {
    const message = element("message");
    message.textContent = text;
    message.hidden = false;
  }

  // ---------------------------------------------------------------------
  // Text to and from the glue.

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function putText(made, text) {
    const bytes = encoder.encode(text).subarray(0, kMostTextBytes);
    made.module.HEAPU8.set(bytes, made.module._kelvo_text(made.run, bytes.length));
  }

  function textAt(made, at) {
    const heap = made.module.HEAPU8;
    let end = at;
    while (heap[end] !== 0) ++end;
    return decoder.decode(heap.subarray(at, end));
  }

  // The latest run made: its glue makes lines of text and answers the
  // panel's questions, whichever run the canvas shows.
  let glue = null;

  // Text as it may stand in a one-line message: control characters escaped
  // as the native programs escape them (text/one_line.h). Before any module
  // has loaded, only the page's own reasons and the browser's come here;
  // those are cut at their first line.
  function oneLine(text) {
    if (glue === null) return String(text).split("\n")[0];
    putText(glue, String(text));
    return textAt(glue, glue.module._kelvo_one_line(glue.run));
  }

  // Whatever goes wrong ends in one line on the page and in the title,
  // never a blank page.
  let failed = false;
  function fail(reason) {
    if (failed) return;
    failed = true;
    const line = "kelvo error: " + oneLine(reason);
    document.title = line;
    showLine(line);
  }
  const reasonOf = (error) => (error && error.message) || String(error);
  window.addEventListener("error", (event) => fail(event.message || "a script failed"));
  window.addEventListener("unhandledrejection", (event) => fail(reasonOf(event.reason)));

  // ---------------------------------------------------------------------
  // A run: one module instance each (kelvo_web.cpp says why).

  async function newRun() {
    const module = await createKelvo();
    const run = module._kelvo_new_run();
    if (run === 0) throw new Error("out of memory");
    glue = {module, run};
    return glue;
  }

  // kelvo.ini's bytes, or null for no file.
  function putSettings(made, settingsBytes) {
    const at = made.module._kelvo_settings_file(made.run, settingsBytes === null ? -1 : settingsBytes.length);
    if (at === 0) throw new Error("the settings are too long");
    if (settingsBytes !== null) made.module.HEAPU8.set(settingsBytes, at);
    made.settings = settingsBytes === null ? null : hex(settingsBytes);
  }

  function start(made, seed, ownPicture) {
    const {module, run} = made;
    if (ownPicture !== null) module.HEAPU32.set(ownPicture, module._kelvo_own_picture(run) >>> 2);
    if (!module._kelvo_start(run, seed)) throw new Error("the run could not be set up: out of memory");
    made.seed = seed;
    made.ownPicture = ownPicture !== null;
    // The memory never grows, so this view of the frame stays valid.
    made.image = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, module._kelvo_frame_rgba(run), kFrameBytes),
                               kWidth, kHeight);
  }

  const draw = (made) => element("frame").getContext("2d").putImageData(made.image, 0, 0);
  const framesShown = (made) => made.module._kelvo_frames_shown(made.run);
  const frameCrc = (made) => (made.module._kelvo_frame_crc(made.run) >>> 0).toString(16).padStart(8, "0");

  // The stage in device pixels, as the letterbox takes it.
  function stageSize() {
    const stage = element("stage");
    const ratio = window.devicePixelRatio || 1;
    return [Math.round(stage.clientWidth * ratio), Math.round(stage.clientHeight * ratio), ratio];
  }

  // The canvas where the other ports put the frame on a screen of this
  // many device pixels: as large as it fits, 4:3, centred, black bars.
  function layOut(made) {
    const [stageWidth, stageHeight, ratio] = stageSize();
    const box = made.module._kelvo_fit_frame(made.run, stageWidth, stageHeight);
    const [x, y, width, height] = made.module.HEAP32.subarray(box >>> 2, (box >>> 2) + 4);
    const style = element("frame").style;
    style.left = x / ratio + "px";
    style.top = y / ratio + "px";
    style.width = width / ratio + "px";
    style.height = height / ratio + "px";
  }

  // ---------------------------------------------------------------------
  // The page as people use it.

  let current = null;  // the run on the canvas
  let runsAsked = 0;   // so that only the latest of runs asked for quickly takes the canvas
  let ownPicture = null;
  let saver = false;   // the full-screen saver shows

  // What local storage keeps, kelvo.ini's bytes in hex, put in the run as
  // its settings file; which choice of the panel wrote it, as the glue
  // tells, or "none", and then no file: nothing kept, or a value that no
  // choice writes.
  function putStoredSettings(made) {
    let stored = null;
    try {
      stored = window.localStorage.getItem(kSettingsKey);
    } catch {
      stored = null;
    }
    const valid = stored !== null && /^([0-9a-f]{2})+$/.test(stored) && stored.length <= 2 * kMostSettingsBytes;
    putSettings(made, valid ? bytesOf(stored) : null);
    const choice = textAt(made, made.module._kelvo_settings_choice(made.run));
    if (choice === "none") putSettings(made, null);
    return choice;
  }

  // Keeps the panel's choice as kelvo.ini's bytes, as the glue gives them;
  // a name without a file ("none") removes the stored one.
  function storeChoice(name) {
    putText(glue, name);
    const file = textAt(glue, glue.module._kelvo_choice_file(glue.run));
    try {
      if (file === "") {
        window.localStorage.removeItem(kSettingsKey);
      } else {
        window.localStorage.setItem(kSettingsKey, file);
      }
      return true;
    } catch {
      return false;
    }
  }

  // The panel's background choices as the glue describes them
  // (kBackgroundOptions, settings/settings.h), in its order and words, and
  // last the page's own "none", which keeps no file; made once, when the
  // first module has loaded.
  function offerChoices(made) {
    const panel = element("backgrounds");
    if (panel.querySelector("input") !== null) return;
    const choices = textAt(made, made.module._kelvo_choices(made.run)).split("\n").filter((line) => line !== "")
        .map((line) => line.split("\t"));
    for (const [value, label] of [...choices, ["none", "None (one at random)"]]) {
      const radio = document.createElement("input");
      radio.type = "radio";
      radio.name = "background";
      radio.value = value;
      const row = document.createElement("label");
      row.append(radio, " " + label);
      panel.append(row);
    }
  }

  function showSettings(choice, note) {
    for (const radio of document.querySelectorAll("input[name=background]")) radio.checked = radio.value === choice;
    element("settings-note").textContent =
        note || (choice === "none" ? "None chosen: each run shows one of the three at random." : "");
  }

  // A new run, as the saver starts one: seeded with the calendar time.
  async function startRun(note) {
    const asked = ++runsAsked;
    const made = await newRun();
    offerChoices(made);
    const choice = putStoredSettings(made);
    start(made, Math.floor(Date.now() / 1000) >>> 0, ownPicture);
    if (asked !== runsAsked) return;
    made.number = asked;
    current = made;
    layOut(current);
    showSettings(choice, note);
    // The saver showing goes on over the new run, with an input of its own.
    if (saver) current.module._kelvo_saver_begin(current.run);
  }

  function onFrame(time) {
    window.requestAnimationFrame(onFrame);
    if (current === null || failed) return;
    if (current.module._kelvo_refresh(current.run, time)) draw(current);
  }

  // The glue's line refusing the file named, asked by ask(), as an error;
  // null when the glue has none.
  function refusal(name, ask) {
    putText(glue, name);
    const line = textAt(glue, ask());
    return line === "" ? null : new Error(line);
  }

  // The user's image, decoded by the browser as it stands in the file: no
  // colour correction (GdkPixbuf makes none either), turned upright as its
  // camera marked it. The glue holds the file and the image against the
  // other ports' limits and words (screen/picture_limits.h) and says which
  // part of it covers the frame (screen/picture_cover.h); the browser scales
  // that part to 512 x 384 over black. Pixels 0x00RRGGBB.
  async function pictureFromFile(file) {
    const badFile = refusal(file.name, () => glue.module._kelvo_picture_file_refusal(glue.run, file.size));
    if (badFile !== null) throw badFile;
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, {colorSpaceConversion: "none", imageOrientation: "from-image"});
    } catch {
      throw refusal(file.name, () => glue.module._kelvo_picture_unreadable(glue.run));
    }
    const width = bitmap.width;
    const height = bitmap.height;
    const badSize = refusal(file.name, () => glue.module._kelvo_picture_size_refusal(glue.run, width, height));
    if (badSize !== null) {
      bitmap.close();
      throw badSize;
    }
    const source = glue.module._kelvo_picture_source(glue.run, width, height);
    const [x, y, sourceWidth, sourceHeight] = glue.module.HEAPF64.subarray(source >>> 3, (source >>> 3) + 4);
    const canvas = document.createElement("canvas");
    canvas.width = kWidth;
    canvas.height = kHeight;
    const context = canvas.getContext("2d", {willReadFrequently: true});
    context.fillStyle = "#000";
    context.fillRect(0, 0, kWidth, kHeight);
    context.imageSmoothingQuality = "high";
    context.drawImage(bitmap, x, y, sourceWidth, sourceHeight, 0, 0, kWidth, kHeight);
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
      message.textContent = oneLine(reasonOf(error));
      return;
    }
    element("built-in").hidden = false;
    await startRun();
  }

  // Full screen as a saver: the pointer hidden; the glue's saver input
  // (shell/saver_input.h) takes a key, a mouse button, a touch or a pen, and
  // mouse moves, which it judges from where the pointer first shows (the
  // browser cannot put it on the centre); the page leaves full screen once
  // that input says the saver ended.

  function endSaver() {
    if (!saver) return;
    saver = false;
    element("stage").classList.remove("saver");
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  function saverTook(ended) {
    if (ended) endSaver();
  }

  async function startSaver() {
    const stage = element("stage");
    try {
      await stage.requestFullscreen({navigationUI: "hide"});
    } catch (error) {
      element("picture-message").textContent = "This browser did not go full screen: " + oneLine(reasonOf(error));
      return;
    }
    // No key may press the button again behind the saver.
    if (document.activeElement) document.activeElement.blur();
    saver = true;
    stage.classList.add("saver");
    current.module._kelvo_saver_begin(current.run);
  }

  function listenAsSaver() {
    // Keys are the saver's while it shows.
    document.addEventListener("keydown", (event) => {
      if (!saver) return;
      event.preventDefault();
      saverTook(current.module._kelvo_saver_key(current.run, event.keyCode, event.altKey));
    }, true);
    // The mouse's buttons, each of them (a press while another is held
    // makes no pointerdown).
    document.addEventListener("mousedown", (event) => {
      if (!saver) return;
      saverTook(current.module._kelvo_saver_button(current.run, event.button, event.buttons, event.shiftKey,
                                                    event.ctrlKey));
    }, true);
    // Touches and pens, each as a press of the primary button.
    document.addEventListener("pointerdown", (event) => {
      if (!saver || event.pointerType === "mouse") return;
      saverTook(current.module._kelvo_saver_button(current.run, 0, 1, event.shiftKey, event.ctrlKey));
    }, true);
    // Only the mouse moves the pointer: a finger or a pen on the glass
    // ends the saver by touching it.
    document.addEventListener("pointermove", (event) => {
      if (!saver || event.pointerType !== "mouse") return;
      const [stageWidth, stageHeight, ratio] = stageSize();
      saverTook(current.module._kelvo_saver_move(current.run, event.clientX * ratio, event.clientY * ratio, stageWidth,
                                                  stageHeight, event.buttons, event.shiftKey, event.ctrlKey));
    }, true);
    document.addEventListener("fullscreenchange", () => {
      if (!document.fullscreenElement && saver) saverTook(current.module._kelvo_saver_closed(current.run));
      if (current !== null) layOut(current);
    });
  }

  function setUpPage() {
    element("panel").hidden = false;
    // What the panel is asked before the first run has loaded waits for it:
    // the glue answers.
    const firstRun = startRun();
    const afterFirstRun = (action) => firstRun.then(action).catch((error) => fail(reasonOf(error)));
    afterFirstRun(() => window.requestAnimationFrame(onFrame));
    // The choices come with the first run; a change reaches their fieldset.
    element("backgrounds").addEventListener("change", (event) => {
      const radio = event.target;
      if (radio.name !== "background") return;
      afterFirstRun(() => {
        const kept = storeChoice(radio.value);
        return startRun(kept ? "" : "Not kept: this browser keeps nothing for this page.");
      });
    });
    const input = element("picture");
    input.addEventListener("change", () => {
      if (input.files.length > 0) {
        const file = input.files[0];
        afterFirstRun(() => useOwnPicture(file));
      }
      input.value = "";
    });
    element("built-in").addEventListener("click", () => {
      ownPicture = null;
      element("built-in").hidden = true;
      element("picture-message").textContent = "";
      afterFirstRun(() => startRun());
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
      if (files.length > 0) {
        const file = files[0];
        afterFirstRun(() => useOwnPicture(file));
      }
    });

    const fullScreen = element("full-screen");
    fullScreen.hidden = !document.fullscreenEnabled;
    // Full screen must be asked while the click counts as the user's.
    fullScreen.addEventListener("click", () => {
      if (current !== null) startSaver();
    });
    listenAsSaver();
    window.addEventListener("resize", () => {
      if (current !== null) layOut(current);
    });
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
    // The module first: its glue writes the line of a bad parameter.
    const made = await newRun();
    let test;
    try {
      test = parseTest(query);
    } catch (error) {
      fail(reasonOf(error));
      return;
    }
    putSettings(made, test.settings);
    start(made, test.seed, null);
    made.number = 1;
    current = made;
    layOut(made);
    window.addEventListener("resize", () => layOut(made));
    // In slices, so that the page answers and shows how far it is.
    const slice = 50;
    while (framesShown(made) < test.frames) {
      made.module._kelvo_compute_frames(made.run, Math.min(slice, test.frames - framesShown(made)));
      showLine(`computing frame ${framesShown(made)} of ${test.frames}`);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    draw(made);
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

  // What the tests reach: the run on the canvas as it stands.
  function snapshot() {
    if (current === null) return null;
    return {run: current.number, seed: current.seed, steps: framesShown(current), settings: current.settings,
            ownPicture: current.ownPicture, crc: frameCrc(current), saver};
  }

  return {begin, fail, snapshot};
})();
