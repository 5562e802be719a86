// The command script: injected at document start into the shell's own pages,
// before any of their code. It holds the per-run key and offers the page the
// frozen `window.__QVN__`. The placeholders are filled by the shell.
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__QVN__')) return;

  // Captured before the page runs, so page code cannot intercept them. The key
  // only ever sits in objects without a prototype, handed to these captured
  // routines: no setter or getter that page code puts on Object.prototype
  // (or on the handler's prototype) ever sees it.
  var post = __QVN_POST__;
  var OS = __QVN_OS__;
  var CHANNEL = __QVN_CHANNEL__;
  var KEY = __QVN_KEY__;
  var LABEL = __QVN_LABEL__;
  var fetchRaw = window.fetch.bind(window);
  var stringify = JSON.stringify;
  var encode = encodeURIComponent;
  var hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  var P = Promise;
  var later = setTimeout;
  var create = Object.create;
  var keysOf = Object.keys;
  var isArray = Array.isArray;
  var ceil = Math.ceil;
  // Deeper arguments are refused here and by the shell: copies of them would overflow a stack.
  var MAX_DEPTH = 256;

  function record() {
    return create(null);
  }

  function message(cmd, args) {
    var m = record();
    m.k = KEY;
    m.c = String(cmd);
    m.a = args;
    return m;
  }

  // Walks the arguments without recursion; true when they nest deeper than MAX_DEPTH.
  function tooDeep(value) {
    var stack = [value, 1];
    while (stack.length > 0) {
      var depth = stack.pop();
      var v = stack.pop();
      if (v === null || typeof v !== 'object') continue;
      if (depth > MAX_DEPTH) return true;
      var names = isArray(v) ? null : keysOf(v);
      var n = names ? names.length : v.length;
      for (var i = 0; i < n; i++) {
        var item = names ? v[names[i]] : v[i];
        if (item !== null && typeof item === 'object') stack.push(item, depth + 1);
      }
    }
    return false;
  }

  function deepText(cmd) {
    return 'malformed request: the arguments of ' + String(cmd) + ' are nested deeper than ' + MAX_DEPTH + ' levels';
  }

  function textOf(e) {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return String(e);
  }

  function invoke(cmd, args) {
    if (args === undefined) args = {};
    var sent;
    try {
      if (tooDeep(args)) return P.reject(deepText(cmd));
      sent = post(message(cmd, args));
    } catch (e) {
      return P.reject(textOf(e));
    }
    return P.resolve(sent).then(
      function (r) {
        if (r && typeof r === 'object') {
          if (hasOwn(r, 'err')) throw String(r.err);
          if (hasOwn(r, 'ok')) return r.ok;
        }
        throw 'malformed answer of ' + cmd;
      },
      function (e) {
        throw textOf(e);
      },
    );
  }

  // Raw bytes through the program's page extension (window.__QVN_FD__, when
  // the web process has it): the shell hands a file descriptor to the
  // extension, which turns it into an ArrayBuffer in one read (answers), or
  // writes the staged body into one (bodies). Without it, the custom scheme.
  var fdChannel = null;
  var arrived = new Map();
  // The CRC-32 of each 4 KiB block of a buffer the extension read, by buffer.
  var blockCrcsOf = new WeakMap();
  var nextToken = 1;
  var U8 = Uint8Array;
  var AB = ArrayBuffer;
  var isView = ArrayBuffer.isView;
  var setBytes = Function.prototype.call.bind(Uint8Array.prototype.set);

  function extension() {
    if (fdChannel === null) {
      var f = window.__QVN_FD__;
      fdChannel = f && typeof f.stage === 'function' && typeof f.unstage === 'function' ? f : false;
    }
    return fdChannel;
  }

  function bytesOf(body) {
    if (body instanceof AB) return new U8(body);
    if (isView(body)) return new U8(body.buffer, body.byteOffset, body.byteLength);
    return null;
  }

  // A body given as a list of byte runs, written one after another: the bytes of each, or null.
  function partsOf(body) {
    if (!isArray(body)) return null;
    var parts = [];
    for (var i = 0; i < body.length; i++) {
      var b = bytesOf(body[i]);
      if (!b) return null;
      parts[i] = b;
    }
    return parts;
  }

  // The runs in one buffer, for the custom scheme, which takes one body.
  function joinedParts(parts) {
    var n = 0;
    for (var i = 0; i < parts.length; i++) n += parts[i].length;
    var out = new U8(n);
    for (var j = 0, at = 0; j < parts.length; at += parts[j].length, j++) setBytes(out, parts[j], at);
    return out;
  }

  function viaExtension(fd, cmd, args, body) {
    var token = LABEL + ':' + nextToken++;
    var staged = false;
    var m = message(cmd, args);
    m.t = token;
    try {
      if (body !== undefined && body !== null) {
        if (!fd.stage(token, partsOf(body) || bytesOf(body))) throw 'the body of ' + cmd + ' cannot be handed over';
        staged = true;
        m.s = true;
      }
    } catch (e) {
      return P.reject(textOf(e));
    }
    var done = function () {
      if (staged) fd.unstage(token);
      var b = arrived.get(token);
      arrived.delete(token);
      return b;
    };
    var sent;
    try {
      sent = post(m);
    } catch (e) {
      done();
      return P.reject(textOf(e));
    }
    return P.resolve(sent).then(
      function (r) {
        var b = done();
        if (r && typeof r === 'object') {
          if (hasOwn(r, 'err')) throw String(r.err);
          if (hasOwn(r, 'ok')) {
            if (r.ok === 0) return new AB(0);
            if (b instanceof AB) return b;
          }
        }
        throw 'malformed answer of ' + cmd;
      },
      function (e) {
        done();
        throw textOf(e);
      },
    );
  }

  function invokeBinary(cmd, args, body) {
    if (args === undefined) args = {};
    var hasBody = body !== undefined && body !== null;
    // Raw bytes only: the shell cannot read a Blob, File or form body. A list of runs goes as one body.
    if (hasBody && !bytesOf(body) && !partsOf(body))
      return P.reject('the body of ' + String(cmd) + ' must be an ArrayBuffer or a typed array');
    try {
      if (tooDeep(args)) return P.reject(deepText(cmd));
    } catch (e) {
      return P.reject(textOf(e));
    }
    var fd = extension();
    if (fd) return viaExtension(fd, cmd, args, body);
    var init;
    try {
      var headers = record();
      headers['X-Qvn-Key'] = KEY;
      headers['X-Qvn-Args'] = encode(stringify(args));
      init = record();
      init.method = 'POST';
      init.cache = 'no-store';
      init.headers = headers;
      if (hasBody) init.body = isArray(body) ? joinedParts(partsOf(body)) : body;
    } catch (e) {
      return P.reject(textOf(e));
    }
    return fetchRaw(CHANNEL + encode(String(cmd)), init).then(
      function (res) {
        if (res.status === 200) return res.arrayBuffer();
        return res.text().then(
          function (t) {
            throw t;
          },
          function (e) {
            throw textOf(e);
          },
        );
      },
      function (e) {
        throw textOf(e);
      },
    );
  }

  // Host events: the shell calls __emit(handlerId, {event, id, payload}).
  var handlers = new Map();
  var byListener = new Map();
  var nextHandler = 1;

  function listen(event, handler) {
    if (typeof handler !== 'function') return P.reject('listen needs a handler function');
    var hid = nextHandler++;
    handlers.set(hid, handler);
    return invoke('plugin:event|event_listen', { event: event, handler: hid }).then(
      function (id) {
        byListener.set(event + '\u0000' + id, hid);
        return id;
      },
      function (e) {
        handlers.delete(hid);
        throw e;
      },
    );
  }

  function unlisten(event, eventId) {
    var k = event + '\u0000' + eventId;
    var hid = byListener.get(k);
    byListener.delete(k);
    // Gone at once: nothing reaches the handler after this call, even on its way.
    if (hid !== undefined) handlers.delete(hid);
    return invoke('plugin:event|event_unlisten', { event: event, eventId: eventId });
  }

  // The extension hands over the answer's bytes here just before the call is
  // answered, with the checksums of their blocks.
  function takeBytes(token, buffer, crcs) {
    if (typeof token !== 'string' || !(buffer instanceof AB)) return;
    arrived.set(token, buffer);
    if (crcs instanceof AB && crcs.byteLength === 4 * ceil(buffer.byteLength / 4096)) blockCrcsOf.set(buffer, crcs);
  }

  // The block checksums of a buffer an answer carried, or undefined.
  function blockCrcs(buffer) {
    return buffer instanceof AB ? blockCrcsOf.get(buffer) : undefined;
  }

  function emit(handlerId, record) {
    var h = handlers.get(handlerId);
    if (!h) return false;
    try {
      h(record);
    } catch (e) {
      later(function () {
        throw e;
      }, 0);
    }
    return true;
  }

  var api = Object.freeze({
    os: OS,
    label: LABEL,
    invoke: invoke,
    invokeBinary: invokeBinary,
    listen: listen,
    unlisten: unlisten,
    blockCrcs: blockCrcs,
    __emit: emit,
    __bytes: takeBytes,
  });
  Object.defineProperty(window, '__QVN__', { value: api, writable: false, enumerable: false, configurable: false });
})();
