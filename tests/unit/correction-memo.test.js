import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  emptyState, normaliseState, mergeOwnerValue, addApplicant, addLandParcel, setParcelArea, recordSentence,
  defaultRecordSentence, topicPrefill, ownerCorrection, citizenshipCorrections, landCorrections, memoHtml, memoModel,
  correctionTableHtml, memoFileName, topicsText, correctionCodec,
} from '../../ui/tippani/sansodhan_tippani/wording.js';
import { renderWordHtml } from '../../ui/lib/document/render.js';

const plain = (html) => html.replace(/<\/?(b|u|i|span)\b[^>]*>/g, '').replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<')
  .replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim();
// Cells of the correction table as [left, right] texts, bold kept as *…*.
const rows = (html) => [...html.matchAll(/<tr>(.*?)<\/tr>/g)].slice(1).map(([, row]) =>
  [...row.matchAll(/<td[^>]*>(.*?)<\/td>/g)].map(([, cell]) => cell.replace(/<\/?b>/g, '*')));

const OWNER_EMPTY = { in_landowner: '', in_l_f: '', in_l_gf: '', in_l_addr: '' };

describe('applicants and the owner sync', () => {
  it('two applicants fill the owner fields, a shared father once', () => {
    let apps = [];
    let owner = { ...OWNER_EMPTY, in_landowner: '.......' };
    for (const staging of [
      { name: 'राम', f: 'हरि', gf: 'गोपाल', addr: 'चौतारा' },
      { name: 'श्याम', f: 'हरि', gf: 'गोपाल', addr: 'इर्खु', type: 'wife' },
    ]) ({ apps, owner } = addApplicant(apps, staging, owner));
    assert.deepEqual(owner, { in_landowner: 'राम, श्याम', in_l_f: 'हरि', in_l_gf: 'गोपाल', in_l_addr: 'चौतारा, इर्खु', l_owner_type: 'wife' });
    assert.equal(apps.length, 2);
  });

  it('merges by the comma list and leaves the owner alone without sync or name', () => {
    assert.equal(mergeOwnerValue('राम,श्याम', 'श्याम'), 'राम,श्याम');
    assert.equal(mergeOwnerValue('राम', ''), 'राम');
    assert.deepEqual(addApplicant([], { name: 'राम' }, null).owner, null);
    assert.deepEqual(addApplicant([], { name: ' ' }, OWNER_EMPTY).apps, []);
  });

  it('a chosen topic starts from the owner field and the first applicant', () => {
    const app = { name: 'राम', f: 'हरि', gf: 'गोपाल', addr: 'चौतारा' };
    assert.deepEqual(topicPrefill('नामथर', app), { oldField: 'in_landowner', newV: 'राम' });
    assert.deepEqual(topicPrefill('पतिको नाम', app), { oldField: 'in_l_f', newV: 'हरि' });
    assert.deepEqual(topicPrefill('ससुराको नाम', app), { oldField: 'in_l_gf', newV: 'गोपाल' });
    assert.deepEqual(topicPrefill('स्थायी ठेगाना', app), { oldField: 'in_l_addr', newV: 'चौतारा' });
    assert.equal(topicPrefill('अरू', app), null);
    assert.equal(topicPrefill('नामथर', undefined), null);
  });
});

describe('corrections from the sub-forms', () => {
  it('takes an owner correction only with a topic, a citizenship pair only when changed', () => {
    assert.deepEqual(ownerCorrection({ topic: ' ' }), []);
    const cit = citizenshipCorrections({
      c_cit_no_old: '१२३', c_cit_no_new: '१२४', c_cit_dt_old: '२०५०', c_cit_dt_new: '२०५०', c_cit_dist_old: '', c_cit_dist_new: 'काभ्रे',
    });
    assert.deepEqual(cit.map((c) => [c.field, c.topic]), [['no', 'नागरिकता नं.']]);
    assert.equal(topicsText([...ownerCorrection({ topic: 'नामथर' }), ...cit, ...ownerCorrection({ topic: 'नामथर' })]), 'नामथर र नागरिकता नं.');
    assert.equal(topicsText([]), 'विवरण');
  });
});

