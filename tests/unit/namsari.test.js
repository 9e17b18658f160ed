import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  emptyState, normaliseState, addApplicant, addDeceased, addRenunciation, removeRenunciation, clearRenunciations,
  addTenant, HAQ_REQUIRED, TENANT_REQUIRED,
  claimText, nijText, applicantsByText, deathsText, parcelsText, mutatedParcelsText, heirsText, consentsText,
  tenantsText, recordsText, classificationText, recommendationsText, partiesTable,
  applicationText, decisionBlocks, memoHtml, memoModel, memoFileName,
} from '../../ui/tippani/namsari_tippani/wording.js';
import { parcelList } from '../../ui/lib/entries/parcel-groups.js';
import { bold, documentModel, paragraph, table } from '../../ui/lib/document/model.js';
import { renderRunsHtml as markup, renderSheetBlocks, renderWordHtml } from '../../ui/lib/document/render.js';

// The wording as the sheet writes it.
const block = (b) => renderSheetBlocks(documentModel({ blocks: [b] }))[0];
const deathsHtml = (mrtks) => markup(deathsText(mrtks));
const parcelsHtml = (groups) => markup(parcelsText(groups));
const mutatedParcelsHtml = (groups, keys) => markup(mutatedParcelsText(groups, keys));
const heirsHtml = (apps) => markup(heirsText(apps));
const consentsHtml = (groups) => markup(consentsText(groups));
const tenantsHtml = (mohis, on) => markup(tenantsText(mohis, on));
const classificationHtml = (options) => markup(classificationText(options));
const recommendationsHtml = (inputs, houseRoad) => markup(recommendationsText(inputs, houseRoad));
const partiesTableHtml = (apps, mrtks) => block(partiesTable(apps, mrtks));
const applicationParagraphHtml = (view) => markup(applicationText(view));
const decisionParagraphHtml = (doc) => decisionBlocks(doc).map(block).join('');

// The sheet's visible text: tags dropped, entities read, blanks collapsed.
const plain = (html) => html.replace(/<\/?(b|u|i|span)\b[^>]*>/g, '').replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
  .replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim();

const app = (name, type = 'son', extra = {}) => ({ name, type, f: `${name}-बाबु`, gf: `${name}-बाजे`, renounce: false, ...extra });
const dead = (name, rel = 'बाबु', dt = '२०८०।०१।०१') => ({ name, rel, dt });
const GROUPS = [
  { vdc: 'चौतारा', ward: '५', ks: ['१२', '१५'] },
  { vdc: 'चौतारा', ward: '६', ks: ['७'] },
  { vdc: 'इर्खु', ward: '२', ks: ['३०'] },
];
const KEYS = parcelList(GROUPS).map((p) => p.key);
const ALL_PARCELS = 'साविक चौतारा वडा नं. ५ को कि.नं. १२ र १५, साविक चौतारा वडा नं. ६ को कि.नं. ७ र साविक इर्खु वडा नं. २ को कि.नं. ३०';

const state = (over = {}) => normaliseState({ ...emptyState(), ...over });

describe('words that switch with the number of persons', () => {
  const cases = [
    // applicants, deceased, claim, nij, applicantsBy
    [[], [], 'हकदार म मात्र भएकोले मेरो', 'निज', 'निवेदकले'],
    [[app('राम')], [dead('हरि')], 'हकदार म मात्र भएकोले मेरो', 'निज', 'निवेदकले'],
    [[app('राम'), app('श्याम')], [dead('हरि')], 'हकदारहरू हामी मात्र भएकोले हाम्रो', 'निज', 'निवेदकहरूले'],
    [[app('राम')], [dead('हरि'), dead('गीता', 'आमा')], 'हकदार म मात्र भएकोले मेरो', 'निजहरू', 'निवेदकले'],
    // a renouncing applicant still counts as one of the claimants
    [[app('राम'), app('सीता', 'wife', { renounce: true })], [], 'हकदारहरू हामी मात्र भएकोले हाम्रो', 'निज', 'निवेदकहरूले'],
  ];
  for (const [apps, mrtks, claim, nij, by] of cases) {
    it(`${apps.length} applicant(s), ${mrtks.length} deceased: ${claim} / ${nij} / ${by}`, () => {
      assert.equal(claimText(apps), claim);
      assert.equal(nijText(mrtks), nij);
      assert.equal(applicantsByText(apps), by);
      const paragraph = plain(applicationParagraphHtml({ district: 'सिन्धुपाल्चोक', state: state({ apps, mrtks }), inputs: {} }));
      assert.ok(paragraph.includes(`${nij}को शेषपछिको हक खाने नजिकको ${claim} नाममा नामसारी गरिपाउँ भनी ${by} द.नं.`), paragraph);
    });
  }
});

