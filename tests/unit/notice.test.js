import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  valuesOf, stagedApplicants, applicantTexts, landText, landWord, substituteLiteral, renameCopyTo,
  PREVIEW_ORDER, EXPORT_ORDER, NEWSPAPER_BLANK,
} from '../../ui/lib/document/notice.js';
import {
  noticeEntries, commonStatement, orderText, documentHtml, wordFile, builtInNoticeOffices, resetOffices,
  DEFAULT_ORDER_TEXT, FALLBACK_OFFICE, VIEWS, normaliseLists,
} from '../../ui/tippani/namsari suchana aades/wording.js';

const son = (name, f = 'हरि', gf = 'राम') => ({ name, relType: 'son', dist: 'काभ्रे', addr: 'धुलिखेल', f, gf });
const wife = (name, f = 'श्याम', gf = 'गोपाल') => ({ name, relType: 'wife', dist: 'काभ्रे', addr: 'धुलिखेल', f, gf });
const pairs = (values) => Object.entries(values).map(([id, val]) => ({ id, val }));
const textOf = (html) => html.replace(/<br>/g, '\n').replace(/<[^>]+>/g, '').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
  .replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&');

describe('applicants grouped by family description', () => {
  const cases = [
    ['two sons of the same parents, then a daughter-in-law',
      [son('A'), son('B'), wife('C')],
      'रामको नाति हरिको छोरा A र B र गोपालको बुहारी श्यामको पत्नी C', 'A, B र C'],
    ['the same relation with another father is a group of its own',
      [son('A'), son('B', 'कृष्ण'), son('D')],
      'रामको नाति हरिको छोरा A र D र रामको नाति कृष्णको छोरा B', 'A, B र D'],
    ['three groups join with ", " and " र "',
      [son('A'), { ...son('E'), relType: 'daughter' }, wife('C')],
      'रामको नाति हरिको छोरा A, रामको नातिनी हरिको छोरी E र गोपालको बुहारी श्यामको पत्नी C', 'A, E र C'],
    ['no applicant', [], '....... को नाति ....... को छोरा .......', '.......'],
  ];
  for (const [title, apps, fullDesc, names] of cases) {
    it(title, () => {
      const t = applicantTexts(apps);
      assert.equal(t.fullDesc, fullDesc);
      assert.equal(t.names, names);
    });
  }

  it('takes district and address from the first applicant, blanks (or the given fallback) without one', () => {
    assert.deepEqual([applicantTexts([son('A')]).district, applicantTexts([son('A')]).address], ['काभ्रे', 'धुलिखेल']);
    assert.deepEqual([applicantTexts([]).district, applicantTexts([]).address], ['.......', '.......']);
    assert.equal(applicantTexts([{ ...son('A'), addr: 'चौतारा-4' }]).address, 'चौतारा-४');
    assert.equal(applicantTexts([], { districtFallback: 'सिन्धुपाल्चोक' }).district, 'सिन्धुपाल्चोक');
  });

  it('prints a parent, district or address left empty as the blank mark', () => {
    const t = applicantTexts([{ name: 'A', relType: 'wife', dist: ' ', addr: '', f: '', gf: 'ग' }]);
    assert.equal(t.fullDesc, 'गको बुहारी .......को पत्नी A');
    assert.deepEqual([t.district, t.address], ['.......', '.......']);
    assert.equal(landText([{ vdc: '', ward: '', kittas: ['१'] }]), 'साविक ....... वडा नं. ....... को कि.नं. १');
  });

  it('counts the staging fields as one applicant only while none is added', () => {
    const values = valuesOf(pairs({ in_app_name: ' राम ', in_rel_type: 'wife', in_dist: 'काभ्रे', in_addr: 'क', in_f: 'ख', in_gf: 'ग' }));
    assert.deepEqual(stagedApplicants([], values), [{ name: 'राम', relType: 'wife', dist: 'काभ्रे', addr: 'क', f: 'ख', gf: 'ग' }]);
    assert.deepEqual(stagedApplicants([son('A')], values).map((a) => a.name), ['A']);
    assert.deepEqual(stagedApplicants([], { in_app_name: '  ' }), []);
  });
});

