// Small element builders for pages that draw their lists by hand. Text is
// always set as text, never parsed as markup.
export function el(tag, { className, text, ...props } = {}, children = []) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  Object.assign(node, props);
  node.append(...children);
  return node;
}

export const option = (value, label) => el('option', { value, text: label });
