import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  newCase, normaliseState, isFormRecord, landParcels, storedDisputeTicks, landRowKey, followParcel, addApplicant, addTaggedGroup, newLandRow,
  landDescription, namePhrase, plainText, recommendationTemplate, syncRecommendation, typeWording,
  recommendationText, runSpans, formHtml, formModel, wordFileName,
  NO_NAME_PHRASE, WIDE_BLANK, NAME_REQUIRED, PARCEL_REQUIRED, TENANT_NAME_REQUIRED, FIRST_HEIR_REMARK,
} from '../../ui/tippani/jagga darta sifaris/wording.js';
import { renderRunsHtml as piecesHtml, renderWordHtml } from '../../ui/lib/document/render.js';

const recommendationHtml = (value, phrases) => piecesHtml(recommendationText(value, phrases));
// Cell markup without its styles.
const bare = (html) => html.replace(/ style="[^"]*"/g, '');

// The sheet's visible text: tags dropped, entities read, blanks collapsed.
const plain = (html) => html.replace(/<\/?(b|u|i|span)\b[^>]*>/g, '').replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
  .replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim();

const land = (vdc, ward, kit, extra = {}) => ({ ...newLandRow({ vdc, ward }), kit, ...extra });
const applicant = (name, extra = {}) => ({
  name, addr: 'चौतारा', cit: '१२३', dist: 'सिन्धुपाल्चोक', date: '२०५०।०१।०१', rel1T: 'बाबु', rel1N: 'हरि', rel2T: 'बाजे', rel2N: 'राम', ...extra,
});
// Three rows in VDC A (wards 1, 1, 2) and one in B.
const FOUR_ROWS = [land('A', '१', '१०'), land('A', '१', '११'), land('A', '२', '२०'), land('B', '३', '३०')];

const pass = (state, entries) => {
  const out = syncRecommendation({ ...entries, text: state.text, remembered: state.remembered });
  return { ...out, remembered: out.remembered };
};
const entriesOf = ({ applicants = [], rows = [], type = 'दर्ता', extraProof = '' } = {}) => ({
  names: plainText(namePhrase(applicants)), land: plainText(landDescription(rows)), type, extraProof,
});
const START = { text: '', remembered: { name: NO_NAME_PHRASE, land: WIDE_BLANK, type: '' } };