describe('land text and land word', () => {
  const one = [{ vdc: 'चौतारा', ward: '5', kittas: ['१०१'] }];
  const twoInOne = [{ vdc: 'चौतारा', ward: '5', kittas: ['१०१', '१०२'] }];
  const twoGroups = [{ vdc: 'चौतारा', ward: '5', kittas: ['१०१'] }, { vdc: 'इर्खु', ward: '2', kittas: ['७'] }];
  const threeInOne = [{ vdc: 'A', ward: '1', kittas: ['१', '२', '३'] }];

  it('joins the groups by ", " and the numbers by the list join, wards in Devanagari', () => {
    assert.equal(landText(twoGroups), 'साविक चौतारा वडा नं. ५ को कि.नं. १०१, साविक इर्खु वडा नं. २ को कि.नं. ७');
    assert.equal(landText(threeInOne), 'साविक A वडा नं. १ को कि.नं. १, २ र ३');
    assert.equal(landText([]), 'साविक ....... वडा नं. ....... को कि.नं. .......');
  });

  const words = [
    // groups, numbers counted (mutation), groups counted (correction)
    [one, 'को जग्गा', 'को जग्गामा'],
    [twoInOne, 'का जग्गाहरू', 'को जग्गामा'],
    [twoGroups, 'का जग्गाहरू', 'का जग्गाहरूमा'],
    [threeInOne, 'का जग्गाहरू', 'को जग्गामा'],
  ];
  for (const [groups, byNumbers, byGroups] of words) {
    it(`${landText(groups)} → "${byNumbers}" / "${byGroups}"`, () => {
      assert.equal(landWord(groups), byNumbers);
      assert.equal(landWord(groups, { count: 'groups', one: 'को जग्गामा', many: 'का जग्गाहरूमा' }), byGroups);
    });
  }
});

describe('literal substitutions', () => {
  it('replaces the first occurrence of each, or every one, never reading "$" patterns', () => {
    const source = 'क १ख ख राष्ट्रिय दैनिकमा ग १ख राष्ट्रिय दैनिक';
    const subs = [['१ख', '१ठ'], ['राष्ट्रिय दैनिक', '$& $1 $$']];
    assert.equal(substituteLiteral(source, subs), 'क १ठ ख $& $1 $$मा ग १ख राष्ट्रिय दैनिक');
    assert.equal(substituteLiteral(source, subs, { all: true }), 'क १ठ ख $& $1 $$मा ग १ठ $& $1 $$');
  });

  it('does not search a replacement again', () => {
    assert.equal(substituteLiteral('१ख राष्ट्रिय दैनिक', [['१ख', 'राष्ट्रिय दैनिक'], ['राष्ट्रिय दैनिक', 'X']]),
      'राष्ट्रिय दैनिक X');
  });
});

describe('copy-to names', () => {
  const values = { paper: 'राष्ट्रिय दैनिक', local: 'मेलम्ची नगरपालिका', wardOffice: 'श्री मेलम्ची नगरपालिका ५ नं. वडा कार्यालय,' };
  const cases = [
    // name, paper, expected
    ['राष्ट्रिय दैनिक पत्रिका', 'राष्ट्रिय दैनिक', `श्री ${NEWSPAPER_BLANK},`],
    ['पत्रिका', 'राष्ट्रिय दैनिक', 'श्री ............................ राष्ट्रिय दैनिक,'],
    ['पत्रिका', 'गोरखापत्र', 'श्री गोरखापत्र,'],
    ['कान्तिपुर पत्रिका', 'गोरखापत्र', 'श्री कान्तिपुर पत्रिका,'],
    ['श्री स्थानीय तह (पालिका),', 'गोरखापत्र', 'श्री मेलम्ची नगरपालिका,'],
    ['श्री वडा कार्यालय,', 'गोरखापत्र', 'श्री मेलम्ची नगरपालिका ५ नं. वडा कार्यालय,'],
    ['श्री नापी कार्यालय,', 'गोरखापत्र', 'श्री नापी कार्यालय,'],
  ];
  for (const [name, paper, expected] of cases) {
    it(`"${name}" with the paper "${paper}" prints "${expected}" in both orders`, () => {
      for (const order of [PREVIEW_ORDER, EXPORT_ORDER]) assert.equal(renameCopyTo(name, { ...values, paper }, order), expected);
    });
  }

  it('lets the last matching rule of the order win', () => {
    const name = 'पालिका पत्रिका';
    assert.equal(renameCopyTo(name, values, PREVIEW_ORDER), 'श्री मेलम्ची नगरपालिका,');
    assert.equal(renameCopyTo(name, values, EXPORT_ORDER), 'श्री पालिका पत्रिका,');
  });
});