describe('deaths and parcels in the application', () => {
  it('joins every deceased person by " र ", however many', () => {
    const html = deathsHtml([dead('हरि'), dead('गीता', 'आमा', '२०८१।०२।०३'), dead('राम', 'हजुरबा', '')]);
    assert.equal(plain(html), 'बाबु हरिको मिति २०८०।०१।०१ र आमा गीताको मिति २०८१।०२।०३ र हजुरबा रामको मिति .......');
    assert.ok(html.startsWith('<b>बाबु हरि</b>को मिति <b>२०८०।०१।०१</b> र '));
  });

  it('writes each group of parcels with VDC, ward and numbers in bold, joined as a Nepali list', () => {
    assert.equal(plain(parcelsHtml(GROUPS)), ALL_PARCELS);
    assert.ok(parcelsHtml(GROUPS).includes('साविक <b>चौतारा</b> वडा नं. <b>५</b> को कि.नं. <b>१२</b> र <b>१५</b>'));
    assert.equal(parcelsHtml([]), '.......');
  });

  it('fills the whole application from the record, with blank marks for what is missing', () => {
    const full = applicationParagraphHtml({
      district: 'सिन्धुपाल्चोक',
      state: state({ apps: [app('राम')], mrtks: [dead('हरि')], lands: GROUPS }),
      inputs: { in_landowner: 'हरि प्रसाद', in_rn: '४५', in_rd: '२०८१।०२।०४' },
    });
    assert.equal(plain(full), `सिन्धुपाल्चोक जिल्ला ${ALL_PARCELS} मृतक जग्गाधनी हरि प्रसादको नाममा दर्ता रही आएकोमा `
      + 'निवेदकको बाबु हरिको मिति २०८०।०१।०१ मा मृत्यु भएकोले निजको शेषपछिको हक खाने नजिकको हकदार म मात्र भएकोले मेरो नाममा '
      + 'नामसारी गरिपाउँ भनी निवेदकले द.नं. ४५ मिति २०८१।०२।०४ को माग निवेदन दिनुभएको ।');
    const empty = plain(applicationParagraphHtml({ district: '', state: state(), inputs: {} }));
    assert.ok(empty.startsWith('....... जिल्ला ....... मृतक जग्गाधनी .......को नाममा'), empty);
    assert.ok(empty.endsWith('द.नं. ....... मिति ....... को माग निवेदन दिनुभएको ।'), empty);
  });
});