describe('land description', () => {
  const cases = [
    ['three rows in A (wards 1, 1, 2) and one in B', FOUR_ROWS,
      'साबिक A गा.वि.स. वडा नं. १ को कि.नं. १० र ११ र वडा नं. २ को कि.नं. २० र साबिक B गा.वि.स. वडा नं. ३ को कि.नं. ३०'],
    ['no parcel number anywhere', [land('A', '१', ''), land('', '', '  ')], WIDE_BLANK],
    ['no rows', [], WIDE_BLANK],
    ['an empty VDC and ward print their own blanks', [land('', '', '५')], 'साबिक .......... गा.वि.स. वडा नं. ... को कि.नं. ५'],
    ['rows grouped by first appearance, a number twice in a ward once', [land('A', '१', '१'), land('B', '१', '२'), land('A', '१', '३'), land('A', '१', '१')],
      'साबिक A गा.वि.स. वडा नं. १ को कि.नं. १ र ३ र साबिक B गा.वि.स. वडा नं. १ को कि.नं. २'],
    ['an empty parcel row adds nothing', [land('A', '१', '१'), land('C', '९', '')], 'साबिक A गा.वि.स. वडा नं. १ को कि.नं. १'],
  ];
  for (const [name, rows, expected] of cases) {
    it(name, () => assert.equal(plainText(landDescription(rows)), expected));
  }

  it('puts VDC, ward and numbers in bold, escaped', () => {
    assert.equal(piecesHtml(landDescription([land('<A>', '१', '१'), land('<A>', '१', '२')])),
      'साबिक <b>&lt;A&gt;</b> गा.वि.स. वडा नं. <b>१</b> को कि.नं. <b>१ र २</b>');
  });

  it('counts a parcel once in the parcel lists, in row order: the same number elsewhere is another parcel', () => {
    assert.deepEqual(landParcels([land('A', '१', '५'), land('B', '२', ' ५ '), land('A', '१', ''), land('A', '१', '३'), land('A', '1', '5')])
      .map(({ vdc, ward, number }) => [vdc, ward, number]), [['A', '1', '5'], ['B', '2', '5'], ['A', '1', '3']]);
  });

  it('moves a parcel\'s tenant, remark and class with its edited VDC, ward or number, unless another row still is that parcel', () => {
    const rows = [land('क', '१', '१०'), land('ख', '१', '११')];
    const oldKey = landRowKey(rows[0]);
    const state = normaliseState({
      landRows: rows, mohiGroups: [{ name: 'हरि', kittas: [oldKey] }], fbRemarkGroups: [{ remark: 'झगडा', kittas: [oldKey] }],
      fbVirahValues: { [oldKey]: 'अब्बल' },
    });
    const edited = { ...state, landRows: [land('कख', '१', '१०'), rows[1]] };
    const newKey = landRowKey(edited.landRows[0]);
    const moved = followParcel(edited, oldKey, newKey);
    assert.deepEqual([moved.mohiGroups[0].kittas, moved.fbRemarkGroups[0].kittas, moved.fbVirahValues], [[newKey], [newKey], { [newKey]: 'अब्बल' }]);
    const stillThere = { ...edited, landRows: [...edited.landRows, land('क', '१', '१०')] };
    assert.equal(followParcel(stillThere, oldKey, newKey), stillThere);
    assert.equal(followParcel(edited, oldKey, ''), edited, 'an emptied number leaves the lists');
  });

  it('reads tenants, remarks, classes and dispute ticks stored by bare number as meaning every parcel with it', () => {
    const rows = [land('क', '१', '१०'), land('ख', '२', '१०'), land('क', '१', '११')];
    const [k10, kh10, k11] = landParcels(rows).map((p) => p.key);
    const state = normaliseState({
      landRows: rows,
      mohiGroups: [{ name: 'हरि', kittas: ['१०'] }, { name: 'श्याम', kittas: [k11, '९९'] }],
      fbRemarkGroups: [{ remark: 'झगडा', kittas: ['११'] }],
      fbVirahValues: { '१०': 'अब्बल', [kh10]: 'दोयम' },
    });
    assert.deepEqual(state.mohiGroups.map((g) => g.kittas), [[k10, kh10], [k11, '९९']]);
    assert.deepEqual(state.fbRemarkGroups[0].kittas, [k11]);
    assert.equal(state.fbVirahValues[k10], 'अब्बल');
    assert.equal(state.fbVirahValues[kh10], 'दोयम', 'a parcel\'s own class wins');
    assert.deepEqual(normaliseState(state).mohiGroups, state.mohiGroups, 'read twice, the same');
    assert.deepEqual(storedDisputeTicks({ jhagada_chk_१०: true, q4: 'भिड्छ ।' }, landParcels(rows)),
      { [`jhagada_chk_${k10}`]: true, [`jhagada_chk_${kh10}`]: true, q4: 'भिड्छ ।' });
  });
});

describe('name phrase', () => {
  const cases = [
    [[applicant('राम')], '', 'निवेदक राम हकदार हुन्', 'निवेदक <b>राम</b> हकदार हुन्'],
    [[applicant('राम'), applicant('श्याम'), applicant('गीता')], '', 'निवेदकहरू राम, श्याम र गीता हकदारहरू हुन्',
      'निवेदकहरू <b>राम, श्याम र गीता</b> हकदारहरू हुन्'],
    [[], '  सीता  ', 'निवेदक सीता हकदार हुन्', 'निवेदक <b>सीता</b> हकदार हुन्'],
    [[applicant('राम')], 'सीता', 'निवेदक राम हकदार हुन्', 'निवेदक <b>राम</b> हकदार हुन्'],
    [[], ' ', NO_NAME_PHRASE, NO_NAME_PHRASE],
  ];
  for (const [applicants, staged, expected, html] of cases) {
    it(`${applicants.length} added, "${staged}" typed → ${expected}`, () => {
      assert.equal(plainText(namePhrase(applicants, staged)), expected);
      assert.equal(piecesHtml(namePhrase(applicants, staged)), html);
    });
  }
});

