export const SIGN_FONT: string;
export const SIGN_SOURCE: string;
export const SIGNS: number[];
export function makeSignFont(target?: string, source?: string): void;