describe('parties table', () => {
  it('lists father\'s side first and the husband\'s side after, serials running on', () => {
    const html = partiesTableHtml([app('सीता', 'wife'), app('राम'), app('श्याम')], [dead('हरि')]);
    const rows = [...html.matchAll(/<tr>(.*?)<\/tr>/g)].map((m) => plain(m[1]));
    assert.deepEqual(rows, [
      'सि.नं. निवेदकको नाम थर बाबुको नाम बाजेको नाम',
      '१ राम राम-बाबु राम-बाजे',
      '२ श्याम श्याम-बाबु श्याम-बाजे',
      'सि.नं. निवेदकको नाम थर पतिको नाम ससुराको नाम',
      '३ सीता सीता-बाबु सीता-बाजे',
      'मृतकको नाम नाता मृत्यु मिति',
      'हरि बाबु २०८०।०१।०१',
    ]);
  });

  it('writes the two lists as one table in the Word file, the shorter ending in one blank cell', () => {
    const word = renderWordHtml(documentModel({ blocks: [partiesTable([app('राम')], [dead('हरि'), dead('गीता'), dead('श्याम')])] }));
    assert.equal(word.match(/<table\b/g).length, 1);
    const rows = [...word.matchAll(/<tr>(.*?)<\/tr>/g)].map((m) => m[1]);
    assert.deepEqual(rows.map(plain), ['सि.नं. निवेदकको नाम थर बाबुको नाम बाजेको नाम मृतकको नाम नाता मृत्यु मिति',
      '१ राम राम-बाबु राम-बाजे हरि बाबु २०८०।०१।०१', 'गीता बाबु २०८०।०१।०१', 'श्याम बाबु २०८०।०१।०१']);
    assert.match(rows[0], /<th width="23\.4%"[^>]*>निवेदकको नाम थर<\/th>.*<th width="14%"[^>]*>मृतकको नाम<\/th>/);
    assert.match(rows[2], /^<td colspan="4" rowspan="2" width="65%"[^>]*><\/td><td/);
  });

  it('keeps a renouncing applicant in the table but not among the heirs', () => {
    const apps = [app('राम'), app('श्याम', 'son', { renounce: true }), app('सीता', 'wife')];
    assert.ok(plain(partiesTableHtml(apps, [])).includes('२ श्याम'));
    assert.equal(plain(heirsHtml(apps)), 'राम र सीता');
  });

  it('escapes what was typed', () => {
    const html = partiesTableHtml([app('<b>x</b>')], [dead('<img src=x onerror=alert(1)>')]);
    assert.ok(!html.includes('<b>x</b>') && !html.includes('<img'));
    assert.ok(html.includes('&lt;b&gt;x&lt;/b&gt;'));
  });
});

describe('renunciations and consents', () => {
  const apps = [app('राम'), app('श्याम'), app('गीता', 'wife')];

  it('marks the ticked applicants and appends an entry with the typed names', () => {
    const out = addRenunciation(apps, [], { ticked: [1], extraNames: ' हरि , , मोहन', reg: '१२', dt: '२०८१।०१।०५' });
    assert.equal(out.error, undefined);
    assert.deepEqual(out.apps.map((a) => a.renounce), [false, true, false]);
    assert.deepEqual(out.groups, [{ reg: '१२', dt: '२०८१।०१।०५', names: ['श्याम', 'हरि', 'मोहन'] }]);
  });

  const refusals = [
    ['no name', { ticked: [], extraNames: ' , ', reg: '१२', dt: '२०८१' }],
    ['no number', { ticked: [0], reg: ' ', dt: '२०८१' }],
    ['no date', { ticked: [0], reg: '१२', dt: '' }],
  ];
  for (const [what, entry] of refusals) {
    it(`refuses an entry with ${what} and leaves every applicant an heir`, () => {
      const out = addRenunciation(apps, [], entry);
      assert.equal(out.error, HAQ_REQUIRED);
      assert.equal(out.apps, apps);
      assert.deepEqual(out.groups, []);
      assert.equal(plain(heirsHtml(out.apps)), 'राम, श्याम र गीता');
    });
  }

  it('merges entries of the same number and date into one consent, names once each', () => {
    const groups = [
      { reg: '१२', dt: '२०८१।०१।०५', names: ['श्याम', 'हरि'] },
      { reg: '१३', dt: '२०८१।०१।०६', names: ['मोहन'] },
      { reg: '१२', dt: '२०८१।०१।०५', names: ['हरि', 'गीता'] },
    ];
    assert.equal(plain(consentsHtml(groups)),
      ', हकदारहरू मध्येका श्याम, हरि र गीताले द.नं. १२ मिति २०८१।०१।०५ को र मोहनले द.नं. १३ मिति २०८१।०१।०६ को निवेदनबाट दिएको मञ्जुरी');
    assert.equal(consentsHtml([]), '');
  });

  it('removing an entry, or unticking the box, gives the names back their right', () => {
    const first = addRenunciation(apps, [], { ticked: [0, 1], reg: '१२', dt: '२०८१' });
    const second = addRenunciation(first.apps, first.groups, { ticked: [2], reg: '१४', dt: '२०८१' });
    const removed = removeRenunciation(second.apps, second.groups, 0);
    assert.deepEqual(removed.apps.map((a) => a.renounce), [false, false, true]);
    assert.deepEqual(removed.groups.map((g) => g.reg), ['१४']);
    assert.deepEqual(clearRenunciations(second.apps).map((a) => a.renounce), [false, false, false]);
  });
});

