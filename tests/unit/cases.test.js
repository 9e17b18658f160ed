import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { autoTitle, caseTitle, casesKey, failureText, openKey, UNTITLED } from '../../ui/lib/records/cases.js';

describe('saved cases: names and texts', () => {
  test('the old list and the open-case mark live beside the record key', () => {
    assert.equal(casesKey('namsari_v3_storage'), 'namsari_v3_storage.cases');
    assert.equal(openKey('namsari_v3_storage'), 'namsari_v3_storage.open');
  });

  test('a case is named by the clerk, else by its first name and date, else as untitled', () => {
    assert.equal(autoTitle({ name: ' राम ', date: '२०८१।०५।१२' }), 'राम, २०८१।०५।१२');
    assert.equal(autoTitle({ date: '२०८१' }), '२०८१');
    assert.equal(autoTitle({ name: undefined, date: null }), '');
    assert.equal(caseTitle({ name: ' मुद्दा ', title: 'राम' }), 'मुद्दा');
    assert.equal(caseTitle({ name: '', title: 'राम' }), 'राम');
    assert.equal(caseTitle({}), UNTITLED);
  });

  test('every kind of failed write says what to do', () => {
    for (const kind of ['quota', 'closed', 'unavailable', 'failed', 'something else']) {
      assert.match(failureText(kind), /ब्याकअप/, kind);
    }
  });
});