describe('mutation notice wording', () => {
  const record = (inputs = {}, lists = {}) => ({
    applicants: [son('A'), son('B'), wife('C')],
    deceasedList: [{ name: 'हरि', rel: 'बाबु', date: '2081.01.01' }],
    lands: [{ vdc: 'चौतारा', ward: '5', kittas: ['१०१'] }],
    ...lists,
    inputs: pairs({
      in_p_s: '०८३।८४', in_c_n: '12', in_date: '2081.05.12', in_officer: 'भूमि प्रशासन अधिकृत', in_misil: '7',
      in_local: 'मेलम्ची नगरपालिका', in_s_auth: '5', in_s_ch: '301', in_s_date: '2081.01.20', in_paper: 'राष्ट्रिय दैनिक',
      in_upadafa: '१ख', in_faraka: '', in_aadesh_final: DEFAULT_ORDER_TEXT, in_suchana_final: ' सूचना ।', ...inputs,
    }),
  });
  const offices = builtInNoticeOffices(FALLBACK_OFFICE);

  it('writes the common statement with every number in Devanagari, the ward too', () => {
    const e = noticeEntries(record({ in_faraka: 'फरक' }), FALLBACK_OFFICE);
    assert.equal(commonStatement(e),
      'यसमा काभ्रे जिल्ला धुलिखेल बस्ने रामको नाति हरिको छोरा A र B र गोपालको बुहारी श्यामको पत्नी Cले आफ्नो बाबु हरिको मिति २०८१।०१।०१ मा '
      + 'मृत्यु भएकोले निज जग्गाधनीको नाममा दर्ता रहेको सिन्धुपाल्चोक जिल्ला साविक चौतारा वडा नं. ५ को कि.नं. १०१ को जग्गा नामसारी गरिपाउन '
      + 'निवेदन गरेकोमा निज जग्गाधनीको शेषपछिका हकवाला A, B र Cको नाममा नामसारी गरिदिन मेलम्ची नगरपालिका ५ नं. वडा कार्यालयको '
      + 'च.नं. ३०१ मिति २०८१।०१।२० को सिफारिसबाट लेखि आएकोमा  फरक');
    assert.ok(commonStatement(e, { form: 'export' }).endsWith('मिति २०८१।०१।२० को सिफारिसबाट लेखि आएको । फरक'));
  });

  it('names every deceased person and owner in the plural with more than one', () => {
    const e = noticeEntries(record({}, { deceasedList: [{ name: 'क', rel: 'बाबु', date: '1.2' }, { name: 'ख', rel: 'आमा', date: '' }] }));
    assert.equal(e.deceased.deathReason, 'आफ्नो बाबु कको मिति १।२ मा र आमा खको मिति ....... मा मृत्यु भएकोले');
    assert.equal(e.deceased.ownerOf, 'निज जग्गाधनीहरूको');
    assert.equal(e.deceased.names, 'क र ख');
  });

  it('cites the sub-section typed (१ठ) in the preview and the export alike', () => {
    const e = noticeEntries(record({ in_upadafa: '१ठ' }));
    for (const form of ['preview', 'export']) {
      assert.ok(orderText(e, { form }).startsWith('भूमि प्रशासन निर्देशिका, २०८१ को दफा १९९ को उपदफा १ठ बमोजिम'), form);
    }
  });

  it('puts the paper in the order text: the first mention in the preview, every one (blank when empty) in the export', () => {
    const source = 'राष्ट्रिय दैनिकमा र राष्ट्रिय दैनिकमा';
    assert.equal(orderText(noticeEntries(record({ in_aadesh_final: source, in_paper: 'गोरखापत्र' }))), 'गोरखापत्रमा र राष्ट्रिय दैनिकमा');
    assert.equal(orderText(noticeEntries(record({ in_aadesh_final: source, in_paper: '' })), { form: 'export' }), '.........मा र .........मा');
    assert.equal(orderText(noticeEntries(record({ in_aadesh_final: source, in_paper: '$&' })), { form: 'export' }), '$&मा र $&मा');
  });

  it('fills every blank mark when nothing is entered', () => {
    const empty = { applicants: [], deceasedList: [], lands: [], inputs: [] };
    const order = textOf(documentHtml('aadesh', empty, [], FALLBACK_OFFICE));
    assert.ok(order.includes('यसमा ....... जिल्ला ....... बस्ने ....... को नाति ....... को छोरा .......ले आफ्नो ....... को मिति ....... मा मृत्यु भएकोले'));
    assert.ok(order.includes('को कि.नं. ....... का जग्गाहरू'));
    assert.ok(order.includes('गरिदिन ....... ....... नं. वडा कार्यालयको च.नं. ....... मिति ....... को सिफारिसबाट'));
    const letter = textOf(documentHtml('chithi', empty, [], FALLBACK_OFFICE));
    assert.ok(letter.includes('पत्र सङ्ख्या: ०८३।८४\nचलानी नं: .......'));
    assert.ok(letter.includes('.......\n.......।'), 'no checked main office: the addressee is blank marks');
    assert.ok(letter.includes('बोधार्थ:'));
  });

  it('renames the copy-to lines of the letter, the ward office with the ward in Devanagari', () => {
    const letter = textOf(documentHtml('chithi', record(), offices, FALLBACK_OFFICE));
    for (const line of [
      '१. श्री जिल्ला समन्वय समितीको कार्यालय, सिन्धुपाल्चोक: सूचना टाँस गरी जानकारी पठाइदिनुहुन ।',
      '३. श्री मेलम्ची नगरपालिका, सिन्धुपाल्चोक',
      '४. श्री मेलम्ची नगरपालिका ५ नं. वडा कार्यालय, सिन्धुपाल्चोक',
      '५. श्री ............................ राष्ट्रिय दैनिक: सेवा शुल्क',
      'श्री जिल्ला प्रशासन कार्यालय,\nचौतारा, सिन्धुपाल्चोक।',
      'विषय: सूचना टाँस गरी जानकारी पठाइदिनुहुन सम्बन्धमा ।',
      '.'.repeat(34),
    ]) assert.ok(letter.includes(line), `${line}\n in ${letter}`);
  });

  it('escapes what was typed', () => {
    const html = documentHtml('aadesh', record({ in_misil: '<b>x</b>', in_aadesh_final: '<img src=x>' }), offices, FALLBACK_OFFICE);
    assert.ok(!html.includes('<b>x</b>') && !html.includes('<img'));
    assert.ok(textOf(html).includes('<img src=x>'));
  });

  it('builds the Word file from the entries in the export wording, order, notice, letter, each under the letterhead', () => {
    const { name, text, mime } = wordFile(record({ in_paper: '' }), offices, FALLBACK_OFFICE);
    assert.equal(name, 'नामसारी_सूचना_A.doc');
    assert.equal(mime, 'application/msword');
    assert.ok(text.startsWith('\uFEFF<html'));
    assert.equal(text.match(/<table class="doc-letterhead" width="100%"/g).length, 3);
    // A "।" is kept on the line of the word before it.
    const plain = textOf(text).replace(/\u00A0/g, ' ');
    const positions = ['भूमि प्रशासन अधिकृतबाट जारी भएको आदेश', 'हकदावी सम्बन्धी ३५ दिने सार्वजनिक सूचना', 'विषय: सूचना टाँस गरी जानकारी पठाइदिने सम्बन्धमा ।']
      .map((part) => plain.indexOf(part));
    assert.ok(positions.every((p, i) => p > 0 && (i === 0 || p > positions[i - 1])), String(positions));
    assert.ok(plain.includes('को सिफारिसबाट लेखि आएको ।'));
    assert.ok(plain.includes('श्री .........: सेवा शुल्क'));
    assert.ok(plain.includes('श्री जिल्ला प्रशासन कार्यालय,\nचौतारा, सिन्धुपाल्चोक\nप्रस्तुत विषयमा'), 'the addressee without "।"');
    assert.ok(plain.includes('.'.repeat(25)) && !plain.includes('.'.repeat(26)));
    assert.ok(text.includes('सङ्घीय मामिला'));
    assert.equal(wordFile({ applicants: [], inputs: [] }, [], FALLBACK_OFFICE).name, 'नामसारी_सूचना_विवरण.doc');
    assert.equal(wordFile({ applicants: [son('राम बहादुर')] }, [], FALLBACK_OFFICE).name, 'नामसारी_सूचना_राम बहादुर.doc');
  });

  it('prints only the view asked for', () => {
    const html = VIEWS.map((view) => textOf(documentHtml(view, record(), offices, FALLBACK_OFFICE)));
    assert.ok(html[0].includes('हकदावी सम्बन्धी आदेश') && !html[0].includes('मितिः'));
    assert.ok(html[1].startsWith('हकदावी सम्बन्धी ३५ दिने सार्वजनिक सूचना') && html[1].includes('मितिः २०८१।०५।१२'));
    assert.ok(html[2].includes('बोधार्थ:') && !html[2].includes('हकदावी सम्बन्धी आदेश'));
  });
});