describe('recommendation sync', () => {
  it('fills an empty box from the template with both 16-dot blanks on the first pass', () => {
    const out = pass(START, entriesOf());
    assert.equal(out.changed, true);
    assert.ok(out.text.includes(`सिफारिसबाट समेत ${NO_NAME_PHRASE} भन्ने कुरामा`), out.text);
    assert.ok(out.text.includes(`निजका नाउँमा ${WIDE_BLANK} को जग्गा दर्ता गरी श्रेष्ता पुर्जा`));
    assert.ok(out.text.includes('स्थानीय निकायको सिफारिस, छैन, हकदाबी'), 'no extra proof reads छैन');
    assert.deepEqual(out.remembered, { name: NO_NAME_PHRASE, land: WIDE_BLANK, type: 'दर्ता' });
    assert.ok(pass(START, entriesOf({ extraProof: ' भरपाई ' })).text.includes('सिफारिस, भरपाई, हकदाबी'));
    // A box of blanks only counts as empty.
    assert.equal(pass({ ...START, text: ' \n ' }, entriesOf()).changed, true);
  });

  it('fills the parcels into the land blank and never into the names\' blank', () => {
    let state = pass(START, entriesOf());
    state = pass(state, entriesOf({ rows: FOUR_ROWS }));
    assert.ok(state.text.includes(`समेत ${NO_NAME_PHRASE} भन्ने`), 'the names\' blank stays');
    assert.ok(state.text.includes('नाउँमा साबिक A गा.वि.स. वडा नं. १ को कि.नं. १० र ११'));
    state = pass(state, entriesOf({ applicants: [applicant('राम')], rows: FOUR_ROWS }));
    assert.ok(state.text.includes('समेत निवेदक राम हकदार हुन् भन्ने'), state.text);
    // Names first, parcels afterwards: the same.
    let other = pass(START, entriesOf());
    other = pass(other, entriesOf({ applicants: [applicant('राम')] }));
    other = pass(other, entriesOf({ applicants: [applicant('राम')], rows: FOUR_ROWS }));
    assert.equal(other.text, state.text);
  });

  it('turns one applicant into the plural phrase inside edited text and keeps the other edits', () => {
    let state = pass(START, entriesOf({ applicants: [applicant('राम')], rows: FOUR_ROWS }));
    state = { ...state, text: `थप व्यहोरा। ${state.text.replace('मतैक्य रहेको', 'मतैक्य (हस्तलिखित) रहेको')}` };
    const out = pass(state, entriesOf({ applicants: [applicant('राम'), applicant('श्याम')], rows: FOUR_ROWS }));
    assert.equal(out.changed, true);
    assert.ok(out.text.startsWith('थप व्यहोरा। मिसिल साथ'));
    assert.ok(out.text.includes('समेत निवेदकहरू राम र श्याम हकदारहरू हुन् भन्ने कुरामा मतैक्य (हस्तलिखित) रहेको'), out.text);
    assert.equal(out.text.match(/हकदार/g).length, 2, 'the fixed "किटानी हकदार" and the phrase, nothing doubled');
  });

  it('finds an edited name clause by its pattern, from the first "निवेदक" to "… हकदार[हरू] हुन[्]"', () => {
    const cases = [
      ['क निवेदक राम थापा (बुढा) हकदार हुन भन्ने', 'क निवेदक श्याम हकदार हुन् भन्ने'],
      ['क निवेदकहरू कोही हकदारहरू हुन् भन्ने', 'क निवेदक श्याम हकदार हुन् भन्ने'],
      // nothing that looks like the clause: left alone
      ['क केही अरू', 'क केही अरू'],
    ];
    for (const [text, expected] of cases) {
      const out = pass({ text, remembered: { name: 'निवेदक राम हकदार हुन्', land: WIDE_BLANK, type: 'दर्ता' } },
        entriesOf({ applicants: [applicant('श्याम')] }));
      assert.equal(out.text, expected);
      assert.equal(out.changed, text !== expected);
      assert.equal(out.remembered.name, 'निवेदक श्याम हकदार हुन्', 'the new phrase is remembered either way');
    }
  });

  it('does not leave a doubled virama when an older record remembered the phrase without it', () => {
    const out = pass({ text: 'समेत ................ हकदार हुन् भन्ने', remembered: { name: '................ हकदार हुन', land: WIDE_BLANK, type: 'दर्ता' } },
      entriesOf({ applicants: [applicant('राम')] }));
    assert.equal(out.text, 'समेत निवेदक राम हकदार हुन् भन्ने');
  });

  it('replaces an edited land clause from its own "साबिक" to " को जग्गा", leaving the fixed "साबिक लगत" and "साबिक तिरो…" alone', () => {
    let state = pass(START, entriesOf({ rows: [land('A', '१', '१')] }));
    state = { ...state, text: state.text.replace('कि.नं. १', 'कि.नं. १ (हातले)') };
    const out = pass(state, entriesOf({ rows: [land('B', '२', '७')] }));
    assert.ok(out.text.startsWith('मिसिल साथ संलग्न फिल्डबुक, साबिक लगत, साबिक तिरोको दरपिठ रसिद'), out.text);
    assert.ok(out.text.includes('निजका नाउँमा साबिक B गा.वि.स. वडा नं. २ को कि.नं. ७ को जग्गा दर्ता गरी'), out.text);
    assert.ok(!out.text.includes('हातले'));
    // With no clause of its own left, the text stays as it is.
    const gone = pass({ ...state, text: 'साबिक लगत, साबिक तिरोको रसिद र अरू केही को जग्गा' }, entriesOf({ rows: [land('C', '३', '९')] }));
    assert.deepEqual([gone.text, gone.changed], ['साबिक लगत, साबिक तिरोको रसिद र अरू केही को जग्गा', false]);
  });

  it('switches the request type once, and items १० and २१ at every "दर्ता"', () => {
    let state = pass(START, entriesOf({ applicants: [applicant('राम')], rows: FOUR_ROWS }));
    const before = state.text;
    state = pass(state, entriesOf({ applicants: [applicant('राम')], rows: FOUR_ROWS, type: 'नामसारी दर्ता' }));
    assert.equal(state.text, before.replace('को जग्गा दर्ता गरी', 'को जग्गा नामसारी दर्ता गरी'));
    state = pass(state, entriesOf({ applicants: [applicant('राम')], rows: FOUR_ROWS, type: 'दर्ता' }));
    assert.equal(state.text, before);
    // An extra proof naming "दर्ता" before the clause is not the type word.
    let proof = pass(START, entriesOf({ extraProof: 'दर्ता किताब' }));
    proof = pass(proof, entriesOf({ extraProof: 'दर्ता किताब', type: 'नामसारी दर्ता' }));
    assert.ok(proof.text.includes('सिफारिस, दर्ता किताब, हकदाबी') && proof.text.includes('को जग्गा नामसारी दर्ता गरी'), proof.text);

    const q10 = 'निवेदकले हकभोग गरी आएको जग्गा दर्ता हुन छुट भएकोले नियमानुसार दर्ता गरी दिनू ।';
    assert.equal(typeWording(q10, 'नामसारी दर्ता'),
      'निवेदकले हकभोग गरी आएको जग्गा नामसारी दर्ता हुन छुट भएकोले नियमानुसार नामसारी दर्ता गरी दिनू ।');
    assert.equal(typeWording(q10, 'दर्ता'), q10);
    assert.equal(typeWording('नामसारी दर्ता र दर्ता', 'नामसारी दर्ता'), 'नामसारी दर्ता र नामसारी दर्ता', 'no "नामसारी नामसारी"');
  });

  it('rewrites nothing when nothing changed, and takes names with "$" literally', () => {
    const state = pass(START, entriesOf({ applicants: [applicant('राम')] }));
    const again = pass(state, entriesOf({ applicants: [applicant('राम')] }));
    assert.deepEqual([again.text, again.changed], [state.text, false]);
    const dollar = pass(state, entriesOf({ applicants: [applicant("$& $' $1 $$")], rows: [land("$'", '$&', '१')] }));
    assert.ok(dollar.text.includes("निवेदक $& $' $1 $$ हकदार हुन्"), dollar.text);
    assert.ok(dollar.text.includes("नाउँमा साबिक $' गा.वि.स. वडा नं. $& को कि.नं. १ को जग्गा"));
  });

  it('prints the names and parcels in bold where they stand, and typed markup as text', () => {
    const entries = { applicants: [applicant('राम')], rows: [land('A', '१', '५')] };
    const state = pass(START, entriesOf(entries));
    const html = recommendationHtml(`<b>x</b>\n${state.text}`, { names: namePhrase(entries.applicants), land: landDescription(entries.rows) });
    assert.ok(html.startsWith('&lt;b&gt;x&lt;/b&gt;<br>मिसिल'));
    assert.ok(html.includes('समेत निवेदक <b>राम</b> हकदार हुन् भन्ने'));
    assert.ok(html.includes('नाउँमा साबिक <b>A</b> गा.वि.स. वडा नं. <b>१</b> को कि.नं. <b>५</b> को जग्गा'));
    assert.equal(plain(html), plain(`&lt;b&gt;x&lt;/b&gt; ${state.text}`));
  });
});

