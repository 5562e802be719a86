import { useLayoutEffect, useRef, useState } from 'react';
import {
  cueTimeFieldText, cueTimeKeypad, cueTimeToForm, formToCueTime, isBareTrigger, type Cue, type CueTimeField,
  type CueTimeKeypadState,
} from '../document';
import { isTabKey, type PickerProps } from '../grid';
import { Keypad, KeypadField } from './Keypad';
import { CUE_TIME_KEYS } from './keys';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { useLivePreview } from './useLivePreview';

const FIELDS: readonly { key: CueTimeField; label: string }[] = [
  { key: 'up', label: 'TIME UP' },
  { key: 'down', label: 'TIME DOWN' },
  { key: 'delay', label: 'DELAY' },
  { key: 'follow', label: 'FOLLOW' },
];

type KeyLike = Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey'> & { code?: string };

/**
 * The keypad key a keyboard key stands for, or null when the key passes on.
 * `write` (Enter, Tab, Shift+Tab) stores the time, as APPLY does; a blank,
 * which separates the parts of a written time, is taken and changes nothing.
 */
export function cueTimeKeyOf(e: KeyLike): string | null {
  if (e.metaKey || e.ctrlKey || e.altKey) return null;
  const k = e.key;
  if (/^[0-9]$/.test(k) || k === '.' || k === '/' || k === ':') return k;
  if (k === ',') return '.';
  if (k === 'Backspace') return 'del';
  if (k === 'd' || k === 'D') return 'delay';
  if (k === 'f' || k === 'F') return 'follow';
  if (k === 'h' || k === 'H') return 'hang';
  if (k === 'u' || k === 'U') return 'up';
  if (k === 'Enter' || isTabKey(e)) return 'write';
  if (k === ' ') return 'blank';
  return null;
}

/** The rest of a trigger word once its first letter is typed: "Follow" after F, "Hang" after H. */
const WORD_REST: Readonly<Record<string, string>> = { follow: 'ollow', hang: 'ang' };

/**
 * One key against the letters of a trigger word still to come: taken when it is
 * the next of them (what is left is returned), else null and the key counts as itself.
 */
export function triggerWordLetter(rest: string, e: KeyLike): string | null {
  if (rest === '' || e.metaKey || e.ctrlKey || e.altKey || e.key.toLowerCase() !== rest[0]) return null;
  return rest.slice(1);
}

export function CueTimePicker({ row, commitValue, cancel, preview, rowWith }: PickerProps<Cue>) {
  const [state, setState] = useState<CueTimeKeypadState>(() => ({
    form: cueTimeToForm(row.time ?? ''),
    field: 'up',
    fresh: true,
  }));
  const text = formToCueTime(state.form);
  useLivePreview(preview, () => rowWith(text), [text]);

  // Keys change the state here at once, not at the next render, so a key that
  // stores the time right after others stores what they typed.
  const latest = useRef({ state, commitValue, done: false });
  latest.current.commitValue = commitValue;
  const change = (step: (st: CueTimeKeypadState) => CueTimeKeypadState) => {
    const next = step(latest.current.state);
    latest.current.state = next;
    setState(next);
  };
  // One write per opening: Enter, Tab and APPLY all end the picker, whichever comes first.
  const commit = () => {
    if (latest.current.done) return;
    latest.current.done = true;
    latest.current.commitValue(formToCueTime(latest.current.state.form));
  };
  const choose = (field: CueTimeField) => change((st) => ({ ...st, field, fresh: true }));

  // Listening from the commit that shows the picker: the key typed next is already its.
  useLayoutEffect(() => {
    // The letters of a trigger word typed after its first: the picker's, not the cell's.
    let wordRest = '';
    const onKey = (e: KeyboardEvent) => {
      const rest = triggerWordLetter(wordRest, e);
      if (rest !== null) {
        e.preventDefault();
        wordRest = rest;
        return;
      }
      wordRest = '';
      const key = cueTimeKeyOf(e);
      if (key === null) return;
      e.preventDefault();
      if (key === 'write') {
        // The cell's editor sees this key too and moves the edit on; it must not
        // commit its own draft over the picker's time.
        commit();
      } else if (key === 'up') choose('up');
      else if (key !== 'blank') {
        wordRest = WORD_REST[key] ?? '';
        change((st) => cueTimeKeypad(st, key));
      }
    };
    // Capture, so the picker's text is stored before any other listener acts on the key.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const { form } = state;
  return (
    <PickerFrame valid onApply={commit} onCancel={cancel}>
      <div style={s.addrRow}>
        {FIELDS.map((f) => (
          <KeypadField
            key={f.key}
            label={f.key === 'follow' && form.trig === 'Hang' ? 'HANG' : f.label}
            value={cueTimeFieldText(form, f.key)}
            on={state.field === f.key}
            lit={f.key === 'follow' && isBareTrigger(form)}
            onClick={() => choose(f.key)}
          />
        ))}
      </div>
      <Keypad keys={CUE_TIME_KEYS} onKey={(k) => change((st) => cueTimeKeypad(st, k))} />
    </PickerFrame>
  );
}

export function CueTimeColumnPicker(props: PickerProps<Cue>) {
  return <CueTimePicker {...props} />;
}