describe('tenants', () => {
  const mohis = [{ name: '', kittas: ['12', '15'] }, { name: 'कृष्ण', kittas: ['7'] }];

  it('writes the decision clauses and the records text only while the box is ticked', () => {
    assert.equal(plain(tenantsHtml(mohis, true)),
      'कि.नं. १२ र १५ मा मोही यथावत कायम राखी र कि.नं. ७ मा मोही कृष्ण कायमै राखी');
    assert.equal(recordsText(mohis, true), 'माग दावी भएका जग्गाहरूको मोठ कायम रहेको, कि.नं. १२ र १५ मा मोही यथावत कायम रहेको '
      + 'र कि.नं. ७ मा मोही कृष्ण कायम रहेको र रोक्का नरहेको भनी सम्बन्धित फाँटबाट भिडी आएको ।');
    const plainRecords = 'माग दावी भएका जग्गाहरूको मोठ कायम रहेको र रोक्का नरहेको भनी सम्बन्धित फाँटबाट भिडी आएको ।';
    assert.equal(tenantsHtml(mohis, false), '');
    assert.equal(recordsText(mohis, false), plainRecords);
    assert.equal(recordsText([], true), plainRecords);
  });

  it('needs at least one ticked parcel', () => {
    assert.deepEqual(addTenant([], { name: 'कृष्ण', kittas: [] }), { error: TENANT_REQUIRED, mohis: [] });
    assert.deepEqual(addTenant([], { name: ' कृष्ण ', kittas: ['७'] }).mohis, [{ name: 'कृष्ण', kittas: ['७'] }]);
  });
});

describe('parcels that pass and classification', () => {
  it('filters the parcels: all ticked equals the whole list, none ticked is empty', () => {
    assert.equal(mutatedParcelsHtml(GROUPS, null), parcelsHtml(GROUPS));
    assert.equal(mutatedParcelsHtml(GROUPS, KEYS), parcelsHtml(GROUPS));
    assert.equal(mutatedParcelsHtml(GROUPS, []), '');
    assert.equal(plain(mutatedParcelsHtml(GROUPS, [KEYS[1], KEYS[3]])),
      'साविक चौतारा वडा नं. ५ को कि.नं. १५ र साविक इर्खु वडा नं. २ को कि.नं. ३०');
  });

  it('groups the ticked numbers by the category of their valuation record', () => {
    const areas = { 'चौतारा_५_१२': { cat: 'आवासीय' }, 'चौतारा_५_१५': { cat: 'कृषि' }, 'चौतारा_६_७': { cat: 'आवासीय' } };
    const html = classificationHtml({ on: true, source: 'मोठ फाँटबाट प्राप्त विवरण बमोजिम', numbers: ['१२', '१५', '७', '३०'], areas });
    assert.equal(plain(html), 'र मोठ फाँटबाट प्राप्त विवरण बमोजिम श्रेस्ता पुर्जामा कि.नं. १२ र ७ लाई आवासीय क्षेत्र, '
      + 'कि.नं. १५ लाई कृषि क्षेत्र र कि.नं. ३० लाई ....... क्षेत्र जनाउन');
    assert.equal(classificationHtml({ on: false, numbers: ['१२'], areas }), '');
    assert.equal(classificationHtml({ on: true, numbers: [], areas }), '');
  });
});

describe('recommendations', () => {
  const ward = { in_loc: 'चौतारा नगरपालिका', in_lw: '५', in_sc: '१२३', in_sd: '२०८१।०१।०२' };
  const WARD = 'चौतारा नगरपालिका ५ नं. वडा कार्यालयको च.नं. १२३ मिति २०८१।०१।०२ को सिफारिस';
  const cases = [
    [{ chk_rec_namsari: true }, WARD],
    [{ chk_rec_namsari: true, chk_rec_house: true }, `${WARD}, विस्तृत घरबाटो`],
    [{ chk_rec_namsari: true, chk_rec_house: true, chk_show_table: true }, `${WARD}, घरबाटो सिफारिस`],
    [{ chk_rec_house: true }, 'विस्तृत घरबाटो'],
    [{ chk_show_table: true }, ''],
  ];
  for (const [ticks, expected] of cases) {
    it(`${JSON.stringify(ticks)} → ${expected || '(nothing)'}`, () => {
      assert.equal(plain(recommendationsHtml({ ...ward, ...ticks }, 'विस्तृत घरबाटो')), expected);
    });
  }
});

