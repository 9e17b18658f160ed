import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  BACKUP_FORMAT, BACKUP_VERSION, UNDO_KEY, MESSAGES,
  afterPlan, backupFileName, backupText, changedSinceRestore, createdText, keyLabels, makeBackup, parseBackup,
  restorePlan, summarizeBackup, undoCopy,
} from '../../ui/lib/records/backup.js';
import { readAllStoredText } from '../../ui/reuse/storage.js';
import { memoryStorage } from '../support/memory-storage.js';

// Stored texts as pages leave them, awkward ones included: Devanagari, quotes,
// line breaks, a value that is not JSON kept aside, a lone surrogate-free emoji.
const stored = {
  global_office_settings: '{"gov":"नेपाल सरकार","office":"भूमि प्रशासन कार्यालय \\"क\\"","addr":"<b>"}',
  namsari_v4: '{"apps":[{"name":"राम"}],"note":"line\\nbreak"}',
  court_dakha_v1: '{"case":"on screen"}',
  'court_dakha_v1.cases': JSON.stringify({ current: null, cases: [{ id: 'a', record: {} }, { id: 'b', record: {} }] }),
  land_db_v6: '{"d":{"ताप्लेजुङ":[1,2]}}',
  'namsari_v3_storage.corrupt': '{"half": "नाम',
  namsari_offices: '["क","ख"]',
  min_val_history: '[1,2,3,4]',
  last_dist: 'ताप्लेजुङ',
  some_future_key: '  spaced\ttext 🏔️ ',
  [UNDO_KEY]: '{"format":"zelvor-backup"}',
};

describe('backup file', () => {
  test('holds every key but the undo copy, text for text, and reads back as it was written', () => {
    const date = new Date('2026-12-16T03:04:05Z');
    const backup = makeBackup(stored, { date, programVersion: '0.1.0' });
    assert.equal(backup.format, BACKUP_FORMAT);
    assert.equal(backup.version, BACKUP_VERSION);
    assert.equal(backup.created, '2026-12-16T03:04:05.000Z');
    assert.equal(backup.program, '0.1.0');
    assert.equal(Object.hasOwn(backup.keys, UNDO_KEY), false);
    assert.equal(backup.count, Object.keys(stored).length - 1);
    const parsed = parseBackup(backupText(backup));
    assert.equal(parsed.ok, true);
    for (const [key, text] of Object.entries(stored)) {
      if (key !== UNDO_KEY) assert.equal(parsed.backup.keys[key], text, key);
    }
  });

  test('is named, and its time shown, by the local calendar and clock', () => {
    assert.equal(backupFileName(new Date(2026, 0, 5, 23, 59)), 'zelvor-backup-2026-01-05.json');
    assert.equal(backupFileName(new Date(2081, 11, 31)), 'zelvor-backup-2081-12-31.json');
    assert.equal(createdText(new Date(2026, 0, 5, 7, 9).toISOString()), '2026-01-05 07:09');
    assert.equal(createdText('कहिले'), 'कहिले');
  });

  test('anything that is not a whole backup of a known format is refused with its reason', () => {
    const good = backupText(makeBackup(stored, { programVersion: '0.1.0' }));
    const withField = (change) => JSON.stringify({ ...JSON.parse(good), ...change });
    const cases = [
      ['cut short', good.slice(0, Math.floor(good.length / 2)), 'damaged'],
      ['cut at the last brace', good.trimEnd().slice(0, -1), 'damaged'],
      ['empty file', '', 'damaged'],
      ['keys lost but still JSON', withField({ keys: { last_dist: 'x' } }), 'damaged'],
      ['another JSON shape', '{"apps":[],"office":"x"}', 'not-backup'],
      ['a JSON list', '[1,2]', 'not-backup'],
      ['an editor export', '{"format":"land_db","version":1,"keys":{}}', 'not-backup'],
      ['a value that is not text', withField({ keys: { a: { b: 1 } }, count: 1 }), 'not-backup'],
      ['keys as a list', withField({ keys: ['a'], count: 1 }), 'not-backup'],
      ['no version', withField({ version: undefined }), 'not-backup'],
      ['version as text', withField({ version: '1' }), 'not-backup'],
      ['carries an undo copy', withField({ keys: { [UNDO_KEY]: '{}' }, count: 1 }), 'not-backup'],
      ['a newer format', withField({ version: BACKUP_VERSION + 1 }), 'newer'],
    ];
    for (const [name, text, reason] of cases) {
      const result = parseBackup(text);
      assert.equal(result.ok, false, name);
      assert.equal(result.reason, reason, name);
      assert.match(result.message, /केही पनि परिवर्तन गरिएको छैन।$/, name);
    }
    assert.equal(parseBackup(withField({ version: 3 })).message, MESSAGES.newer(3));
  });

  test('carries the saved cases of the database, and a file from before them still reads, with none', () => {
    const kept = [
      { id: 'c1', page: 'namsari_v4', title: 'राम', name: '', savedAt: 5, rev: 2, record: { lands: [], inputs: [] } },
      { id: 'c2', page: 'copy_tp_v2', title: '', name: 'मुद्दा', savedAt: 6, rev: 1, record: { state: {}, inputs: {} } },
    ];
    const when = new Date(2026, 11, 16);
    const text = backupText(makeBackup(stored, { cases: kept, date: when }));
    assert.deepEqual(parseBackup(text).backup.cases, kept);
    // A case given as its JSON text (as the database keeps it) is written as it is.
    assert.equal(backupText(makeBackup(stored, { cases: [JSON.stringify(kept[0]), kept[1]], date: when })), text);
    const withField = (change) => JSON.stringify({ ...JSON.parse(text), ...change });
    for (const [name, body, reason] of [
      ['a case lost but still JSON', withField({ cases: kept.slice(1) }), 'damaged'],
      ['a case without its record', withField({ cases: [kept[0], { ...kept[1], record: null }] }), 'not-backup'],
      ['cases missing from a version 2 file', withField({ cases: undefined }), 'not-backup'],
    ]) assert.equal(parseBackup(body).reason, reason, name);
    const older = parseBackup(JSON.stringify({ format: BACKUP_FORMAT, version: 1, created: '', count: 1, keys: { last_dist: '"x"' } }));
    assert.equal(older.ok, true);
    assert.deepEqual(older.backup.cases, []);
    assert.deepEqual(older.backup.keys, { last_dist: '"x"' });
  });
});