describe('mutation notice office list', () => {
  it('resets to the built-ins with the old district administration address and the paper named "पत्रिका"', () => {
    const offices = builtInNoticeOffices({ addr: 'धुलिखेल', def_dist: 'काभ्रे' })
      .map((o) => (o.id === 1 ? { ...o, addr: 'पुरानो ठेगाना' } : o)).slice(0, 3);
    const reset = resetOffices(offices, { addr: 'धुलिखेल', def_dist: 'काभ्रे' });
    assert.equal(reset.length, 6);
    assert.equal(reset[0].addr, 'पुरानो ठेगाना');
    assert.equal(reset[1].addr, 'काभ्रे');
    assert.equal(reset[5].name, 'पत्रिका');
    assert.equal(resetOffices([], { addr: 'धुलिखेल', def_dist: 'काभ्रे' })[0].addr, 'धुलिखेल');
    assert.equal(builtInNoticeOffices(FALLBACK_OFFICE)[5].name, 'राष्ट्रिय दैनिक पत्रिका');
  });
});

describe('mutation notice stored lists', () => {
  it('drops entries that are not objects, gives fields text and keeps what it does not know', () => {
    const lists = normaliseLists({
      lands: [null, { vdc: 'A', ward: 3, kittas: ['१', 2] }, { vdc: 'B', kittas: 'x' }],
      applicants: ['x', { name: 5, relType: 'uncle', extra: true }],
      deceasedList: [{ name: 'क' }, 7],
      notes: 'kept',
    });
    assert.deepEqual(lists.lands, [{ vdc: 'A', ward: '3', kittas: ['१', '2'] }]);
    assert.deepEqual(lists.applicants, [{ name: '5', relType: 'son', dist: '', addr: '', f: '', gf: '', extra: true }]);
    assert.deepEqual(lists.deceasedList, [{ name: 'क', rel: '', date: '' }]);
    assert.equal(lists.notes, 'kept');
    assert.deepEqual(normaliseLists('nonsense'), { lands: [], applicants: [], deceasedList: [] });
  });
});
