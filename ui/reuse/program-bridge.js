// The program's page bridge when its window is a browser: on Windows the
// window is Microsoft Edge showing the pages on the program's loopback
// origin, where no script can be placed into the pages. The program hands
// the window a key made at its start in the start address's fragment
// (which no request carries); this keeps the key for the window's pages in
// session storage (this window only, gone when it closes), takes it off the
// address, and offers the `__ZELVOR__.invoke` of the embedded window as
// calls to the program's bridge endpoint. Anywhere else it does nothing, so
// the pages behave exactly as on the web site.
const KEY_FRAGMENT = /^#zelvor-key=([0-9a-f]{64})$/;
const SESSION_KEY = 'zelvor_bridge_key';
const ENDPOINT = '/__zelvor/bridge';

function takeKey(win) {
  const handed = KEY_FRAGMENT.exec(win.location.hash);
  try {
    if (handed) {
      win.sessionStorage.setItem(SESSION_KEY, handed[1]);
    } else {
      return win.sessionStorage.getItem(SESSION_KEY);
    }
  } catch {
    // without session storage only this page has the bridge
  }
  if (handed) {
    try {
      win.history.replaceState(win.history.state, '', win.location.pathname + win.location.search);
    } catch {
      // the key then stays visible in the address, which is all
    }
    return handed[1];
  }
  return null;
}

async function callEndpoint(win, key, op, args) {
  const call = encodeURIComponent(JSON.stringify({ op: String(op), args: args ?? {} }));
  const response = await win.fetch(ENDPOINT, {
    method: 'POST',
    headers: { 'X-Zelvor-Key': key, 'X-Zelvor-Call': call },
    cache: 'no-store',
  });
  let reply;
  try {
    reply = await response.json();
  } catch {
    throw new Error(`bridge: unreadable answer (${response.status})`);
  }
  if (reply && reply.ok === true) return reply.value;
  throw new Error(String((reply && reply.error) || `bridge: failed (${response.status})`));
}

export function installProgramBridge(win = globalThis) {
  if (win.__ZELVOR__ || win.top !== win) return;
  if (win.location.protocol !== 'http:' || win.location.hostname !== '127.0.0.1') return;
  const key = takeKey(win);
  if (!key) return;
  const invoke = (op, args) => {
    try {
      return callEndpoint(win, key, op, args);
    } catch (error) {
      return Promise.reject(error);
    }
  };
  Object.defineProperty(win, '__ZELVOR__', {
    value: Object.freeze({ invoke }), writable: false, enumerable: false, configurable: false,
  });
}