describe('the whole memo', () => {
  const doc = (over = {}) => ({
    letterheadBlock: table([['कार्यालय']], { borders: false }),
    district: 'सिन्धुपाल्चोक',
    state: state({
      apps: [app('राम'), app('श्याम', 'son', { renounce: true })],
      mrtks: [dead('हरि')],
      lands: GROUPS,
      haq_groups: [{ reg: '१२', dt: '२०८१।०१।०५', names: ['श्याम'] }],
      mohis: [{ name: '', kittas: ['७'] }],
    }),
    inputs: {
      in_mn: '९', in_dt: '२०८१।०३।०१', in_landowner: 'हरि', in_rn: '४५', in_rd: '२०८१।०२।०४',
      chk_rec_namsari: true, in_loc: 'चौतारा', in_lw: '५', in_sc: '१', in_sd: '२०८१।०१।०२',
      in_moth_status: 'मोठ कायम ।', in_extra: '  सर्जमिन  ', chk_hissa: true, chk_guthi: true, chk_mohi: true,
      in_extra_decision: 'रोक्का यथावत राख्न', varg_source: 'स्रोत',
    },
    fees: ['सेवा शुल्क रू. ', bold('३५००')],
    houseRoad: [],
    ...over,
  });

  it('reads the decision from the records to the request for a decision', () => {
    const text = plain(decisionParagraphHtml(doc()));
    assert.equal(text, 'मोठ कायम । माग दावी अनुसारका जग्गा निवेदकको नाममा नामसारी गरिदिनका लागि अनुरोध गर्दै '
      + 'चौतारा ५ नं. वडा कार्यालयको च.नं. १ मिति २०८१।०१।०२ को सिफारिस, मृतक र निवेदकहरू बीचको नाता प्रमाणपत्र, मृत्युदर्ता, '
      + 'निवेदकको नागरिकता र सनाखत, हकदारहरू मध्येका श्यामले द.नं. १२ मिति २०८१।०१।०५ को निवेदनबाट दिएको मञ्जुरी साथै सर्जमिन '
      + 'लगायतका प्रमाणहरूको आधारमा सेवा शुल्क रू. ३५०० असुली भई मुलुकी देवानी संहिता ऐन, २०७४ को दफा २३९(१) बमोजिमको हकदार '
      + `रामको नाममा ${ALL_PARCELS} को हकहिस्सा मात्र गुठी यथावत कायम राखी कि.नं. ७ मा मोही यथावत कायम राखी `
      + 'मालपोत ऐन,२०३४ को दफा ८(१) बमोजिम नामसारी हुन साथै रोक्का यथावत राख्न आवश्यक निर्णयार्थ पेश ।');
  });

  it('puts the valuation block between the records and the rest, which continues unindented', () => {
    const valuation = [paragraph('मूल्याङ्कन'), table([['१']])];
    const inputs = { ...doc().inputs, chk_rec_house: true, chk_show_table: true };
    const blocks = decisionBlocks(doc({ inputs, valuation }));
    assert.deepEqual(blocks.map((b) => b.kind), ['paragraph', 'paragraph', 'table', 'paragraph']);
    assert.deepEqual([blocks[0].indent, blocks[3].indent], ['50px', undefined]);
    assert.equal(blocks.slice(1, 3).every((b, i) => b === valuation[i]), true);
    const html = decisionParagraphHtml(doc({ inputs, valuation }));
    assert.ok(plain(html).startsWith('मोठ कायम । मूल्याङ्कन १ माग दावी'), html);
    assert.ok(plain(html).includes('को सिफारिस, घरबाटो सिफारिस, मृतक'));
    // the block is left out while the table is not to be shown
    const hidden = decisionParagraphHtml(doc({ valuation }));
    assert.ok(!hidden.includes('मूल्याङ्कन'));
  });

  it('prints a complete sheet with blank marks from an empty record, and escapes typed markup', () => {
    const empty = plain(memoHtml({ district: '', state: state(), inputs: {}, fees: [] }));
    assert.ok(empty.startsWith('टिप्पणी र आदेश मि.नं.: ....... मिति: .......'), empty);
    assert.ok(empty.includes('श्रीमान्,'));
    assert.ok(empty.endsWith('बमोजिमको हकदार .......को नाममा ....... मालपोत ऐन,२०३४ को दफा ८(१) बमोजिम नामसारी हुन आवश्यक निर्णयार्थ पेश ।'), empty);
    const typed = memoHtml(doc({ inputs: { ...doc().inputs, in_mn: '<b>', in_extra: '<i>x</i>', in_moth_status: '<script>' } }));
    assert.ok(!/<(i|script)>/.test(typed) && !typed.includes('मि.नं.: <b>'));
    assert.ok(typed.includes('मि.नं.: &lt;b&gt;') && typed.includes('&lt;script&gt;'));
  });
});

