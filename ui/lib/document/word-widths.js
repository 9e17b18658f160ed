// Widths a word processor honours. LibreOffice Writer ignores a table or
// cell width given only in a style (or a style sheet) and draws the table as
// narrow as its text; Word and Writer both honour the `width` attribute.
//
//   widthAttributes(html)   every table without a width attribute gets
//                           width="100%"; a cell whose style gives a
//                           percentage width gets it as its attribute too
//
// The markup is the page's own, with user text already escaped, so a "<table"
// or "<td" in it can only be markup.

const hasWidthAttribute = (attrs) => /\swidth\s*=/i.test(attrs);

export function widthAttributes(html) {
  return String(html ?? '')
    .replace(/<table\b([^>]*)>/gi, (tag, attrs) => (hasWidthAttribute(attrs) ? tag : `<table width="100%"${attrs}>`))
    .replace(/<(td|th)\b([^>]*)>/gi, (tag, name, attrs) => {
      if (hasWidthAttribute(attrs)) return tag;
      const width = /style\s*=\s*"(?:[^"]*?[\s;])?width\s*:\s*(\d+(?:\.\d+)?%)/i.exec(attrs)?.[1];
      return width ? `<${name} width="${width}"${attrs}>` : tag;
    });
}
