import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  emptyState, normaliseState, addApplicant, applicantLabel, parcelGroupLabel, holdLabel, addLandParcel,
  removeLandGroup, addHold, landParcels, feeForReason, printed, memoHtml, memoModel, wordFileName, REASON_WORN, REASON_LOST, REASON_OTHER,
} from '../../ui/tippani/pratilipi_purja/wording.js';
import { renderWordHtml } from '../../ui/lib/document/render.js';

// The sheet's visible text: tags dropped, entities read, blanks collapsed.
const plain = (html) => html.replace(/<\/?(b|u|i|span)\b[^>]*>/g, '').replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<')
  .replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim();

const LANDS = [{ vdc: 'इर्खु', ward: '3', ks: ['1', '2'] }, { vdc: 'चौतारा', ward: '4', ks: ['3'] }];
const BASE_INPUTS = {
  in_reason: REASON_LOST, fee_s: '500', chk_moth: true, chk_rokka: true, in_landowner: 'राम', in_rn: '12', in_rd: '2081.05.12',
};
const sheet = ({ state = {}, inputs = {}, settings = null } = {}) =>
  plain(memoHtml({ office: settings, state: { ...emptyState(), lands: LANDS, issueKittas: ['1', '2', '3'], ...state }, inputs: { ...BASE_INPUTS, ...inputs } }));

describe('the memo text', () => {
  const cases = [
    ['a worn certificate: no fee clause and a new certificate for the chosen parcels',
      { inputs: { in_reason: REASON_WORN, fee_s: '0' } },
      'तिरो, निवेदकको सनाखत लगायतका प्रमाणहरूको आधारमा कि.नं. १, २ र ३ को पुरानो खिची नयाँ जग्गाधनी प्रमाणपुर्जा उपलब्ध गराउन आवश्यक निर्णयार्थ पेश ।'],
    ['a fee typed as Devanagari zero still prints its clause',
      { inputs: { fee_s: '०' } }, 'राजस्व दस्तुर रू. ०/- असुल गरि कि.नं.'],
    ['a blank fee prints the blank mark', { inputs: { fee_s: '' } }, 'रू. ......./- असुल गरि'],
    ['no parcel chosen to issue', { state: { issueKittas: [] } },
      'असुल गरि उल्लेखित कित्ताहरूको प्रतिलिपि जग्गाधनी प्रमाणपुर्जा उपलब्ध गराउन'],
    ['hold box unticked without holds', { inputs: { chk_rokka: false } },
      'कायम रहेको र रोक्का रहेको भनी सम्बन्धित फाँटबाट भिडी आएको ।'],
    ['two holds are joined by तथा',
      {
        inputs: { chk_rokka: false },
        state: { rokkaEntries: [{ office: 'बैंक क', cn: '5', dt: '2080.1.2', ks: ['1', '2'] }, { office: 'अदालत', cn: '7', dt: '', ks: ['3'] }] },
      },
      'कायम रहेको र कि.नं. १, २ मा बैंक क को च.नं. ५ मिति २०८०।१।२ बाट रोक्का रहेको तथा कि.नं. ३ मा अदालत को च.नं. ७ मिति ....... बाट रोक्का रहेको भनी'],
    ['a recommending office keeps the points of its abbreviation',
      { inputs: { in_loc: 'चौतारा गा.पा.', in_lw: '4', in_sc: '', in_sd: '' } },
      'चौतारा गा.पा. ४ नं वडा कार्यालयको च.नं. ....... मिति ....... को सिफारिस,'],
    ['a consent is named before the recommendation',
      { inputs: { in_con_office: 'बैंक', in_con_cn: '9', in_con_dt: '2081.1.1' } },
      'तिरो, बैंकको च.नं. ९ मिति २०८१।१।१ को सहमति पत्र, निवेदकको सनाखत'],
    ['the register clause replaced by the typed one', { inputs: { chk_moth: false, txt_moth_custom: 'मोठ 2 मा छैन' } },
      'मोठ २ मा छैन र रोक्का नरहेको भनी'],
    ['another reason prints the typed one', { inputs: { in_reason: REASON_OTHER, in_reason_extra: 'च्यातिएको' } },
      'जग्गाधनी प्रमाणपूर्जा च्यातिएको हुनाले'],
  ];
  for (const [name, doc, expected] of cases) {
    it(name, () => {
      const text = sheet(doc);
      assert.ok(text.includes(expected), `${expected}\n— not in —\n${text}`);
    });
  }

  it('writes the application with parcels, applicants and dates converted', () => {
    const text = sheet({ state: { apps: [{ name: 'राम', type: 'son', f: 'हरि', gf: 'श्याम' }, { name: 'सीता', type: 'wife', f: 'राम', gf: '' }] } });
    assert.ok(text.includes('सिन्धुपाल्चोक जिल्ला साविक इर्खु वडा नं. ३ को कि.नं. १, २ र साविक चौतारा वडा नं. ४ को कि.नं. ३ का जग्गाहरूको '
      + 'जग्गाधनी प्रमाणपूर्जा हराएको हुनाले सोको प्रतिलिपि पाउनका लागि निवेदक राम र सीताले यस कार्यालयमा द.नं. १२ मिति २०८१।०५।१२ को निवेदन पेश गर्नुभएको ।'), text);
    assert.ok(text.includes('सि.नं. निवेदकको नाम बाबु/पतिको नाम बाजे/ससुराको नाम १ राम हरि श्याम २ सीता राम'), text);
  });

  it('prints the number line only when the file number or date is filled', () => {
    assert.ok(!sheet().includes('मि.नं.:'));
    assert.ok(sheet({ inputs: { in_md: '2081.2.3' } }).includes('मि.नं.: ....... मिति: २०८१।२।३'));
  });

  it('takes the letterhead and district from the office settings, else its own', () => {
    assert.ok(sheet().startsWith('नेपाल सरकार भूमि व्यवस्था, सहकारी तथा गरिबी निवारण मन्त्रालय भूमि व्यवस्थापन तथा अभिलेख विभाग मालपोत कार्यालय चौतारा, सिन्धुपाल्चोक टिप्पणी र आदेश'));
    const own = sheet({ settings: { gov: 'नेपाल सरकार', office: 'भूमि प्रशासन कार्यालय', def_dist: 'काभ्रे' } });
    assert.ok(own.includes('भूमि प्रशासन कार्यालय') && own.includes('काभ्रे जिल्ला'), own);
  });

  it('prints what was typed, never markup', () => {
    const html = memoHtml({ state: { ...emptyState(), apps: [{ name: '<b>x</b>', type: 'son', f: '', gf: '' }] }, inputs: { in_landowner: '<img src=x>' } });
    assert.ok(!html.includes('<img') && html.includes('&lt;b&gt;x&lt;/b&gt;'));
  });

  it('an empty page still prints every blank mark', () => {
    const text = plain(memoHtml({ state: {}, inputs: {} }));
    assert.ok(text.includes('जिल्ला ....... का जग्गाहरूको जग्गाधनी प्रमाणपूर्जा हराएको हुनाले सोको प्रतिलिपि पाउनका लागि निवेदक .......ले'), text);
  });
});

