// The feedback letter: what the dialog composes and hands to the mail program.
import { FEEDBACK_ADDRESS } from './deployment';

export type FeedbackSection = 'ideas' | 'bugs' | 'other';
export const FEEDBACK_SECTIONS: readonly FeedbackSection[] = ['ideas', 'bugs', 'other'];

export const feedbackSectionLabels: Record<FeedbackSection, string> = { ideas: 'IDEAS', bugs: 'BUGS', other: 'OTHER' };

export const feedbackPrompts: Record<FeedbackSection, string> = {
  ideas: 'What is missing? What would save you time in the theatre?',
  bugs: 'What went wrong — and what were you doing at that moment?',
  other: 'Anything else: wording, layout, questions.',
};

/** The underline under each block label of the mail. */
export const MAIL_RULE = '─'.repeat(21);

/** Longest mailto: link handed to the mail program; a longer letter goes to the clipboard. */
export const MAILTO_LIMIT = 1800;

export interface FeedbackDiagnostics {
  appVersion: string;
  build: string;
  modelVersion: number;
  os: string;
  deviceName: string;
  userName: string;
}

export interface FeedbackForm {
  sections: Record<FeedbackSection, string>;
  replyTo: string;
  diagnostics: FeedbackDiagnostics | null;
  appVersion: string;
}

export interface FeedbackMail {
  to: string;
  subject: string;
  body: string;
}

export function diagnosticsText(d: FeedbackDiagnostics): string {
  const lines = ['--- diagnostics ---', `app ${d.appVersion} · build ${d.build} · data model v${d.modelVersion}`, `${d.os} · ${d.deviceName}`];
  const user = d.userName.trim();
  if (user !== '') lines.push(`user: ${user}`);
  return lines.join('\n');
}

export function guessOperatingSystem(userAgent: string = typeof navigator === 'undefined' ? '' : navigator.userAgent ?? ''): string {
  const mac = /Mac OS X ([0-9_]+)/.exec(userAgent);
  if (mac) return `macOS ${mac[1].replace(/_/g, '.')}`;
  const win = /Windows NT ([0-9.]+)/.exec(userAgent);
  if (win) return `Windows NT ${win[1]}`;
  if (userAgent.includes('Linux')) return 'Linux';
  return 'Desktop';
}

export function looksLikeEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text.trim());
}

export function hasFeedbackText(sections: Record<FeedbackSection, string>): boolean {
  return FEEDBACK_SECTIONS.some((s) => sections[s].trim() !== '');
}

export function buildFeedbackMail(form: FeedbackForm): FeedbackMail {
  const filled = FEEDBACK_SECTIONS.filter((s) => form.sections[s].trim() !== '');
  const blocks = filled.map((s) => `${feedbackSectionLabels[s]}\n${MAIL_RULE}\n${form.sections[s].trim()}`);
  const reply = form.replyTo.trim();
  if (reply !== '') blocks.push(`REPLY TO\n${MAIL_RULE}\n${reply}`);
  if (form.diagnostics) blocks.push(diagnosticsText(form.diagnostics));
  const labels = filled.length > 0 ? filled.map((s) => feedbackSectionLabels[s]).join(', ') : 'FEEDBACK';
  return { to: FEEDBACK_ADDRESS, subject: `Quorvane ${form.appVersion} — ${labels}`, body: `${blocks.join('\n\n')}\n` };
}

/** The mailto: link; encodeURIComponent already writes capital hex digits. */
export function mailtoLink(mail: FeedbackMail): string {
  return `mailto:${mail.to}?subject=${encodeURIComponent(mail.subject)}&body=${encodeURIComponent(mail.body)}`;
}

export function clipboardLetter(mail: FeedbackMail): string {
  return `${mail.subject}\n\n${mail.body}`;
}

export const copiedNotice = (address: string = FEEDBACK_ADDRESS) =>
  `Your mail app did not open, so the text is copied to the clipboard. Send it to ${address}`;
export const noMailNotice = (address: string = FEEDBACK_ADDRESS) => `Could not open the mail app. Please write to ${address}`;

export interface SendDeps {
  openUrl: (url: string) => Promise<void>;
  writeClipboard: (text: string) => Promise<void>;
}

export type SendOutcome = { sent: true } | { sent: false; notice: string };

/** SEND: the mail program when the link is short enough and it answers, else the clipboard. */
export async function sendFeedbackMail(mail: FeedbackMail, deps: SendDeps): Promise<SendOutcome> {
  const link = mailtoLink(mail);
  if (link.length <= MAILTO_LIMIT) {
    try {
      await deps.openUrl(link);
      return { sent: true };
    } catch {
      // falls through to the clipboard
    }
  }
  try {
    await deps.writeClipboard(clipboardLetter(mail));
    return { sent: false, notice: copiedNotice(mail.to) };
  } catch {
    return { sent: false, notice: noMailNotice(mail.to) };
  }
}
