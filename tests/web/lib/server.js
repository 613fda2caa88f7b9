'use strict';
// A small static web server for the browser tests, on 127.0.0.1 and a free
// port: it serves one folder, answers 404 for the files a test withholds (as
// a server that lacks them would) and for anything outside the folder, and
// notes every request it gets.
//
//   const server = await StaticServer.start(siteDir, { withhold: ['data/zelkar14.ogg'] });
//   server.url('index.html?at=3')   // http://127.0.0.1:PORT/index.html?at=3
//   await server.close();

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.ogg': 'audio/ogg',
  '.ttf': 'font/ttf',
  '.data': 'application/octet-stream',
  '.ico': 'image/x-icon',
};

class StaticServer {
  constructor(root, withhold) {
    this.root = path.resolve(root);
    this.withhold = new Set(withhold.map((file) => file.replace(/^\/+/, '')));
    this.requests = [];
    this.server = http.createServer((request, response) => this.answer(request, response));
  }

  // `withhold`: paths relative to the root that get a 404.
  static async start(root, { withhold = [] } = {}) {
    const server = new StaticServer(root, withhold);
    await new Promise((resolve, reject) => {
      server.server.once('error', reject);
      server.server.listen(0, '127.0.0.1', resolve);
    });
    return server;
  }

  get port() { return this.server.address().port; }

  url(relative = '') { return `http://127.0.0.1:${this.port}/${relative.replace(/^\/+/, '')}`; }

  answer(request, response) {
    let relative;
    try {
      relative = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '');
    } catch {
      relative = null;
    }
    if (relative === '') relative = 'index.html';
    const file = relative === null ? null : path.resolve(this.root, relative);
    let status = 404;
    let body = null;
    if (file && file.startsWith(this.root + path.sep) && !this.withhold.has(relative)) {
      try {
        body = fs.readFileSync(file);
        status = 200;
      } catch {
        body = null;
      }
    }
    this.requests.push({ path: relative, status });
    const headers = { 'Cache-Control': 'no-store' };
    if (status === 200) {
      headers['Content-Type'] = TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
      headers['Content-Length'] = body.length;
    }
    response.writeHead(status, headers);
    response.end(status === 200 && request.method !== 'HEAD' ? body : status === 404 ? 'Not found\n' : undefined);
  }

  close() {
    this.server.closeAllConnections();
    return new Promise((resolve) => this.server.close(resolve));
  }
}

module.exports = { StaticServer };
