import { createContext, useContext, useEffect, useState } from 'react';
import { getGoboImageUrl } from '../catalogues';
import { styleTokens as t } from '../styles/tokens';

export type GoboImageSource = (code: string) => Promise<string | null>;

/** Where thumbs ask for pictures; tests put a controllable source here. */
export const GoboImageContext = createContext<GoboImageSource>(getGoboImageUrl);

/** A gobo's round picture, or a checker placeholder; only the answer to the latest code is shown. */
export function GoboThumb({ code, size = 26 }: { code: string; size?: number }) {
  const source = useContext(GoboImageContext);
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    source(code).then(
      (answer) => {
        if (current) setUrl(answer);
      },
      () => {
        // A picture that cannot be had leaves what is shown.
      },
    );
    return () => {
      current = false;
    };
  }, [code, source]);

  const box = { width: size, height: size, borderRadius: '50%', flex: '0 0 auto', boxSizing: 'border-box' } as const;
  if (url) return <img src={url} alt="" draggable={false} style={{ ...box, objectFit: 'cover', display: 'block' }} />;
  return (
    <span
      aria-hidden="true"
      data-qvn-gobo-placeholder=""
      style={{
        ...box,
        display: 'inline-block',
        border: `1px solid ${t.line2}`,
        background: `repeating-conic-gradient(${t.line2} 0deg 30deg, ${t.bg2} 30deg 60deg)`,
      }}
    />
  );
}
