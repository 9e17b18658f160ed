// Inheritance memo: time from one keystroke to the rebuilt sheet (handler,
// whole-memo regeneration, record write, then style and layout forced), on a
// large case against a one-applicant, one-parcel case in the same browser.
// Also the renderer main thread's CPU time per keystroke (bench/keystrokes.mjs).
// Headless Chromium against `zelvor --serve`.
// Run: ZELVOR_BINARY=build/zelvor node bench/namsari-regen.mjs [keystrokes]
import { compareCases } from './keystrokes.mjs';

const keystrokes = Number(process.argv[2] ?? 200);
const PAGE = '/tippani/namsari_tippani/';

const nepali = (n) => String(n).replace(/[0-9]/g, (d) => '०१२३४५६७८९'[d]);

// 30 applicants (a third of them on the husband's side, five renouncing in
// two consents), 5 deceased persons, 100 parcels in 10 groups with areas,
// roads and rates, 6 tenants, 10 recommendation rows and 2 houses, with the
// valuation table in the memo.
function largeCase() {
  const apps = Array.from({ length: 30 }, (_, i) => ({
    name: `निवेदक ${nepali(i + 1)} थापा`, type: i % 3 === 2 ? 'wife' : 'son', f: `बाबु ${nepali(i)}`, gf: `बाजे ${nepali(i)}`, renounce: i < 5,
  }));
  const lands = Array.from({ length: 10 }, (_, g) => ({
    vdc: ['चौतारा', 'इर्खु', 'बतासे', 'स्याउले', 'कुभिन्डे'][g % 5], ward: nepali(g + 1), ks: Array.from({ length: 10 }, (_, k) => nepali(100 + g * 10 + k)),
  }));
  const areas = {};
  const purchasePrices = {};
  for (const group of lands) {
    for (const kitta of group.ks) {
      const key = `${group.vdc}_${group.ward}_${kitta}`;
      areas[key] = { r: '१', a: '४', p: '२', d: '१', sqm: '', path: 'अन्य मोटरबाटो', cat: 'आवासीय', rate: '१६०००००', percent: '५०' };
      purchasePrices[key] = '९०००००';
    }
  }
  const state = {
    apps,
    mrtks: [
      { name: 'हरि थापा', rel: 'बाबु', dt: '२०८०।०१।०१' }, { name: 'गीता थापा', rel: 'आमा', dt: '२०८०।०५।०१' },
      { name: 'राम थापा', rel: 'हजुरबा', dt: '२०७०।०१।०१' }, { name: 'सीता थापा', rel: 'हजुरआमा', dt: '२०७२।०१।०१' },
      { name: 'श्याम थापा', rel: 'काका', dt: '२०७८।०१।०१' },
    ],
    lands,
    mohis: Array.from({ length: 6 }, (_, i) => ({ name: i % 2 ? `मोही ${nepali(i)}` : '', kittas: lands[i].ks.slice(0, 3) })),
    haq_groups: [
      { reg: '१२', dt: '२०८१।०१।०५', names: apps.slice(0, 3).map((a) => a.name) },
      { reg: '१३', dt: '२०८१।०१।०६', names: [...apps.slice(3, 5).map((a) => a.name), 'अरु नाम'] },
    ],
    manualMoth: false,
    areas,
    hr_recs: Array.from({ length: 10 }, (_, i) => ({ loc: i < 5 ? 'चौतारा साँगाचोकगढी नगरपालिका' : 'इन्द्रावती गाउँपालिका', ward: nepali(i + 1), sc: nepali(200 + i), sd: '२०८१।०१।०२' })),
    purchasePrices,
    houseEntries: [{ ks: ['१००', '१०१'], price: '२५०००००', count: '2' }, { ks: ['१२०'], price: '९०००००', count: '1' }],
  };
  const inputs = {
    in_mn: '१२', in_dt: '२०८१।०५।१२', in_rn: '४५', in_rd: '२०८१।०२।०४', in_landowner: 'हरि थापा',
    in_loc: 'चौतारा', in_lw: '५', in_sc: '३०१', in_sd: '२०८१।०१।२०', in_extra: 'सर्जमिन',
    chk_rec_namsari: true, chk_rec_house: true, chk_show_table: true, chk_modal_hissa: true, global_hissa_pc: '५०',
    chk_add_house: true, chk_haq: true, chk_mohi: true, chk_vargikaran: true, chk_filter_kitta: true, chk_hissa: true,
    chk_guthi: true, chk_reg_fant: true,
  };
  return { state, inputs };
}

function smallCase() {
  return {
    state: {
      apps: [{ name: 'राम थापा', type: 'son', f: 'हरि', gf: 'श्याम', renounce: false }],
      mrtks: [{ name: 'हरि थापा', rel: 'बाबु', dt: '२०८०।०१।०१' }],
      lands: [{ vdc: 'चौतारा', ward: '५', ks: ['१०१'] }],
    },
    inputs: { in_extra: 'सर्जमिन' },
  };
}

await compareCases({
  page: PAGE, key: 'namsari_v3_storage', box: 'in_extra', sheet: 'preview', keystrokes,
  large: ['large case (30 applicants, 100 parcels in 10 groups)', largeCase()],
  small: ['small case (1 applicant, 1 parcel)', smallCase()],
});
