// Answers a page's alerts, confirms and prompts and records their texts (in
// `seen`) and kinds (in `kinds`: 'alert', 'confirm', 'prompt').
// Answers are queued with answer(...): true accepts, false dismisses, a text
// accepts a prompt with that text. With nothing queued the dialog is accepted
// (a prompt keeps its proposed text) or, with { otherwise: 'dismiss' },
// dismissed.
export function answerDialogs(page, { otherwise = 'accept' } = {}) {
  const seen = [];
  const kinds = [];
  const queue = [];
  page.on('dialog', (dialog) => {
    seen.push(dialog.message());
    kinds.push(dialog.type());
    const answer = queue.length ? queue.shift() : otherwise === 'accept';
    if (answer === false) return dialog.dismiss();
    if (typeof answer === 'string') return dialog.accept(answer);
    return dialog.accept(dialog.type() === 'prompt' ? dialog.defaultValue() : undefined);
  });
  return { seen, kinds, answer: (...next) => queue.push(...next) };
}
