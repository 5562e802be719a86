import { useEffect, useRef, useState } from 'react';
import {
  cueTimeFieldText, cueTimeKeypad, cueTimeToForm, formToCueTime, isBareTrigger, type Cue, type CueTimeField,
  type CueTimeKeypadState,
} from '../document';
import type { PickerProps } from '../grid';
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

/** The keypad key a keyboard key stands for, or null when the key passes on. */
export function cueTimeKeyOf(e: Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey'>): string | null {
  if (e.metaKey || e.ctrlKey || e.altKey) return null;
  const k = e.key;
  if (/^[0-9]$/.test(k) || k === '.' || k === '/' || k === ':') return k;
  if (k === ',') return '.';
  if (k === 'Backspace') return 'del';
  if (k === 'd' || k === 'D') return 'delay';
  if (k === 'f' || k === 'F') return 'follow';
  if (k === 'u' || k === 'U') return 'up';
  if (k === 'Enter') return 'enter';
  return null;
}

export function CueTimePicker({ row, commitValue, cancel, preview, rowWith }: PickerProps<Cue>) {
  const [state, setState] = useState<CueTimeKeypadState>(() => ({
    form: cueTimeToForm(row.time ?? ''),
    field: 'up',
    fresh: true,
  }));
  const text = formToCueTime(state.form);
  useLivePreview(preview, () => rowWith(text), [text]);

  const latest = useRef({ text, commitValue, done: false });
  latest.current.text = text;
  latest.current.commitValue = commitValue;
  // One write per opening: Enter and APPLY both end the picker, whichever comes first.
  const commit = () => {
    if (latest.current.done) return;
    latest.current.done = true;
    latest.current.commitValue(latest.current.text);
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const key = cueTimeKeyOf(e);
      if (key === null) return;
      e.preventDefault();
      if (key === 'enter') {
        // The cell's editor sees this Enter too and moves the edit on; it must not
        // commit its own draft over the picker's time.
        commit();
        return;
      }
      if (key === 'up') {
        setState((st) => ({ ...st, field: 'up', fresh: true }));
        return;
      }
      setState((st) => cueTimeKeypad(st, key));
    };
    // Capture, so the picker's text is stored before any other listener acts on Enter.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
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
            onClick={() => setState((st) => ({ ...st, field: f.key, fresh: true }))}
          />
        ))}
      </div>
      <Keypad keys={CUE_TIME_KEYS} onKey={(k) => setState((st) => cueTimeKeypad(st, k))} />
    </PickerFrame>
  );
}

export function CueTimeColumnPicker(props: PickerProps<Cue>) {
  return <CueTimePicker {...props} />;
}
