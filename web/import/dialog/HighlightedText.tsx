import { splitHighlights } from '../readers';
import { styleTokens as t } from '../../styles/tokens';

export function HighlightedText({ text, hi }: { text: string; hi?: readonly string[] }) {
  if (!hi || hi.length === 0) return <>{text}</>;
  return (
    <>
      {splitHighlights(text, hi).map((run, i) =>
        run.hi ? (
          <b key={i} style={{ color: t.hiTx, fontWeight: 600 }}>
            {run.text}
          </b>
        ) : (
          <span key={i}>{run.text}</span>
        ),
      )}
    </>
  );
}