describe('merged cells', () => {
  it('spans a run of rows that agree, on its first row', () => {
    assert.deepEqual(runSpans(['a', 'a', 'b', 'a'], (x, y) => x === y), [2, 0, 1, 1]);
    assert.deepEqual(runSpans([], () => true), []);
    assert.deepEqual(runSpans([1, 2, 3], () => true), [3, 0, 0]);
  });

  it('gives the four rows a VDC cell over three rows, a ward cell over two and the record number over all four', () => {
    const html = formHtml(doc({ landRows: FOUR_ROWS, inputs: { land_rec_no: '१२,१३' } }));
    const landTable = html.slice(html.indexOf('३. दर्ता माग'), html.indexOf('४. ७ नं.'));
    const rows = bare(landTable).split('<tbody>')[1].split('</tr>').slice(0, 4);
    assert.equal(rows[0], '<tr><td rowspan="3">A</td><td rowspan="4">१२, १३</td><td rowspan="3"></td><td>रैकर</td>'
      + '<td rowspan="3">A</td><td rowspan="2">१</td><td>१०</td><td></td><td></td>');
    assert.equal(rows[1], '<tr><td>रैकर</td><td>११</td><td></td><td></td>');
    assert.equal(rows[2], '<tr><td>रैकर</td><td>२</td><td>२०</td><td></td><td></td>');
    assert.equal(rows[3], '<tr><td>B</td><td></td><td>रैकर</td><td>B</td><td>३</td><td>३०</td><td></td><td></td>');
  });
});

