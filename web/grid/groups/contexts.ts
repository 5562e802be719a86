import { createContext } from 'react';
import type { Fixture } from '../../document';

/** The fixtures that group cells and the members picker resolve member ids against. */
export const GroupFixturesContext = createContext<readonly Fixture[]>([]);

/** Opens a fixture on the FIXTURES tab; null where no screen offers it. */
export const OpenFixtureContext = createContext<((fixtureId: string) => void) | null>(null);

/** The platform's command key: "CMD" on a Mac, else "CTRL". */
export function modifierKeyLabel(platform: string | undefined | null): 'CMD' | 'CTRL' {
  return typeof platform === 'string' && /mac/i.test(platform) ? 'CMD' : 'CTRL';
}

function webViewPlatform(): string {
  if (typeof navigator === 'undefined') return '';
  return navigator.platform || '';
}

export const MODIFIER_KEY_LABEL = modifierKeyLabel(webViewPlatform());
