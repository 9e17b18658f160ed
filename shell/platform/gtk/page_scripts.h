// Scripts the shell places into its own pages before any page script runs.
#pragma once

namespace zelvor::gtk::page_scripts {

// Name of the isolated script world that holds the native message handlers.
inline constexpr const char* kBridgeWorld = "zelvor-bridge";
inline constexpr const char* kBridgeHandler = "zelvorBridge";
inline constexpr const char* kConsoleHandler = "zelvorConsole";

// Page world: the frozen bridge object, console forwarding and downloads of
// the shell's own entries. Only top-level documents of the shell's origin get
// them; frames and outside sites get nothing.
inline constexpr const char* kPageWorld = R"JS(
(() => {
  if (location.protocol !== 'zelvor:' || window.top !== window) return;
  // Requests and replies cross to the isolated world as DOM events whose
  // detail is JSON text; window messages are left to the pages.
  const pending = new Map();
  let lastId = 0;
  document.addEventListener('zelvor:bridge-reply', (event) => {
    let reply;
    try { reply = JSON.parse(event.detail); } catch { return; }
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value); else call.reject(new Error(reply.error));
  });
  const invoke = (op, args) => new Promise((resolve, reject) => {
    const id = ++lastId;
    let detail;
    try {
      detail = JSON.stringify({ id, op: String(op), args: args ?? {} });
    } catch {
      reject(new Error('bridge: arguments are not JSON'));
      return;
    }
    pending.set(id, { resolve, reject });
    document.dispatchEvent(new CustomEvent('zelvor:bridge-request', { detail }));
  });
  Object.defineProperty(window, '__ZELVOR__', {
    value: Object.freeze({ invoke }), writable: false, enumerable: false, configurable: false,
  });

  const forward = (level, text) => {
    try {
      document.dispatchEvent(new CustomEvent('zelvor:console', { detail: `${level}: ${text}` }));
    } catch { /* never let logging break a page */ }
  };
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function (...items) {
      forward(level, items.map((item) => {
        if (typeof item === 'string') return item;
        if (item instanceof Error) return String(item.stack || item);
        try { return JSON.stringify(item); } catch { return String(item); }
      }).join(' '));
      return original.apply(this, items);
    };
  }
  window.addEventListener('error', (event) => forward('error', `${event.message} (${event.filename}:${event.lineno})`));
  window.addEventListener('unhandledrejection', (event) => forward('error', `unhandled rejection: ${String(event.reason)}`));

  // The engine cannot save entries of the shell's own scheme through a
  // download link, so fetch them and save the bytes as a blob instead.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || !(event.target instanceof Element)) return;
    const link = event.target.closest('a[download]');
    if (!link || !link.href) return;
    const url = new URL(link.href, location.href);
    if (url.protocol !== 'zelvor:') return;
    event.preventDefault();
    const name = link.getAttribute('download') || decodeURIComponent(url.pathname.split('/').pop() || 'download');
    fetch(url).then((response) => response.blob()).then((blob) => {
      const saver = document.createElement('a');
      saver.href = URL.createObjectURL(blob);
      saver.download = name;
      document.body.appendChild(saver);
      saver.click();
      saver.remove();
      setTimeout(() => URL.revokeObjectURL(saver.href), 60000);
    }, (error) => console.error('download failed:', String(error)));
  });
})();
)JS";

// Isolated world: relays the page world's requests to the native handlers.
// The page world cannot reach these handlers directly.
inline constexpr const char* kBridgeWorldScript = R"JS(
(() => {
  if (location.protocol !== 'zelvor:' || window.top !== window) return;
  const handlers = window.webkit.messageHandlers;
  const reply = (id, ok, payload) => document.dispatchEvent(new CustomEvent('zelvor:bridge-reply', {
    detail: JSON.stringify(ok ? { id, ok, value: payload } : { id, ok, error: payload }),
  }));
  document.addEventListener('zelvor:console', (event) => {
    if (typeof event.detail === 'string') handlers.zelvorConsole.postMessage(event.detail);
  });
  document.addEventListener('zelvor:bridge-request', (event) => {
    let request;
    try { request = JSON.parse(String(event.detail)); } catch { return; }
    if (!request || typeof request.id !== 'number') return;
    handlers.zelvorBridge.postMessage(JSON.stringify({ op: request.op, args: request.args })).then(
      (value) => reply(request.id, true, JSON.parse(value)),
      (error) => reply(request.id, false, String((error && error.message) || error)),
    );
  });
})();
)JS";

}  // namespace zelvor::gtk::page_scripts