// A record as the page hands it over, with the parts derived from it.
function doc(over = {}) {
  const record = normaliseState({ ...newCase(), landRows: [land('A', '१', '')], ...over });
  return {
    ...record,
    inputs: { ...DEFAULT_INPUTS, ...over.inputs },
    disputed: new Set(over.disputed ?? []),
    names: namePhrase(record.applicants, over.inputs?.inp_app_name),
    land: landDescription(record.landRows),
  };
}
const DEFAULT_INPUTS = {
  req_type: 'दर्ता', subject_opt: 'छुट जग्गा दर्ता गरी ज.ध. प्रमाणपुर्जा पाउँ ।', q4: 'भिड्छ ।', q6: 'छैन', q7: 'छैन',
  q10: 'नियमानुसार दर्ता गरी दिनू ।', q21: 'दर्ता हुने देखि पेश भएको ।', mohi_opt: 'chhaina', jhagada_opt: 'chhaina', fb_opt: 'chhaina',
  moth_desc: 'छैन', rocca_desc: 'छैन', sabik_desc: 'छ', loose_sheet: 'छ', heir_consent: 'छैन', q22: '',
};

describe('the form', () => {
  it('stands in the prescribed order, १४ between ९ and १०', () => {
    const text = plain(formHtml(doc()));
    const order = ['जग्गादर्ताको लागि सिफारिस गर्दा भर्नु पर्ने फारम', '१. निवेदकको विवरणः-', '२. हकदारले', '३. दर्ता माग',
      '४. ७ नं.', '५. उक्त जग्गा', '६. साविक', '७. पहिले', '८. दर्ता माग', '९. कार्यालयको', 'क. फिल्डबुकबाट', 'ख. अन्य श्रेष्ता',
      'ग. लुजसीट भिडेको छ/छैन ? - छ', '१४. फिल्डबुकमा', '१०. सम्बन्धित', '११. सर्जमिनको', '१२. स्थलगत', '१५. सार्वजनिक',
      '१९. अन्य केही', '२०. पेश भएको', '२१. कार्यालयको रायः-', '२२. समितिको सिफारिसः-', 'प्रमुख भूमि प्रशासन अधिकृत अध्यक्ष'];
    let at = -1;
    for (const part of order) {
      const next = text.indexOf(part, at + 1);
      assert.ok(next > at, `${part} after the one before\n${text}`);
      at = next;
    }
    for (const part of ['निवेदक विवरण भरिएको छैन', '- फिल्डबुक, साबिक लगत, साबिक तिरोको रसिद, १ र २नं. अनुसूचि समेत ।',
      '[विवरण भरेर "सिफारिस तयार पार्नुहोस्" बटन थिच्नुहोस्]', '१४. फिल्डबुकमा देखिएको मोही बुझिएको भए मोहीको भनाइः - छैन',
      'मिसिल संलग्न प्रमाणहरूमा देखिन्न', 'कार्यालयको रायः- दर्ता हुने देखि पेश भएको ।']) assert.ok(text.includes(part), `${part}\n${text}`);
    assert.ok(!/[१-९]३\.|१६\.|१७\.|१८\./.test(text.replace(/२०[0-9०-९]+/g, '')), 'no १३, १६, १७ or १८');
  });

  it('repeats the applicants\' head row when the parents change, serials in ASCII', () => {
    const applicants = [applicant('राम'), applicant('श्याम'), applicant('सीता', { rel1T: 'पति', rel1N: 'राम', rel2T: 'ससुरा', rel2N: 'हरि' }),
      applicant('गीता', { rel1T: 'पति', rel1N: 'राम', rel2T: 'ससुरा', rel2N: 'हरि' }), applicant('हरि', { rel1N: 'अर्कै' })];
    const text = plain(formHtml(doc({ applicants })));
    const head = (r1, r2) => `क्र.स. निवेदकको नाम वतन ना.प्र.नं./जिल्ला/मिति ${r1} ${r2}`;
    assert.ok(text.includes(`${head('बाबुको नाम', 'बाजेको नाम')} 1 राम चौतारा १२३, सिन्धुपाल्चोक, २०५०।०१।०१ हरि राम 2 श्याम`), text);
    assert.ok(text.includes(`राम ${head('पतिको नाम', 'ससुराको नाम')} 3 सीता`));
    assert.ok(text.includes(`4 गीता चौतारा १२३, सिन्धुपाल्चोक, २०५०।०१।०१ राम हरि ${head('बाबुको नाम', 'बाजेको नाम')} 5 हरि`));
  });

  it('lists the heirs with remarks and the applicants as "स्वयम्"', () => {
    const heirRows = [{ rel: 'छोरा', name: 'राम', rem: 'फिल्डबुकको ज.ध.' }, { rel: '', name: '', rem: 'केही' }, { rel: 'छोरी', name: 'गीता', rem: '' }];
    const text = plain(formHtml(doc({ heirRows, applicants: [applicant('राम'), applicant('श्याम')],
      inputs: { old_owner_name: 'हरि', old_owner_addr: 'चौतारा' } })));
    assert.ok(text.includes('क. साविक दर्तावालाको नाम थर वतनः- चौतारा बस्ने हरि'));
    assert.ok(text.includes('नाता नामथर छोरा राम - फिल्डबुकको ज.ध. छोरी गीता स्वयम् राम, श्याम - निवेदक घ.'), text);
    const alone = plain(formHtml(doc({ heirRows: [{ rel: '', name: '', rem: 'x' }], inputs: { old_owner_name: 'हरि' } })));
    assert.ok(alone.includes('वतनः- हरि ख.') && alone.includes('नाता नामथर घ.'), alone);
  });

  it('shows a number entered in two rows with its tenant and dispute in both, remarks only while their option is छ', () => {
    const rows = [land('A', '१', '५'), land('A', '१', '६'), land('B', '२', '५'), land('B', '२', '')];
    const base = {
      landRows: rows,
      applicants: [applicant('राम')],
      mohiGroups: [{ name: 'कृष्ण', kittas: ['५'] }, { name: 'अर्को', kittas: ['५', '६'] }],
      fbRemarkGroups: [{ remark: 'झगडा जनिएको', kittas: ['५'] }],
      fbVirahValues: { '५': 'अब्बल बारी' },
      disputed: ['५'],
    };
    const on = plain(formHtml(doc({ ...base, inputs: { mohi_opt: 'chha', jhagada_opt: 'chha', fb_opt: 'chha' } })));
    assert.ok(on.includes('A १ / ५ राम कृष्ण झगडा जनिएको उल्लेख छैन छ अब्बल बारी १ / ६ अर्को छैन उल्लेख छैन छैन'), on);
    assert.ok(on.includes('B २ / ५ कृष्ण झगडा जनिएको उल्लेख छैन छ अब्बल बारी २ / छैन छैन उल्लेख छैन छैन ख.'), on);
    const off = plain(formHtml(doc({ ...base, inputs: { mohi_opt: 'chha', jhagada_opt: 'chha', fb_opt: 'chhaina' } })));
    assert.ok(off.includes('A १ / ५ राम कृष्ण छैन उल्लेख छैन छ अब्बल बारी'), off);
    // The owner is the former owner for a mutation, spanning every row.
    const html = formHtml(doc({ ...base, inputs: { req_type: 'नामसारी दर्ता', old_owner_name: 'हरि' } }));
    assert.ok(bare(html).includes('<td rowspan="4">हरि</td>'));
    assert.ok(bare(html).includes('<td rowspan="4">मिसिल संलग्न प्रमाणहरूमा देखिन्न</td>'));
  });

  it('keeps the tenant, remark, class and dispute of parcel 10 in one VDC off parcel 10 in another', () => {
    const rows = [land('क', '१', '१०'), land('ख', '१', '१०')];
    const [k10, kh10] = landParcels(rows).map((p) => p.key);
    const on = plain(formHtml(doc({
      landRows: rows, applicants: [applicant('राम')],
      mohiGroups: [{ name: 'कृष्ण', kittas: [k10] }], fbRemarkGroups: [{ remark: 'झगडा जनिएको', kittas: [kh10] }],
      fbVirahValues: { [k10]: 'अब्बल बारी', [kh10]: 'दोयम खेत' }, disputed: [kh10],
      inputs: { mohi_opt: 'chha', jhagada_opt: 'chha', fb_opt: 'chha' },
    })));
    assert.ok(on.includes('क १ / १० राम कृष्ण छैन उल्लेख छैन छैन अब्बल बारी ख १ / १० छैन झगडा जनिएको उल्लेख छैन छ दोयम खेत'), on);
  });

  it('prints typed markup as text everywhere', () => {
    const evil = '<img src=x onerror=alert(1)>';
    const html = formHtml(doc({
      applicants: [applicant(evil)], landRows: [land(evil, evil, evil)], heirRows: [{ rel: evil, name: evil, rem: evil }],
      mohiGroups: [{ name: evil, kittas: [evil] }], fbVirahValues: { [evil]: evil },
      inputs: { reg_no: evil, q4: evil, q22: evil, subject_opt: 'custom', subject_custom: evil, mohi_opt: 'chha', loose_sheet: evil },
    }));
    assert.ok(!html.includes('<img'));
    assert.ok(html.includes('&lt;img src=x onerror=alert(1)&gt;'));
  });
});

