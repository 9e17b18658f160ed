// Desktop update check. In the desktop program, once per start and a little
// after the home page opens, asks the shell whether a newer version is
// offered and, if the user agrees, installs it and starts the program again.
// In a browser (no shell bridge) it does nothing.
import { installProgramBridge } from './reuse/program-bridge.js';

installProgramBridge();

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

  function packageOffer(version) {
    const plain = String(version).replace(/^v/, '');
    return `Zelvor को नयाँ संस्करण ${plain} उपलब्ध छ। यो प्रोग्राम प्याकेजबाट (वा तपाईंले परिवर्तन गर्न नमिल्ने ठाउँमा) `
      + 'स्थापना गरिएकाले आफैँ अपडेट हुन सक्दैन; यहाँ केही परिवर्तन गरिएको छैन। '
      + `नयाँ प्याकेज zelvor_${plain}_amd64.deb @@ZELVOR_SITE_URL@@/downloads/ बाट डाउनलोड गरी स्थापना गर्नुहोस्।`;
  }

  async function silentCheck() {
    if (navigator.onLine === false) return;
    try {
      const update = await updater.check();
      if (update && update.available) {
        console.log('Update available: ' + update.version);
        // Installed where this user cannot change it (by the package, under
        // /usr): only a new package can update it, so say where to get one.
        if (update.installable === false) {
          window.alert(packageOffer(update.version));
          return;
        }
        if (window.confirm('A new update is available. Download and restart now?')) {
          await update.downloadAndInstall();
          await process.relaunch();
        }
      }
    } catch {
      console.log('Update check timed out or failed. User is offline.');
    }
  }

  // The finished check is marked on the page, for whoever drives the window
  // (the window tests) to wait on instead of a clock.
  setTimeout(() => {
    silentCheck().finally(() => { document.documentElement.dataset.updateCheck = 'done'; });
  }, 10000);
})();
