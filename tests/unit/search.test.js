import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { NOT_FOUND_TEXT, SEARCH_INDEX, searchTools } from '../../ui/lib/search.js';

const names = (hits) => hits.map((entry) => entry.name);

describe('tool search', () => {
  test('the index holds the sixteen tools, each linked relative to the home page', () => {
    assert.equal(SEARCH_INDEX.length, 16);
    for (const { name, link } of SEARCH_INDEX) {
      assert.ok(name && link, name);
      assert.ok(!link.startsWith('/'), link);
    }
    assert.equal(NOT_FOUND_TEXT, 'भेटिएन');
  });

  test('matches by substring in either script, ignoring letter case and outer spaces', () => {
    const cases = [
      ['नामसारी', ['नामसारी टिप्पणी', 'नामसारी सूचना, आदेश र पत्र']],
      ['ADVANCE', ['राजस्व क्याल्कुलेटर Advance']],
      ['  advance ', ['राजस्व क्याल्कुलेटर Advance']],
      ['Divider', ['क्षेत्रफल (रोपनी) बाँडफाँड (divider)']],
      ['राजस्व', ['राजस्व क्याल्कुलेटर', 'राजस्व क्याल्कुलेटर Advance']],
      ['मुल्याङ्कन', ['न्युनत्तम मुल्याङ्कन रिपोर्ट']],
      ['xyz', []],
    ];
    for (const [query, expected] of cases) assert.deepEqual(names(searchTools(query)), expected, query);
  });

  test('an empty or blank box gives no list at all', () => {
    for (const query of ['', '   ', null, undefined]) assert.equal(searchTools(query), null, String(query));
  });

  test('hits keep the index order and carry their links', () => {
    const hits = searchTools('टिप्पणी');
    assert.deepEqual(hits.map((entry) => SEARCH_INDEX.indexOf(entry)), [5, 7, 8, 10]);
    assert.equal(hits[0].link, 'tippani/namsari_tippani/index.html');
  });
});