describe('summary before a restore', () => {
  test('counts cases per page and names settings, working copies, lists, histories and kept-aside values', () => {
    const summary = summarizeBackup(makeBackup(stored).keys);
    assert.equal(summary.total, 10);
    assert.deepEqual(summary.pages.map(({ key, cases }) => [key, cases]), [['court_dakha_v1', 3], ['namsari_v4', 1]]);
    assert.deepEqual(summary.settings.map(({ key }) => key), ['global_office_settings']);
    assert.deepEqual(summary.choices.map(({ key }) => key), ['last_dist']);
    assert.deepEqual(summary.working.map(({ key }) => key), ['land_db_v6']);
    assert.deepEqual(summary.lists.map(({ key, count }) => [key, count]), [['namsari_offices', 2]]);
    assert.deepEqual(summary.histories.map(({ key, count }) => [key, count]), [['min_val_history', 4]]);
    assert.deepEqual(summary.corrupt.map(({ key }) => key), ['namsari_v3_storage.corrupt']);
    assert.deepEqual(summary.other.map(({ key }) => key), ['some_future_key']);
    for (const item of [...summary.pages, ...summary.settings, ...summary.working]) {
      assert.match(item.label, /\p{Script=Devanagari}/u, item.key);
    }
  });

  test('counts a page\'s saved cases and the case on screen once, whichever of the two is stored', () => {
    const list = (current, n) => JSON.stringify({ current, cases: Array.from({ length: n }, (_, i) => ({ id: `c${i}`, record: {} })) });
    const cases = [
      ['record only', { namsari_v4: '{}' }, 1],
      ['list only', { 'namsari_v4.cases': list(null, 2) }, 2],
      ['on screen, not from the list', { namsari_v4: '{}', 'namsari_v4.cases': list(null, 2) }, 3],
      ['on screen, opened from the list', { namsari_v4: '{}', 'namsari_v4.cases': list('c1', 2) }, 2],
      ['a record that no longer parses', { namsari_v4: '{"apps":' }, 0],
      ['a list of another shape', { namsari_v4: '{}', 'namsari_v4.cases': '[1,2]' }, 1],
    ];
    for (const [name, keys, count] of cases) {
      assert.deepEqual(summarizeBackup(keys).pages.map(({ key, cases: n }) => [key, n]), [['namsari_v4', count]], name);
    }
    assert.deepEqual(summarizeBackup({ 'last_dist.cases': '[]' }).other.map(({ key }) => key), ['last_dist.cases']);
  });
});

