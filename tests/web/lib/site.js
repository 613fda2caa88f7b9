'use strict';
// Where the browser tests find what they compare: the site that the web build
// made, and the native build tree with the capture and band-levels, which give
// the reference pictures and band levels. Both folders can be moved with
// environment variables:
//   WEB_TEST_SITE          the site (default: build-web/site of the repository)
//   WEB_TEST_NATIVE_BUILD  the native build tree (default: build of the repository)

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const REPOSITORY = path.resolve(__dirname, '..', '..', '..');
const SITE = path.resolve(process.env.WEB_TEST_SITE || path.join(REPOSITORY, 'build-web', 'site'));
const NATIVE = path.resolve(process.env.WEB_TEST_NATIVE_BUILD || path.join(REPOSITORY, 'build'));

// Throws, saying how to make it, when the site has not been built.
function requireSite() {
  for (const file of ['index.html', 'demo.js', 'demo.wasm', 'data/manifest.json']) {
    if (!fs.existsSync(path.join(SITE, file)))
      throw new Error(`${path.join(SITE, file)} is missing: build the site with bash scripts/web.sh --no-serve`);
  }
  return SITE;
}

function requireNative(relative) {
  const file = path.join(NATIVE, relative);
  if (!fs.existsSync(file))
    throw new Error(`${file} is missing: build the native tree (cmake --build ${NATIVE} --target capture band-levels)`);
  return file;
}

// The newest modification time of a file or of the files below a folder.
function newest(file) {
  const stat = fs.statSync(file);
  if (!stat.isDirectory()) return stat.mtimeMs;
  return fs.readdirSync(file).reduce((latest, entry) => Math.max(latest, newest(path.join(file, entry))), stat.mtimeMs);
}

// The picture `capture --at SECONDS` writes, as a PNG file's path. Kept in the
// build tree beside the capture and made again when the capture or its data
// has changed since.
function nativeStill(seconds) {
  const capture = requireNative('capture');
  const folder = path.join(NATIVE, 'web-test-stills');
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, `at-${seconds}.png`);
  const inputs = Math.max(newest(capture), newest(requireNative('data')));
  const fresh = fs.existsSync(file) && fs.statSync(file).mtimeMs > inputs;
  if (!fresh) execFileSync(capture, ['--at', String(seconds), file], { cwd: NATIVE, stdio: ['ignore', 'ignore', 'pipe'] });
  return file;
}

// band-levels FIRST COUNT: { first, count, musicChunks, chunks: [{ levels, magnitudes }] }.
function nativeBandLevels(first, count) {
  const tool = requireNative(path.join('tools', 'band-levels'));
  const text = execFileSync(tool, [String(first), String(count)], { cwd: NATIVE, maxBuffer: 64 << 20, encoding: 'utf8' });
  return JSON.parse(text);
}

module.exports = { REPOSITORY, SITE, NATIVE, requireSite, nativeStill, nativeBandLevels };
