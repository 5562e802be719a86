/** A refusal of a console export: the user-facing text and, where one is known, the line it concerns. */
export class ConsoleReadError extends Error {
  readonly line: number | undefined;

  constructor(message: string, line?: number) {
    super(message);
    this.name = 'ConsoleReadError';
    this.line = line;
  }
}

/** The line of a refusal, when the error carries one. */
export function errorLine(error: unknown): number | undefined {
  return error instanceof ConsoleReadError ? error.line : undefined;
}

/** Yields one turn of the interface thread. */
export function nextTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