describe('restore plan', () => {
  const current = { a: '1', b: 'old', only_here: 'x', [UNDO_KEY]: 'earlier undo' };
  const incoming = { a: '1', b: 'new', only_in_file: 'y' };

  test('replace makes storage exactly the backup, writing only what differs, and never touches the undo copy', () => {
    assert.deepEqual(restorePlan(current, incoming, 'replace'), {
      set: { b: 'new', only_in_file: 'y' }, remove: ['only_here'], kept: [],
    });
  });

  test('merge adds only what is missing and keeps every present value', () => {
    assert.deepEqual(restorePlan(current, incoming, 'merge'), { set: { only_in_file: 'y' }, remove: [], kept: ['b'] });
  });

  test('applying a plan gives the intended storage; replacing with the snapshot undoes it', () => {
    const apply = (state, plan) => {
      const next = { ...state, ...plan.set };
      for (const key of plan.remove) delete next[key];
      return next;
    };
    for (const mode of ['replace', 'merge']) {
      const after = apply(current, restorePlan(current, incoming, mode));
      if (mode === 'replace') assert.deepEqual(after, { ...incoming, [UNDO_KEY]: 'earlier undo' });
      else assert.deepEqual(after, { ...incoming, ...current });
      const snapshot = makeBackup(current).keys;
      assert.deepEqual(apply(after, restorePlan(after, snapshot, 'replace')), current, mode);
    }
    assert.throws(() => restorePlan(current, incoming, 'overwrite'), /unknown restore mode/);
  });
});

describe('keys named like the properties of every object', () => {
  const awkward = [['__proto__', '{"a":1}'], ['constructor', 'x'], ['hasOwnProperty', '"y"'], ['toString', ''], ['namsari_v4', '{}']];

  test('travel in the backup file and come back on restore, byte for byte', () => {
    const listed = readAllStoredText({ storage: memoryStorage(awkward) });
    assert.deepEqual(Object.keys(listed).sort(), awkward.map(([key]) => key).sort());
    const parsed = parseBackup(backupText(makeBackup(listed)));
    assert.equal(parsed.ok, true);
    assert.equal(parsed.backup.count, awkward.length);

    const other = memoryStorage([['left_over', '1']]);
    const plan = restorePlan(readAllStoredText({ storage: other }), parsed.backup.keys, 'replace');
    for (const key of plan.remove) other.removeItem(key);
    for (const [key, text] of Object.entries(plan.set)) other.setItem(key, text);
    assert.deepEqual([...other.map].sort(), [...awkward].sort());
    assert.deepEqual(Object.entries(afterPlan({ left_over: '1' }, plan)).sort(), [...awkward].sort());
  });

  test('are shown by their own name in the summary', () => {
    const summary = summarizeBackup(Object.fromEntries(awkward));
    assert.equal(summary.total, awkward.length);
    assert.deepEqual(summary.other.map(({ key }) => key), ['__proto__', 'constructor', 'hasOwnProperty', 'toString']);
    assert.deepEqual(keyLabels(['__proto__', 'constructor']), ['__proto__', 'constructor']);
  });
});

describe('undo of a restore', () => {
  const before = { namsari_v3_storage: '{"apps":[]}', last_dist: 'डोल्पा' };
  const file = { namsari_v3_storage: '{"apps":[{"name":"क"}]}', global_office_settings: '{"office":"मालपोत कार्यालय, चाबहिल"}' };
  const plan = restorePlan(before, file, 'replace');
  const restored = afterPlan(before, plan);
  const copy = parseBackup(backupText(undoCopy(before, restored))).backup;

  test('holds the state before the restore and tells what pages have saved since', () => {
    assert.deepEqual(copy.keys, before);
    const cases = [
      ['nothing saved since', restored, []],
      ['the undo copy itself is no page\'s work', { ...restored, [UNDO_KEY]: 'x' }, []],
      ['a page saved its case', { ...restored, namsari_v3_storage: '{"apps":[{"name":"ख"}]}' }, ['namsari_v3_storage']],
      ['a page saved the same text again', { ...restored, namsari_v3_storage: file.namsari_v3_storage }, []],
      ['a new case list and a removed setting', { namsari_v3_storage: file.namsari_v3_storage, 'namsari_v3_storage.cases': '{}' },
        ['global_office_settings', 'namsari_v3_storage.cases']],
    ];
    for (const [name, now, changed] of cases) assert.deepEqual(changedSinceRestore(copy, now), changed, name);
    assert.deepEqual(keyLabels(['namsari_v3_storage', 'namsari_v3_storage.cases', 'global_office_settings']),
      ['नामसारीको टिप्पणी', 'कार्यालयको विवरण (लेटरहेड)']);
  });

  test('cannot tell from a copy without fingerprints, or with ones of another kind', () => {
    assert.equal(changedSinceRestore(makeBackup(before), restored), null);
    assert.equal(changedSinceRestore({ ...copy, after: { a: 1 } }, restored), null);
  });
});
