import { describe, expect, it, vi } from 'vitest';
import {
  buildFeedbackMail,
  clipboardLetter,
  diagnosticsText,
  guessOperatingSystem,
  hasFeedbackText,
  looksLikeEmail,
  MAIL_RULE,
  mailtoLink,
  sendFeedbackMail,
  type FeedbackDiagnostics,
  type FeedbackForm,
} from './feedbackMail';
import { FEEDBACK_ADDRESS } from './deployment';

const diag: FeedbackDiagnostics = {
  appVersion: '0.13.0',
  build: '1bc5f99 · 2026-11-11 18:05',
  modelVersion: 11,
  os: 'Windows NT 10.0 · desktop',
  deviceName: 'FOH laptop',
  userName: '',
};
const form = (over: Partial<FeedbackForm> = {}): FeedbackForm => ({
  sections: { ideas: '', bugs: '', other: '' },
  replyTo: '',
  diagnostics: null,
  appVersion: '0.13.0',
  ...over,
});

describe('the feedback letter', () => {
  it('IDEAS and OTHER filled, BUGS blank, no reply, no diagnostics', () => {
    const mail = buildFeedbackMail(form({ sections: { ideas: ' more gels \n', bugs: ' \n\t', other: 'line one\nline two' } }));
    expect(mail.to).toBe(FEEDBACK_ADDRESS);
    expect(mail.subject).toBe('Quorvane 0.13.0 — IDEAS, OTHER');
    expect(mail.body).toBe(`IDEAS\n${MAIL_RULE}\nmore gels\n\nOTHER\n${MAIL_RULE}\nline one\nline two\n`);
  });

  it('a reply address is added as typed, even one that does not look like an address; no section gives FEEDBACK', () => {
    const mail = buildFeedbackMail(form({ replyTo: '  x ' }));
    expect(mail.subject).toBe('Quorvane 0.13.0 — FEEDBACK');
    expect(mail.body).toBe(`REPLY TO\n${MAIL_RULE}\nx\n`);
  });

  it('the diagnostics block in the mail is the one the dialog shows', () => {
    const mail = buildFeedbackMail(form({ sections: { ideas: '', bugs: 'crash', other: '' }, diagnostics: diag }));
    expect(mail.body.endsWith(`${diagnosticsText(diag)}\n`)).toBe(true);
  });

  it.each([
    ['', 3],
    ['   ', 3],
    ['  Ann Lee  ', 4],
  ])('user %j gives %i diagnostic lines', (userName, lines) => {
    const text = diagnosticsText({ ...diag, userName });
    expect(text.split('\n')).toHaveLength(lines);
    expect(text.split('\n')[1]).toBe('app 0.13.0 · build 1bc5f99 · 2026-11-11 18:05 · data model v11');
    expect(text.split('\n')[2]).toBe('Windows NT 10.0 · desktop · FOH laptop');
    if (lines === 4) expect(text.split('\n')[3]).toBe('user: Ann Lee');
  });

  it('MAIL_RULE is 21 light horizontals and counts nine characters each once encoded', () => {
    expect(MAIL_RULE).toBe('─'.repeat(21));
    expect(encodeURIComponent(MAIL_RULE)).toHaveLength(189);
    expect(encodeURIComponent('─')).toBe('%E2%94%80');
  });
});

describe('helpers', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit', 'macOS 10.15.7'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Windows NT 10.0'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'Linux'],
    ['', 'Desktop'],
  ])('%s → %s', (ua, os) => expect(guessOperatingSystem(ua)).toBe(os));

  it.each([
    ['a@b.c', true],
    [' ann@theatre.example ', true],
    ['x', false],
    ['a@b', false],
    ['a@@b.c', false],
    ['a b@c.d', false],
    ['a@.c', false],
    ['a@b.', false],
  ])('looksLikeEmail(%j) is %s', (text, ok) => expect(looksLikeEmail(text)).toBe(ok));

  it('only a section counts as text, the reply address does not', () => {
    expect(hasFeedbackText({ ideas: ' \n', bugs: '', other: '' })).toBe(false);
    expect(hasFeedbackText({ ideas: '', bugs: '', other: '.' })).toBe(true);
  });
});

describe('sending', () => {
  const bodyOf = (n: number) => {
    // A mail whose link is exactly n characters long.
    const base = mailtoLink(buildFeedbackMail(form({ sections: { ideas: 'a', bugs: '', other: '' } })));
    return 'a'.repeat(1 + n - base.length);
  };

  it('a link of 1800 characters is handed to the mail program, one of 1801 goes to the clipboard without a try', async () => {
    for (const [n, tried] of [
      [1800, true],
      [1801, false],
    ] as const) {
      const mail = buildFeedbackMail(form({ sections: { ideas: bodyOf(n), bugs: '', other: '' } }));
      expect(mailtoLink(mail)).toHaveLength(n);
      const openUrl = vi.fn(async () => undefined);
      const writeClipboard = vi.fn(async () => undefined);
      const outcome = await sendFeedbackMail(mail, { openUrl, writeClipboard });
      expect(openUrl).toHaveBeenCalledTimes(tried ? 1 : 0);
      expect(outcome.sent).toBe(tried);
      if (!tried) {
        expect(writeClipboard).toHaveBeenCalledWith(clipboardLetter(mail));
        expect(outcome).toEqual({ sent: false, notice: `Your mail app did not open, so the text is copied to the clipboard. Send it to ${FEEDBACK_ADDRESS}` });
      }
    }
  });

  it('a refused link falls back to the clipboard; a refused clipboard says where to write', async () => {
    const mail = buildFeedbackMail(form({ sections: { ideas: 'x', bugs: '', other: '' } }));
    const refuse = async () => {
      throw 'no handler';
    };
    const clip = vi.fn(async () => undefined);
    expect(await sendFeedbackMail(mail, { openUrl: refuse, writeClipboard: clip })).toMatchObject({ sent: false });
    expect(clip.mock.calls[0]).toEqual([`${mail.subject}\n\n${mail.body}`]);
    expect(await sendFeedbackMail(mail, { openUrl: refuse, writeClipboard: refuse })).toEqual({
      sent: false,
      notice: `Could not open the mail app. Please write to ${FEEDBACK_ADDRESS}`,
    });
  });

  it('encodes with capital hex: blank, line break, middle dot', () => {
    const link = mailtoLink({ to: 'a@b.example', subject: 'a b', body: '·\n' });
    expect(link).toBe('mailto:a@b.example?subject=a%20b&body=%C2%B7%0A');
  });
});
