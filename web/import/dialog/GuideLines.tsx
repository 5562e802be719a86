// The lines of a console's export guide: heads, commands, hints and plain text.
import type { CSSProperties } from 'react';
import { monoFontStack, styleTokens as t } from '../../styles/tokens';
import type { GuideLine } from '../readers';
import { HighlightedText } from './HighlightedText';

export function GuideLines({ lines }: { lines: readonly GuideLine[] }) {
  return (
    <>
      {lines.map((l, i) => {
        if (l.kind === 'gap') return <div key={i} style={{ height: 8 }} />;
        const style: CSSProperties =
          l.kind === 'head'
            ? { fontSize: 12.5, letterSpacing: '0.16em', color: t.accTx, marginBottom: 4 }
            : l.kind === 'cmd'
              ? { fontFamily: monoFontStack, fontSize: 13.5, color: t.cmdTx, lineHeight: 1.6, userSelect: 'text' }
              : l.kind === 'hint'
                ? { fontSize: 12.5, color: t.tm, paddingLeft: 14 }
                : { fontSize: 14.5, color: t.tx };
        return (
          <div key={i} className={`qvn-guide-${l.kind}`} style={style}>
            <HighlightedText text={l.text} hi={l.hi} />
          </div>
        );
      })}
    </>
  );
}
