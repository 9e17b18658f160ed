// Gift-deed memo: time from one keystroke in the decision box to the rebuilt
// sheet (handler, whole-memo regeneration, record write, then style and
// layout forced), on a large case (20 applicants, 200 parcels with areas and
// valuations, 20 holds, 5 houses) against a one-parcel case; also the
// renderer main thread's CPU time per keystroke (steadier than wall time on
// a shared machine). This page hands its sheet over as one piece of markup.
// Headless Chromium against `zelvor --serve`.
// Run: ZELVOR_BINARY=build/zelvor node bench/gift-regen.mjs [keystrokes]
import { compareCases } from './keystrokes.mjs';

const keystrokes = Number(process.argv[2] ?? 200);
const PAGE = '/tippani/seba%20dakhila%20kharej/';
const KEY = 'malpot_sheba_v3';

const nepali = (n) => String(n).replace(/[0-9]/g, (d) => '०१२३४५६७८९'[d]);

function largeCase() {
  const applicants = Array.from({ length: 20 }, (_, i) => ({
    id: i + 1, name: `निवेदक ${nepali(i + 1)} थापा`, f: `बाबु ${nepali(i)}`, gf: `बाजे ${nepali(i)}`,
    dist: 'सिन्धुपाल्चोक', addr: 'चौतारा', relType: i % 3 ? 'father' : 'husband',
  }));
  const lands = Array.from({ length: 200 }, (_, i) => ({
    id: 100 + i, vdc: ['चौतारा', 'इर्खु', 'बतासे', 'स्याउले'][i % 4], ward: String(1 + (i % 9)), kitta: String(1000 + i),
    r: '1', a: '4', p: '2', d: '1', sqm: '', area: '१-४-२-१', road: 'कच्ची मोटरबाटो', class: 'कृषि', rate: 200000,
  }));
  const baseValuations = Object.fromEntries(lands.map((land) => [land.id, 265000]));
  const rokkaEntries = Array.from({ length: 20 }, (_, i) => ({
    id: 500 + i, kittaIds: [100 + i * 3, 101 + i * 3], auth: `बैंक ${nepali(i)}`, chanum: nepali(10 + i), date: '२०८०।०१।०१',
    isRokka: true, selectedForFukuwa: i % 2 === 0,
  }));
  return {
    applicants, owners: ['हरि थापा', 'गीता थापा'], lands, baseValuations, rokkaEntries, recommendations: [],
    houseEntries: Array.from({ length: 5 }, (_, i) => ({ kitta: String(1000 + i), count: '१', price: '5,00,000' })),
    danum: '१२', dadate: '२०८१।०५।१२', ranum: '४५', paritDate: '२०७९।०२।०४', deathOwner: 'हरि थापा', deathDate: '२०८०।०१।१५',
    is3Gen: true, hasProfit: true, profitPerc: '7.5', svcPerc: '0.3', decisionExtra: 'सर्जमिन',
  };
}

const smallCase = () => ({
  applicants: [{ id: 1, name: 'सीता', f: 'राम', gf: '', dist: 'सिन्धुपाल्चोक', addr: 'चौतारा', relType: 'husband' }],
  owners: ['राम'],
  lands: [{ id: 7, vdc: 'स्याउले', ward: '3', kitta: '12', r: '1', a: '', p: '', d: '', sqm: '', area: '१-०-०-०' }],
  decisionExtra: 'सर्जमिन',
});

await compareCases({
  page: PAGE, key: KEY, box: 'decision_extra', sheet: 'tippani-preview', keystrokes,
  large: ['large case (20 applicants, 200 parcels, 20 holds)', largeCase()],
  small: ['small case (1 applicant, 1 parcel)', smallCase()],
});
