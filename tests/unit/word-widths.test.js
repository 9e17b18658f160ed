import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { widthAttributes } from '../../ui/lib/document/word-widths.js';

describe('widths as attributes for the Word file', () => {
  it('gives tables and percentage cells the width attribute Writer honours, and keeps any already there', () => {
    const cases = [
      ['<table style="width:100%"><tr><td>a</td></tr></table>', '<table width="100%" style="width:100%"><tr><td>a</td></tr></table>'],
      ['<table class="x"><tr><td style="border:none; width:15%;">a</td></tr></table>',
        '<table width="100%" class="x"><tr><td width="15%" style="border:none; width:15%;">a</td></tr></table>'],
      ['<table width="50%"><tr><th style="width:33.5%">h</th></tr></table>', '<table width="50%"><tr><th width="33.5%" style="width:33.5%">h</th></tr></table>'],
      ['<table><tr><td width="20%" style="width:15%">a</td><td style="min-width:3%">b</td></tr></table>',
        '<table width="100%"><tr><td width="20%" style="width:15%">a</td><td style="min-width:3%">b</td></tr></table>'],
      ['<p>&lt;table style="width:1%"&gt;</p>', '<p>&lt;table style="width:1%"&gt;</p>'],
    ];
    for (const [html, expected] of cases) assert.equal(widthAttributes(html), expected, html);
  });
});