describe('the Word file', () => {
  it('is named from the first applicant and, with no office settings, holds the full default letterhead and the binding margin', () => {
    const doc = { office: null, state: { ...emptyState(), apps: [{ name: 'राम  थापा', type: 'son', f: '', gf: '' }] }, inputs: { in_mn: '1' } };
    assert.equal(wordFileName(doc), 'प्रतिलिपि_पुर्जा_टिप्पणी_राम_थापा.doc');
    assert.equal(wordFileName({ state: {} }), 'प्रतिलिपि_पुर्जा_टिप्पणी_विवरण.doc');
    const word = renderWordHtml(memoModel(doc));
    for (const line of ['नेपाल सरकार', 'भूमि व्यवस्थापन तथा अभिलेख विभाग', 'मालपोत कार्यालय', 'चौतारा, सिन्धुपाल्चोक']) {
      assert.ok(word.includes(line), line);
    }
    assert.match(word, /margin: 1\.5cm 1\.27cm 1\.5cm 2\.54cm;/);
    assert.ok((word.match(/<table\b[^>]*>/g) ?? []).every((tag) => tag.includes(' width="100%"')));
  });
});

describe('the panel lists', () => {
  it('a second applicant rewrites the owner as both names; no name adds nothing', () => {
    const first = addApplicant([], { name: ' राम ', f: 'हरि' });
    const second = addApplicant(first.apps, { name: 'सीता', type: 'wife', f: 'राम' });
    assert.equal(second.owner, 'राम, सीता');
    assert.deepEqual(second.apps.map(applicantLabel), ['राम (बाबु: हरि)', 'सीता (पति: राम)']);
    assert.equal(addApplicant(second.apps, { name: '  ' }).apps, second.apps);
  });

  it('groups parcels, lets a number repeat in a group and issues each parcel once: 12 of ward 3 is not 12 of ward 4', () => {
    let state = emptyState();
    for (const kitta of ['12', '15', '12']) state = addLandParcel(state, { vdc: 'इर्खु', ward: '3', kitta });
    state = addLandParcel(state, { vdc: 'इर्खु', ward: '4', kitta: '12' });
    state = addLandParcel(state, { vdc: 'इर्खु', ward: '4', kitta: '' });
    assert.deepEqual(state.lands.map(parcelGroupLabel), ['इर्खु-३, कि.नं. १२,१५,१२', 'इर्खु-४, कि.नं. १२']);
    const [k3n12, k3n15, k4n12] = landParcels(state.lands).map((p) => p.key);
    assert.deepEqual(state.issueKittas, [k3n12, k3n15, k4n12]);
    assert.ok(sheet({ state }).includes('असुल गरि कि.नं. १२ (इर्खु-३), १५ र १२ (इर्खु-४) को प्रतिलिपि'), sheet({ state }));
    // the first group goes with its parcels; a hold keeps its own
    const after = removeLandGroup({ ...state, rokkaEntries: [{ office: 'क', ks: [k3n15] }] }, 0);
    assert.deepEqual(after.issueKittas, [k4n12]);
    assert.deepEqual(after.rokkaEntries[0].ks, [k3n15]);
    assert.equal(holdLabel(after.rokkaEntries[0], after.lands), 'क (कि.नं. १५)');
  });

  it('reads parcel lists stored by bare number as every parcel with that number', () => {
    const lands = [{ vdc: 'क', ward: '3', ks: ['5'] }, { vdc: 'ख', ward: '1', ks: ['5', '6'] }];
    const state = normaliseState({ lands, issueKittas: ['5', '6'], rokkaEntries: [{ office: 'बैंक', ks: ['6', '9'] }] });
    const [k5, kh5, kh6] = landParcels(lands).map((p) => p.key);
    assert.deepEqual(state.issueKittas, [k5, kh5, kh6]);
    assert.deepEqual(state.rokkaEntries[0].ks, [kh6, '9']);
    assert.deepEqual(normaliseState(state), state, 'read twice, the same');
  });

  it('a hold needs an authority and a ticked number', () => {
    assert.deepEqual(addHold([], { office: '', cn: '1' }, ['1']), []);
    assert.deepEqual(addHold([], { office: 'बैंक' }, []), []);
    const holds = addHold([], { office: ' बैंक ', cn: '4', dt: '2080.1.1' }, ['1', '2']);
    assert.deepEqual(holds, [{ office: 'बैंक', cn: '4', dt: '2080.1.1', ks: ['1', '2'] }]);
    assert.equal(holdLabel(holds[0]), 'बैंक (कि.नं. १,२)');
  });

  it('the fee follows the reason only as the user chooses it', () => {
    const cases = [[REASON_WORN, '500', '0'], [REASON_LOST, '0', '500'], [REASON_OTHER, '0', '500'], [REASON_LOST, '750', '750'], [REASON_LOST, '०', '०']];
    for (const [reason, fee, expected] of cases) assert.equal(feeForReason(reason, fee), expected, `${reason} ${fee}`);
  });

  it('reads damaged stored lists without failing and keeps unknown fields', () => {
    const state = normaliseState({ apps: [null, { name: 5 }], lands: 'x', issueKittas: [1, null], extra: 1 });
    assert.deepEqual(state.apps, [{ name: '5', type: 'son', f: '', gf: '' }]);
    assert.deepEqual(state.lands, []);
    assert.deepEqual(state.issueKittas, ['1']);
    assert.equal(state.extra, 1);
    assert.equal(printed(' '), '.......');
  });

  it('prints a date typed with points with "।" and leaves the points of an abbreviation alone', () => {
    assert.deepEqual(['2081.05.12', 'चौतारा न.पा.', 'इन्द्रावती गा.पा.-3', '5.'].map(printed),
      ['२०८१।०५।१२', 'चौतारा न.पा.', 'इन्द्रावती गा.पा.-३', '५.']);
  });
});
