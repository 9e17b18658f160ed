// Tables of figure fields that the data editors draw again from the working
// copy after every edit.
//
// The redraw waits until the event that caused it has finished, so Tab first
// moves the focus on; the focused field is then found again in the new markup
// by its data-key, and a figure already typed into it (a fast typist, a busy
// machine) is kept rather than replaced by the stored one.
//
// A field is saved when its figure differs from the one it was drawn with, on
// change and on leaving it: a figure carried over by script raises no change
// event of its own.

export function figureField(input, key) {
  input.dataset.key = key;
  input.dataset.drawn = input.value;
  return input;
}

// `target` is one field or a container of them (events are delegated).
export function onFigureSaved(target, save) {
  const settle = (event) => {
    const input = event.target;
    if (!(input instanceof HTMLInputElement) || !('drawn' in input.dataset)) return;
    if (input.value === input.dataset.drawn) return;
    input.dataset.drawn = input.value;
    save(input);
  };
  target.addEventListener('change', settle);
  target.addEventListener('focusout', settle);
}

// Returns a function that asks for one redraw after the current event.
export function laterRedraw(draw) {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    setTimeout(() => {
      pending = false;
      const active = document.activeElement;
      const key = active?.dataset?.key;
      const typed = key && 'drawn' in active.dataset && active.value !== active.dataset.drawn ? active.value : null;
      draw();
      const again = key ? document.querySelector(`[data-key="${CSS.escape(key)}"]`) : null;
      if (!again) return;
      again.focus();
      if (typed !== null && !again.disabled) again.value = typed;
    }, 0);
  };
}