describe('records made safe and the Word file', () => {
  it('normalises a stored record of odd entries without losing unknown fields', () => {
    const s = normaliseState({
      apps: [null, { name: 5, type: 'x' }, 'राम'], lands: [{ vdc: 'अ', ks: ['१', null, 2] }, 7],
      mohis: [{ kittas: 'x' }], haq_groups: [{ names: ['क'] }], areas: { a: { cat: 'कृषि' }, b: 3 }, extra: 'keep',
    });
    assert.deepEqual(s.apps, [{ name: '5', type: 'son', f: '', gf: '', renounce: false }]);
    assert.deepEqual(s.lands, [{ vdc: 'अ', ward: '', ks: ['१', '2'] }]);
    assert.deepEqual(s.mohis, [{ name: '', kittas: [] }]);
    assert.deepEqual(s.haq_groups, [{ reg: '', dt: '', names: ['क'] }]);
    assert.deepEqual(s.areas, { a: { cat: 'कृषि' } });
    assert.equal(s.extra, 'keep');
    assert.doesNotThrow(() => memoHtml({ state: s, inputs: {} }));
  });

  it('adds applicants and deceased persons only with a name', () => {
    assert.deepEqual(addApplicant([], { name: '  ' }), []);
    assert.deepEqual(addApplicant([], { name: ' राम ', type: 'wife', f: 'क' }), [{ name: 'राम', type: 'wife', f: 'क', gf: '', renounce: false }]);
    assert.deepEqual(addDeceased([], { name: '' }), []);
    assert.deepEqual(addDeceased([], { name: 'हरि', rel: 'बाबु', dt: '२०८०' }), [{ name: 'हरि', rel: 'बाबु', dt: '२०८०' }]);
  });

  it('names the file after the first applicant', () => {
    assert.equal(memoFileName([app('राम  बहादुर थापा'), app('श्याम')]), 'नामसारी_टिप्पणी_राम_बहादुर_थापा.doc');
    assert.equal(memoFileName([]), 'नामसारी_टिप्पणी_विवरण.doc');
  });

  it('writes the Word file from the memo: the print margins, every table full width, the parties in one table', () => {
    const word = renderWordHtml(memoModel({
      district: 'सिन्धुपाल्चोक', state: state({ apps: [app('राम')], mrtks: [dead('हरि')], lands: GROUPS }), inputs: { in_mn: '८९', in_dt: '२०८१।०३।२०' },
    }));
    assert.match(word, /@page Section1 \{ size: 21cm 29\.7cm; margin: 1\.5cm 1\.27cm 1\.5cm 2\.54cm;/);
    const tables = word.match(/<table\b[^>]*>/g);
    assert.equal(tables.length, 3, 'letterhead, number line, the parties in one table');
    for (const tag of tables) assert.match(tag, /\swidth="100%"/, tag);
    assert.match(word, /<td width="50%" align="right" nowrap[^>]*>मिति: २०८१।०३।२०<\/td>/);
  });
});