describe('the Word file', () => {
  it('draws the form with the office margins, every table full width and merged cells kept', () => {
    const word = renderWordHtml(formModel(doc({ landRows: FOUR_ROWS, applicants: [applicant('राम')] })));
    assert.match(word, /margin: 2\.54cm 1\.27cm 2\.54cm 3\.175cm;/);
    const tables = word.match(/<table\b[^>]*>/g);
    assert.equal(tables.length, 6, 'applicants, heirs, land, field book, other records, signatures');
    for (const tag of tables) assert.match(tag, /\swidth="100%"/, tag);
    assert.ok(bare(word).includes('<td rowspan="3" width="12%" align="center" valign="middle">A</td><td rowspan="4" width="12%"'), 'spans and widths');
    assert.doesNotMatch(word, /display\s*:\s*(flex|grid)/);
    assert.equal(wordFileName([applicant('राम बहादुर')]), 'दर्ता_सिफारिस_राम_बहादुर.doc');
  });
});

describe('record and list edits', () => {
  it('starts a new form with one heir row and one land row', () => {
    const fresh = newCase();
    assert.deepEqual(fresh.heirRows, [{ rel: '', name: '', rem: FIRST_HEIR_REMARK }]);
    assert.deepEqual(fresh.landRows, [newLandRow()]);
    assert.deepEqual([fresh.lastNamePhrase, fresh.lastLandText, fresh.lastType], [NO_NAME_PHRASE, WIDE_BLANK, '']);
    assert.deepEqual(normaliseState(fresh), fresh);
  });

  it('restores a case whose land table was emptied, with one empty row, and the rest of the case', () => {
    const state = normaliseState({ applicants: [applicant('राम')], heirRows: [], landRows: [], lastType: 'दर्ता', later: 1 });
    assert.deepEqual(state.landRows, [newLandRow()]);
    assert.deepEqual(state.heirRows, [], 'removed heir rows stay removed');
    assert.equal(state.applicants[0].name, 'राम');
    assert.equal(state.later, 1, 'keys of a later page are kept');
  });

  it('makes odd stored values safe to draw', () => {
    const state = normaliseState({
      applicants: [null, { name: 5, rel1T: 'x' }], landRows: ['x', { kit: 7 }], mohiGroups: [{ name: 'क', kittas: ['१', 2, null, ''] }],
      fbVirahValues: [], lastNamePhrase: 3,
    });
    assert.deepEqual(state.applicants.map((a) => [a.name, a.rel1T, a.rel2T, a.addr]), [['5', 'बाबु', 'बाजे', '']]);
    assert.deepEqual(state.landRows, [{ ...newLandRow(), kit: '7' }]);
    assert.deepEqual(state.mohiGroups, [{ name: 'क', kittas: ['१', '2'] }]);
    assert.deepEqual(state.fbVirahValues, {});
    assert.equal(state.lastNamePhrase, NO_NAME_PHRASE);
    for (const [value, ok] of [[{}, true], [{ inputs: [] }, false], [{ landRows: {} }, false], [[], false], ['x', false]]) {
      assert.equal(isFormRecord(value), ok, JSON.stringify(value));
    }
  });

  it('refuses an applicant without a name and a tenant or remark without a name or a parcel', () => {
    assert.deepEqual(addApplicant([], { name: '  ' }), { error: NAME_REQUIRED, applicants: [] });
    assert.deepEqual(addApplicant([], { name: ' राम ', rel1T: 'पति', rel2T: 'ससुरा', cit: '१' }).applicants,
      [{ name: 'राम', addr: '', cit: '१', dist: '', date: '', rel1N: '', rel2N: '', rel1T: 'पति', rel2T: 'ससुरा' }]);
    const tenant = (value, kittas) => addTaggedGroup([], { field: 'name', value, kittas, emptyMessage: TENANT_NAME_REQUIRED });
    assert.equal(tenant('', ['१']).error, TENANT_NAME_REQUIRED);
    assert.equal(tenant('कृष्ण', []).error, PARCEL_REQUIRED);
    assert.deepEqual(tenant(' कृष्ण ', ['१', '२']).groups, [{ name: 'कृष्ण', kittas: ['१', '२'] }]);
  });

  it('names the Word file after the first applicant', () => {
    assert.equal(wordFileName([applicant('राम बहादुर')]), 'दर्ता_सिफारिस_राम_बहादुर.doc');
    assert.equal(wordFileName([]), 'दर्ता_सिफारिस_निवेदक.doc');
  });
});

describe('template', () => {
  it('is the committee\'s wording with the four values in place', () => {
    assert.equal(recommendationTemplate({ extraProof: '', namePhrase: 'N', landDescription: 'L', type: 'T' }),
      'मिसिल साथ संलग्न फिल्डबुक, साबिक लगत, साबिक तिरोको दरपिठ रसिद, १ नं. र २ नं. अनुसूचिका फारम, किटानी हकदार र हकभोग खुलेको '
      + 'स्थानीय निकायको सिफारिस, छैन, हकदाबी सम्बन्धि प्रकाशित ३५ दिने सार्वजनिक सूचना, सोको म्याद भुक्तान हुँदा कोही कसैको पनि नपरेको '
      + 'दाबी विरोध, कार्यालयको तर्फबाट बुझिएको स्थलगत सर्जमिन सिफारिसबाट समेत N भन्ने कुरामा मतैक्य रहेको देखिएको हुँदा निजका नाउँमा '
      + 'L को जग्गा T गरी श्रेष्ता पुर्जा कायम गरिदिन आवश्यक निर्णय सहित सिफारिस गरियो ।');
  });
});
