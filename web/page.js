// The page around the game: checks that the browser draws WebGL 2, picks the drawing
// quality and the canvas's pixel ratio, shows a loading bar while the game's files
// arrive, keeps the saved game in the page's storage and offers to continue it, starts the
// sound at the first touch, reports a game that stops, and offers a small query
// (window.pinfall) for tests.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const loadingFill = document.getElementById('loading-fill');
  const loadingText = document.getElementById('loading-text');
  const message = document.getElementById('message');
  const saveChoice = document.getElementById('save-choice');
  // The last lines the game wrote to its error stream, for the message when it stops.
  const errorLines = [];

  // Replaces the page's content with a message: a title, a few sentences and, when there
  // is one, what the game said.
  function showMessage(title, sentences, detail, action) {
    loading.hidden = true;
    saveChoice.hidden = true;
    canvas.style.visibility = 'hidden';
    message.replaceChildren();
    const heading = document.createElement('h1');
    heading.textContent = title;
    message.append(heading);
    for (const sentence of sentences) {
      const paragraph = document.createElement('p');
      paragraph.textContent = sentence;
      message.append(paragraph);
    }
    if (detail) {
      const pre = document.createElement('pre');
      pre.textContent = detail;
      message.append(pre);
    }
    if (action) {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = action.id;
      button.textContent = action.label;
      button.addEventListener('click', action.run);
      message.append(button);
    } else {
      state.failed = title;
    }
    message.hidden = false;
  }

  // What tests and the page itself read back.
  const state = {
    failed: '',
    quality: '',
    renderer: '',
    firstFrameMs: -1,
    save: '',
  };

  // WebGL 2 first: without it the game cannot draw, so nothing is downloaded.
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    showMessage('Pinfall cannot run in this browser', [
      'The game draws with WebGL 2, which this browser does not offer or has switched off.',
      'A current Chrome, Firefox, Safari or Edge has it; where one still says this, turn on ' +
        'hardware acceleration (or "use graphics acceleration") in its settings.',
    ]);
    return;
  }
  const rendererInfo = probe.getExtension('WEBGL_debug_renderer_info');
  state.renderer = rendererInfo ? String(probe.getParameter(rendererInfo.UNMASKED_RENDERER_WEBGL)) : '';
  const softwareRenderer = /swiftshader|llvmpipe|softpipe|software|basic render/i.test(state.renderer);
  const loseContext = probe.getExtension('WEBGL_lose_context');
  if (loseContext) {
    loseContext.loseContext();
  }

  // Quality: as asked in the address (?quality=low), else auto: low on a software renderer
  // where the browser names it; where it does not, the first frames' times decide.
  const qualities = ['auto', 'low', 'medium', 'high'];
  let quality = qualities.includes(params.get('quality')) ? params.get('quality') : 'auto';
  let measureFirstFrames = false;
  if (quality === 'auto') {
    if (softwareRenderer) {
      quality = 'low';
    } else if (!rendererInfo) {
      measureFirstFrames = true;
    }
  }
  state.quality = quality;

  // The canvas draws at the device's pixel ratio, but no more pixels than a frame can fill
  // in time: about a 1080 x 1920 phone's on a graphics card, 540 x 960 on a software
  // renderer. The game reads the ratio (through SDL) whenever the page's size changes.
  const maxPixels = softwareRenderer ? 540 * 960 : 1080 * 1920;
  const ratioProperty =
    Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio');
  const deviceRatio = () => (ratioProperty && ratioProperty.get ? ratioProperty.get.call(window) : 1) || 1;
  Object.defineProperty(window, 'devicePixelRatio', {
    configurable: true,
    get() {
      const box = canvas.getBoundingClientRect();
      const cssPixels = Math.max(1, box.width * box.height);
      return Math.max(0.5, Math.min(deviceRatio(), Math.sqrt(maxPixels / cssPixels)));
    },
  });

  // The game's command line, from the address: ?seed=7&autopilot&overlay&volume=40.
  const args = [];
  if (quality !== 'auto') {
    args.push('--quality', quality);
  }
  if (/^\d+$/.test(params.get('seed') || '')) {
    args.push('--seed', params.get('seed'));
  }
  if (/^\d+$/.test(params.get('volume') || '')) {
    args.push('--volume', params.get('volume'));
  }
  if (params.has('autopilot')) {
    args.push('--autopilot');
  }
  if (params.has('overlay')) {
    args.push('--overlay');
  }

  // The loading bar: the wasm (fetched here, to count its bytes) and the data file (the
  // font, counted by the game's loader).
  const progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    const loaded = progress.wasm[0] + progress.data[0];
    const total = Math.max(1, progress.wasm[1] + progress.data[1]);
    const percent = Math.min(100, Math.round((100 * loaded) / total));
    loadingFill.style.width = percent + '%';
    loading.setAttribute('aria-valuenow', String(percent));
    loadingText.textContent = percent < 100 ? 'Loading… ' + percent + '%' : 'Starting…';
  }

  // Fetches `url` whole, telling `onProgress(loaded, total)` as the bytes arrive.
  async function fetchCounted(url, onProgress) {
    const response = await fetch(url, { credentials: 'same-origin' });
    if (!response.ok) {
      throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body) {
      const whole = await response.arrayBuffer();
      onProgress(whole.byteLength, whole.byteLength);
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    let loaded = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      parts.push(value);
      loaded += value.byteLength;
      onProgress(loaded, Math.max(total, loaded));
    }
    const bytes = new Uint8Array(loaded);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.byteLength;
    }
    return bytes.buffer;
  }

  function gameStopped(title, sentence) {
    showMessage(title, [sentence, 'Reload the page to play again.'], errorLines.join('\n'));
  }

  let resolveFirstFrame;
  const firstFrame = new Promise((resolve) => {
    resolveFirstFrame = resolve;
  });

  // The saved game: text in the page's storage under a key naming the level, the one before
  // it under the key with ".bak". The game reads and writes it through Module.pageStorage
  // (PageSaveStore). Where the browser keeps no storage (switched off, or a private window
  // that refuses it) the game plays without a save.
  let storage = null;
  try {
    storage = window.localStorage;
    storage.getItem('pinfall');
  } catch {
    storage = null;
  }
  let saveKey = '';
  // Set when the player chose a new game: the save there reads as none until the new game
  // writes its own.
  let startAfresh = false;
  const pageStorage = storage && {
    read(key) {
      return startAfresh ? null : storage.getItem(key);
    },
    write(key, text) {
      const before = storage.getItem(key);
      // Going away saves twice (hidden, then gone): the same text again keeps the one before.
      if (before === text) {
        startAfresh = false;
        return;
      }
      if (before !== null) {
        storage.setItem(key + '.bak', before);
      }
      storage.setItem(key, text);
      startAfresh = false;
    },
  };

  let saveRefused = false;
  // Runs the game's main with the address's options and the save: the browser then calls
  // its frames. A save it cannot continue shows the game's message and offers a new game.
  function startGame(afresh) {
    saveChoice.hidden = true;
    message.hidden = true;
    loading.hidden = false;
    canvas.style.visibility = '';
    loadingText.textContent = 'Starting…';
    startAfresh = afresh;
    saveRefused = false;
    if (!pageStorage) {
      state.save = 'none';
    } else {
      state.save = afresh || storage.getItem(saveKey) === null ? 'new' : 'continued';
    }
    errorLines.length = 0;
    Module.callMain(pageStorage ? args.concat(['--save', saveKey]) : args);
    resumeSound();
    if (Module._pinfall_running()) {
      requestAnimationFrame(watchFrames);
    } else if (saveRefused) {
      state.save = 'refused';
      showMessage(
        'This saved game cannot be continued',
        [
          'The game says why below. A new game starts the alley afresh and replaces this save ' +
            'when it is first saved.',
        ],
        errorLines.join('\n'),
        { id: 'refused-new-game', label: 'New game', run: () => startGame(true) },
      );
    } else {
      gameStopped('Pinfall did not start', 'The game stopped before its first frame.');
    }
  }

  // Once the game is loaded: a saved game is offered before anything plays.
  function chooseStart() {
    saveKey = 'pinfall.save.' + Module.ccall('pinfall_level', 'string', [], []);
    if (!pageStorage || storage.getItem(saveKey) === null) {
      startGame(false);
      return;
    }
    loading.hidden = true;
    state.save = 'offered';
    saveChoice.hidden = false;
    document.getElementById('continue').focus();
  }
  document.getElementById('continue').addEventListener('click', () => startGame(false));
  document.getElementById('new-game').addEventListener('click', () => startGame(true));

  // Saved whenever the page goes out of sight or away, besides every 30 game seconds.
  function saveNow() {
    if (Module._pinfall_save_now && !state.failed) {
      Module._pinfall_save_now();
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      saveNow();
    }
  });
  window.addEventListener('pagehide', saveNow);

  window.Module = {
    canvas,
    noInitialRun: true,
    pageStorage,
    print(text) {
      console.log(text);
    },
    printErr(text) {
      console.warn(text);
      errorLines.push(text);
      if (errorLines.length > 30) {
        errorLines.shift();
      }
    },
    setStatus(text) {
      const counts = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (counts) {
        progress.data = [Number(counts[1]), Number(counts[2])];
        showProgress();
      }
    },
    instantiateWasm(imports, receive) {
      fetchCounted('index.wasm', (loaded, total) => {
        progress.wasm = [loaded, total];
        showProgress();
      })
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module))
        .catch((error) => gameStopped('Pinfall could not load', String(error)));
      return {};
    },
    // Loaded: main runs once the player has chosen how to start.
    onRuntimeInitialized() {
      chooseStart();
    },
    onSaveRefused() {
      saveRefused = true;
    },
    onAbort(what) {
      gameStopped('Pinfall stopped', 'The game hit an error it could not recover from: ' + what);
    },
    // The game's own report of a fault while it played (written to the error stream first).
    onGameFault() {
      gameStopped('Pinfall stopped', 'The game hit an error while it played.');
    },
  };

  // Watches the first frames: hides the loading bar at the first drawn frame and, where
  // the renderer is unknown, measures how long frames take and drops to low quality when
  // they come too slowly (a software renderer the browser would not name).
  const frameTimes = [];
  function watchFrames(now) {
    if (state.failed) {
      return;
    }
    const frames = Module._pinfall_frame_count();
    if (frames > 0 && state.firstFrameMs < 0) {
      state.firstFrameMs = now;  // since the navigation started
      loading.hidden = true;
      resolveFirstFrame();
    }
    if (measureFirstFrames && frames > 0) {
      frameTimes.push(now);
      // 30 frames to settle, then 60 measured; slower than 50 frames/s is too slow for
      // high quality (low holds 55 and more on a software renderer).
      if (frameTimes.length >= 90) {
        measureFirstFrames = false;
        const gaps = frameTimes.slice(31).map((t, i) => t - frameTimes[30 + i]).sort((a, b) => a - b);
        const median = gaps[Math.floor(gaps.length / 2)];
        if (median > 1000 / 50) {
          Module.ccall('pinfall_set_quality', 'number', ['string'], ['low']);
          state.quality = 'low';
        } else {
          state.quality = 'high';
        }
      }
    }
    if (measureFirstFrames || state.firstFrameMs < 0) {
      requestAnimationFrame(watchFrames);
    }
  }

  // Sound may only start after the player touches the page (the browsers' autoplay rule).
  function resumeSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended') {
      context.resume();
    }
  }
  for (const event of ['pointerdown', 'touchend', 'keydown']) {
    document.addEventListener(event, resumeSound, { passive: true });
  }
  // The page never scrolls or zooms under a drag.
  document.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // For tests: the game's frame count, where the player stands, the cash, the save's key
  // and the page's choices.
  window.pinfall = {
    firstFrame,
    frameCount: () => (Module._pinfall_frame_count ? Module._pinfall_frame_count() : 0),
    player: () => ({ x: Module._pinfall_player_x(), z: Module._pinfall_player_z() }),
    cash: () => Module._pinfall_cash(),
    saveKey: () => saveKey,
    state,
  };

  showProgress();
  const template = document.getElementById('game-script');
  for (const original of template.content.querySelectorAll('script')) {
    const script = document.createElement('script');
    script.src = original.getAttribute('src');
    script.async = true;
    script.onerror = () => gameStopped('Pinfall could not load', 'The game\'s script did not arrive.');
    document.body.append(script);
  }
})();
