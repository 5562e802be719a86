// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { freshPage, settle } from '../frame/testing/setup';
import type { FakeHost } from '../host/testing/fakeHost';
import { FEEDBACK_ADDRESS } from './deployment';
import { FeedbackDialog } from './FeedbackDialog';

let host: FakeHost;
let clipboard: string[];
let clipboardFails: boolean;
beforeEach(() => {
  ({ host } = freshPage());
  clipboard = [];
  clipboardFails = false;
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: { writeText: async (t: string) => (clipboardFails ? Promise.reject(new Error('denied')) : void clipboard.push(t)) },
  });
});
afterEach(cleanup);

const send = () => screen.getByText('SEND') as HTMLButtonElement;
const type = (placeholder: RegExp, text: string) => fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value: text } });
const links = () => host.calls.filter((c) => c.cmd === 'plugin:opener|link_open').map((c) => String(c.args.url));

describe('feedback dialog', () => {
  it('SEND waits for a section; the reply box alone is not enough and only warns', () => {
    render(<FeedbackDialog onClose={() => {}} />);
    expect(send().disabled).toBe(true);
    expect(send().title).toBe('Write something first');
    type(/theatre\.example/, 'x');
    expect(screen.getByText('This does not look like an email address.')).toBeTruthy();
    expect(send().disabled).toBe(true);
    type(/save you time/, 'more gels');
    expect(send().disabled).toBe(false);
    expect(send().title).toBe('Open your mail app');
  });

  it('hands the mail to the mail program and closes; the diagnostics shown are the ones sent', async () => {
    const onClose = vi.fn();
    render(<FeedbackDialog onClose={onClose} />);
    type(/save you time/, 'more gels');
    const shown = document.querySelector('.qvn-feedback-diagnostics')!.textContent!;
    fireEvent.click(send());
    await act(() => settle());
    expect(links()).toHaveLength(1);
    const url = new URL(links()[0]);
    expect(url.protocol).toBe('mailto:');
    expect(url.pathname).toBe(FEEDBACK_ADDRESS);
    const body = decodeURIComponent(links()[0].split('&body=')[1]);
    expect(body).toContain('more gels');
    expect(body).toContain(shown);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('without diagnostics the block is neither shown nor sent', async () => {
    render(<FeedbackDialog onClose={() => {}} />);
    type(/went wrong/, 'crash');
    fireEvent.click(screen.getByLabelText('Attach diagnostics'));
    expect(document.querySelector('.qvn-feedback-diagnostics')).toBeNull();
    fireEvent.click(send());
    await act(() => settle());
    expect(decodeURIComponent(links()[0])).not.toContain('diagnostics');
  });

  it('a refused link goes to the clipboard with a notice, the popup stays with the text', async () => {
    const onClose = vi.fn();
    host.fail('link_open', 'no handler');
    render(<FeedbackDialog onClose={onClose} />);
    type(/Anything else/, 'wording');
    fireEvent.click(send());
    await act(() => settle());
    expect(clipboard).toHaveLength(1);
    expect(clipboard[0]).toMatch(/^Quorvane .* — OTHER\n\nOTHER\n/);
    expect(screen.getByRole('status').textContent).toBe(`Your mail app did not open, so the text is copied to the clipboard. Send it to ${FEEDBACK_ADDRESS}`);
    // The notice takes the focus, so a screen reader reads it out.
    expect(document.activeElement).toBe(screen.getByRole('status'));
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByPlaceholderText(/Anything else/) as HTMLTextAreaElement).value).toBe('wording');
  });

  it('the footer row holds CANCEL and SEND themselves, so they share its width', () => {
    render(<FeedbackDialog onClose={() => {}} />);
    const footer = document.querySelector('.qvn-popup-footer')!;
    expect([...footer.children].map((c) => c.textContent)).toEqual(['CANCEL', 'SEND']);
  });

  it('an over-long letter never launches anything; a refused clipboard says where to write', async () => {
    clipboardFails = true;
    render(<FeedbackDialog onClose={() => {}} />);
    type(/save you time/, '─'.repeat(300));
    fireEvent.click(send());
    await act(() => settle());
    expect(links()).toEqual([]);
    expect(screen.getByRole('status').textContent).toBe(`Could not open the mail app. Please write to ${FEEDBACK_ADDRESS}`);
  });
});