const doc = (over = {}) => {
  let lands = [];
  for (const kitta of over.kittas ?? ['१५']) lands = addLandParcel(lands, { vdc: 'इर्खु', ward: '३', kitta });
  const state = { ...emptyState(), apps: [{ name: 'राम', f: 'हरि', gf: 'गोपाल', addr: '', type: 'son' }], lands, ...over.state };
  return { office: null, state, inputs: { in_landowner: 'राम', in_rev_amt: '८००', ...over.inputs } };
};

describe('the memo text', () => {
  it('one parcel: singular words; two in one group: plural in both places', () => {
    const one = plain(memoHtml(doc()));
    assert.ok(one.includes('रहेकोमा सो जग्गाको दर्ता श्रेस्ता'), one);
    assert.ok(one.includes('उल्लिखित कित्ता जग्गाको मोठ कायम'), one);
    const two = plain(memoHtml(doc({ kittas: ['१५', '१६'] })));
    assert.ok(two.includes('सो जग्गाहरूको दर्ता') && two.includes('उल्लिखित कित्ता जग्गाहरूको मोठ'), two);
  });

  it('the generated record sentence follows the count; a typed one stays', () => {
    assert.equal(recordSentence(defaultRecordSentence(1), 2), defaultRecordSentence(2));
    assert.equal(recordSentence('', 1), defaultRecordSentence(1));
    assert.equal(recordSentence('मेरो वाक्य', 2), 'मेरो वाक्य');
  });

  it('no correction: topics read विवरण and the four owner rows say ऐ.', () => {
    const d = doc();
    const text = plain(memoHtml(d));
    assert.ok(text.includes('पुर्जामा विवरण संशोधन गरिपाउँ भनी निवेदकको'), text);
    assert.ok(text.includes('माग भएबमोजिम विवरण संशोधन हुन'), text);
    assert.deepEqual(rows(correctionTableHtml({ state: normaliseState(d.state), inputs: d.inputs })).slice(0, 4).map((r) => r[1]), ['ऐ.', 'ऐ.', 'ऐ.', 'ऐ.']);
  });

  it('a father-name correction does not match the husband row', () => {
    const d = doc({ state: { corrections: ownerCorrection({ topic: 'बाबुको नाम', newV: 'नयाँ' }) }, inputs: { l_owner_type: 'wife', in_l_f: 'हरि' } });
    const table = rows(correctionTableHtml({ state: normaliseState(d.state), inputs: d.inputs }));
    assert.deepEqual(table[1], ['पतिको नाम: हरि', 'ऐ.']);
    const son = doc({ state: { corrections: ownerCorrection({ topic: 'बाबुको नाम', newV: 'नयाँ' }) }, inputs: { in_l_f: 'हरि' } });
    assert.deepEqual(rows(correctionTableHtml({ state: normaliseState(son.state), inputs: son.inputs }))[1], ['बाबुको नाम: हरि', '*नयाँ*']);
  });

  it('a land correction of one area lists the group parcel by parcel', () => {
    const base = doc({ kittas: ['१४', '१५'] });
    base.state.lands = setParcelArea(base.state.lands, 0, '१५', '०-४-०-०');
    base.state.corrections = landCorrections([{
      old: { vdc: 'इर्खु', ward: '३', kitta: '१५', area: '०-४-०-०' }, new: { vdc: 'इर्खु', ward: '३', kitta: '१५', area: '०-५-०-०' },
    }]);
    const table = rows(correctionTableHtml({ state: normaliseState(base.state), inputs: base.inputs })).slice(4);
    assert.deepEqual(table, [
      ['साविक *इर्खु-३* कि.नं. *१४*', 'ऐ.'],
      ['साविक *इर्खु-३* कि.नं. *१५* (०-४-०-०)', 'इर्खु-३ कि.नं. १५ (*०-५-०-०*)'],
    ]);
  });

  it('citizenship: only the old number gives ऐ.; a new district alone is bold', () => {
    const boxes = { c_cit_no_old: '१२३', c_cit_no_new: '१२३', c_cit_dt_old: '२०५०', c_cit_dt_new: '२०५०', c_cit_dist_old: 'काभ्रे', c_cit_dist_new: 'काभ्रे' };
    const d = doc({ inputs: boxes });
    assert.deepEqual(rows(correctionTableHtml({ state: normaliseState(d.state), inputs: d.inputs }))[4],
      ['ना.प्र.नं./जारी मितिः १२३ (काभ्रे) / २०५०', 'ऐ.']);
    const moved = doc({ inputs: { ...boxes, c_cit_dist_new: 'ललितपुर' } });
    assert.equal(rows(correctionTableHtml({ state: normaliseState(moved.state), inputs: moved.inputs }))[4][1],
      'ना.प्र.नं./जारी मितिः १२३ (*ललितपुर*) / २०५०');
    const bare = doc({ inputs: { c_cit_no_old: '१२३', c_cit_no_new: '१२३' } });
    assert.deepEqual(rows(correctionTableHtml({ state: normaliseState(bare.state), inputs: bare.inputs }))[4],
      ['ना.प्र.नं./जारी मितिः १२३ (.......) / .......', 'ऐ.']);
    const dated = doc({ inputs: { c_cit_no_old: '१२३', c_cit_no_new: '१२३', c_cit_dt_new: '२०५०' } });
    assert.equal(rows(correctionTableHtml({ state: normaliseState(dated.state), inputs: dated.inputs }))[4][1],
      'ना.प्र.नं./जारी मितिः १२३ (.......) / *२०५०*');
  });

  it('an unticked fee leaves the fee clause empty', () => {
    const text = plain(memoHtml(doc({ inputs: { in_rev_chk: false } })));
    assert.ok(memoHtml(doc({ inputs: { in_rev_chk: false } })).includes('सनाखतको  आधारमा  माग भएबमोजिम'), text);
    assert.ok(plain(memoHtml(doc())).includes('संशोधन दस्तुर रु. ८००/- असुल गरि'));
  });

  it('shows the hint with no applicant and no parcel; prints typed markup literally', () => {
    assert.ok(plain(memoHtml({ state: emptyState(), inputs: {} })) === 'विवरणहरू थप गरेपछि यहाँ प्रिभ्यु देखिनेछ।');
    const html = memoHtml(doc({ inputs: { in_landowner: '<img src=x onerror=alert(1)>' } }));
    assert.ok(!html.includes('<img src=x') && html.includes('&lt;img src=x'));
  });

  it('writes the number line as one full-width table of two cells, in the sheet and the Word file, without flex', () => {
    const d = doc({ inputs: { in_mn: '१२', in_dt: '२०८१।०५।१२' } });
    for (const html of [memoHtml(d), renderWordHtml(memoModel(d))]) {
      const line = html.match(/<table class="doc-number-line".*?<\/table>/)[0];
      assert.equal(plain(line), 'मि.नं.: १२ मिति: २०८१।०५।१२');
      assert.equal((line.match(/<td\b/g) ?? []).length, 2);
      assert.doesNotMatch(html, /display\s*:\s*flex/);
    }
  });

  it('names the file after the first applicant, else the staging name, else Doc', () => {
    assert.equal(memoFileName([{ name: 'राम बहादुर' }], 'x'), 'संशोधन_टिप्पणी_राम_बहादुर.doc');
    assert.equal(memoFileName([], 'सीता'), 'संशोधन_टिप्पणी_सीता.doc');
    assert.equal(memoFileName([], ''), 'संशोधन_टिप्पणी_Doc.doc');
  });
});

describe('the stored record', () => {
  const stored = {
    state: { apps: [{ name: 'राम', f: '', gf: '', addr: '', type: 'son' }], lands: [], corrections: [] },
    inputs: { in_rd: '२०८१।०१।०१', in_rev_chk: true },
    sync: false,
  };

  it('keeps the owner-sync tick beside the memo record, as stored, and ticked when absent', () => {
    const { state, inputs } = correctionCodec.read(stored, emptyState());
    assert.equal(state.sync, false);
    assert.equal(JSON.stringify(correctionCodec.write(state, inputs)), JSON.stringify(stored));
    for (const [record, sync] of [[{ ...stored, sync: true }, true], [{ state: stored.state, inputs: {} }, true], [{}, true]]) {
      assert.equal(correctionCodec.read(record, emptyState()).state.sync, sync, JSON.stringify(record));
    }
    assert.equal('sync' in correctionCodec.write({ ...emptyState(), sync: true }, {}).state, false, 'never inside the case');
  });
});
