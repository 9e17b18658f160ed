import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { caseHead, findCases, listToMove, mergeCases, searchForm } from '../../ui/lib/records/case-store.js';
import { bsDateOf, bsDateText } from '../../ui/lib/core/bs-date.js';
import { summarizeBackup } from '../../ui/lib/records/backup.js';

// One case of each record shape the drafting pages keep.
const memo = {
  id: 'a', page: 'namsari_v3_storage', title: 'राम थापा, २०८१।०५।१२', name: '', savedAt: 3,
  record: {
    state: { apps: [{ name: 'राम थापा' }], parcels: [{ vdc: 'स्याउले', ward: '३', ks: ['१२', '१५'] }] },
    inputs: { in_rn: '४५६', in_dt: '२०८१।०५।१२' },
  },
};
const tabbed = {
  id: 'b', page: 'namsari_v4', title: '', name: 'जग्गा मुद्दा', savedAt: 9,
  record: {
    applicants: [{ name: 'सीता श्रेष्ठ' }], lands: [{ vdc: 'Bhimphedi', ward: '4', kittas: '77, 78' }],
    inputs: [{ id: 'in_app_name', val: 'हरि के.सी.' }, { id: 'in_date', val: '२०८०।१।३' }],
  },
};
const form = {
  id: 'c', page: 'jagga_darta_fixed_v4', title: '', name: '', savedAt: 5,
  record: { applicants: [], inputs: { reg_no: '12', inp_app_name: 'गीता' } },
};
const heads = [caseHead({ ...memo, date: '२०८१।०५।१२' }), caseHead({ ...tabbed, date: '२०८०।१।३' }), caseHead(form)];
const found = (query) => findCases(heads, query).map((head) => head.id);

describe('saved cases in the database', () => {
  test('search form: either digit script, any date separator, no joiners', () => {
    for (const [typed, form] of [
      ['२०८१।०५।१२', '2081-05-12'], ['2081.5.12', '2081-05-12'], ['2081-5', '2081-05'],
      ['  राम   थापा ', 'राम थापा'], ['कि.नं. १२', 'कि.नं. 12'], ['श्‍याम', 'श्याम'], ['ABC', 'abc'],
    ]) assert.equal(searchForm(typed), form, typed);
  });

  test('a case is found by each thing it is indexed by, in either script, last saved first', () => {
    for (const [query, ids] of [
      ['', ['b', 'c', 'a']],
      ['राम', ['a']], // applicant name
      ['सीता श्रेष्ठ', ['b']],
      ['हरि', ['b']], // a name typed but not yet added
      ['गीता', ['c']],
      ['15', ['a']], // parcel number, Latin for Devanagari
      ['७७', ['b']], // and Devanagari for Latin
      ['स्याउले ३ १२', ['a']], // VDC, ward and number
      ['bhimphedi', ['b']],
      ['456', ['a']], // registration number
      ['2081.5.12', ['a']], // BS date, typed another way
      ['२०८०।०१', ['b']],
      ['जग्गा', ['b']], // the clerk's own title
      ['राम 78', []], // every word must be in the same case
      ['छैन', []],
    ]) assert.deepEqual(found(query), ids, query);
  });

  test('the old local-storage list moves whole, or not at all', () => {
    const list = {
      current: 'x2',
      cases: [
        { id: 'x1', title: 'क', name: '', savedAt: 1, record: { state: {} } },
        { id: 'x2', title: 'ख', name: 'मेरो', savedAt: 2, record: { state: { apps: [] } } },
        { id: 'x1', title: 'दोहोरो', record: { state: {} } },
      ],
    };
    const moved = listToMove(list, 'p');
    assert.equal(moved.ok, true);
    assert.deepEqual(moved.cases.map(({ id, title, name, page }) => [id, title, name, page]), [['p:x1', 'क', '', 'p'], ['p:x2', 'ख', 'मेरो', 'p']]);
    assert.deepEqual(moved.cases[1].record, list.cases[1].record);
    assert.equal(moved.current, 'p:x2');
    assert.deepEqual(listToMove({ current: null, cases: [] }, 'p'), { ok: true, cases: [], current: null });
    for (const bad of [null, [], { cases: {} }, { cases: [{ id: 'x', record: {} }, { id: '', record: {} }] }, { cases: [{ id: 'x' }] }]) {
      assert.equal(listToMove(bad, 'p').ok, false, JSON.stringify(bad));
    }
  });

  test('merging cases from another computer never overwrites one', () => {
    const here = [memo, tabbed];
    const changed = { ...tabbed, record: { ...tabbed.record, applicants: [{ name: 'अर्कै' }] } };
    const renamed = { ...memo, name: 'नयाँ नाम' };
    const fresh = { ...form, id: 'new' };
    const table = [
      ['the same case', [memo], { add: [], skipped: ['a'], both: [] }],
      ['a case only the file has', [fresh], { add: ['new'], skipped: [], both: [] }],
      ['changed on both computers', [changed], { add: ['b~copy'], skipped: [], both: ['b~copy'] }],
      ['renamed on the other computer', [renamed], { add: ['a~copy'], skipped: [], both: ['a~copy'] }],
      ['the same new case twice in one file', [fresh, fresh], { add: ['new'], skipped: ['new'], both: [] }],
      ['a changed case twice in one file', [changed, changed], { add: ['b~copy'], skipped: ['b'], both: ['b~copy'] }],
    ];
    for (const [name, incoming, want] of table) {
      const result = mergeCases(here, incoming, { newId: (entry) => `${entry.id}~copy` });
      const ids = (list) => list.map((entry) => entry.id);
      assert.deepEqual({ add: ids(result.add), skipped: ids(result.skipped), both: ids(result.both) }, want, name);
    }
    const [copy] = mergeCases(here, [changed], { newId: () => 'z' }).add;
    assert.deepEqual([copy.copyOf, copy.record], ['b', changed.record]);
    assert.deepEqual(mergeCases([...here, copy], [changed], { newId: () => 'y' }).skipped, [changed], 'the same file again adds no second copy');
  });

  test('the restore question counts the database cases with their page', () => {
    const summary = summarizeBackup({ namsari_v4: '{}' }, [memo, tabbed, { ...tabbed, id: 'b2' }]);
    assert.deepEqual(summary.pages.map(({ key, cases }) => [key, cases]), [['namsari_v4', 2], ['namsari_v3_storage', 1]]);
  });

  test('saved times are shown as Bikram Sambat dates', () => {
    for (const [local, bs, text] of [
      [[2013, 3, 14, 0, 5], [2070, 1, 1], '२०७०।०१।०१'],
      [[2024, 3, 13, 23, 59], [2081, 1, 1], '२०८१।०१।०१'],
      [[2025, 3, 14, 8], [2082, 1, 1], '२०८२।०१।०१'],
      [[2026, 11, 18, 10], [2083, 9, 3], '२०८३।०९।०३'],
    ]) {
      const ms = new Date(...local).getTime();
      assert.deepEqual(bsDateOf(ms), { year: bs[0], month: bs[1], day: bs[2] }, text);
      assert.equal(bsDateText(ms), text);
    }
    assert.equal(bsDateText(new Date(2013, 3, 13).getTime()), '');
    assert.equal(bsDateText(Number.NaN), '');
  });
});
