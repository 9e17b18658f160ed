// Desktop update check. In the desktop program, once per start and a little
// after the home page opens, asks the shell whether a newer version is
// offered and, if the user agrees, installs it and starts the program again.
// In a browser (no shell bridge) it does nothing.
(() => {
  const bridge = window.__ZELVOR__;
  if (!bridge || typeof bridge.invoke !== 'function') return;

  // Once per start of the program: the session ends when the program does.
  const startKey = 'zelvor_update_checked';
  try {
    if (sessionStorage.getItem(startKey)) return;
    sessionStorage.setItem(startKey, '1');
  } catch {
    // without session storage the check may simply run again on a later visit
  }

  const updater = {
    async check() {
      const offer = await bridge.invoke('update.check');
      if (!offer) return null;
      return { ...offer, downloadAndInstall: () => bridge.invoke('update.downloadAndInstall') };
    },
  };
  const process = { relaunch: () => bridge.invoke('process.restart') };

  async function silentCheck() {
    if (navigator.onLine === false) return;
    try {
      const update = await updater.check();
      if (update && update.available) {
        console.log('Update available: ' + update.version);
        if (window.confirm('A new update is available. Download and restart now?')) {
          await update.downloadAndInstall();
          await process.relaunch();
        }
      }
    } catch {
      console.log('Update check timed out or failed. User is offline.');
    }
  }

  setTimeout(silentCheck, 10000);
})();
