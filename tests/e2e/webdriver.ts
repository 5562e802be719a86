// A small W3C WebDriver client for WebKitWebDriver (only what the tests use).

/** No driver command of the tests takes longer: scripts give up in the page first (the harness sets 120 s). */
const REQUEST_TIMEOUT_MS = 180000;

export class WebDriverError extends Error {
  constructor(
    message: string,
    readonly error?: string,
  ) {
    super(message);
  }
}

export class WebDriverSession {
  constructor(
    readonly base: string,
    readonly id: string,
  ) {}

  static async create(base: string, capabilities: Record<string, unknown>): Promise<WebDriverSession> {
    const value = (await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } })) as {
      sessionId: string;
    };
    return new WebDriverSession(base, value.sessionId);
  }

  command<T = unknown>(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<T> {
    return request(this.base, method, `/session/${this.id}${path}`, body) as Promise<T>;
  }

  setScriptTimeout(ms: number): Promise<unknown> {
    return this.command('POST', '/timeouts', { script: ms });
  }

  /** Runs `script` as the body of a function; its last argument is the callback that ends it. */
  executeAsync<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    return this.command<T>('POST', '/execute/async', { script, args });
  }

  executeSync<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    return this.command<T>('POST', '/execute/sync', { script, args });
  }

  windowRect(): Promise<{ x: number; y: number; width: number; height: number }> {
    return this.command('GET', '/window/rect');
  }

  /** PNG, Base64. */
  screenshot(): Promise<string> {
    return this.command('GET', '/screenshot');
  }

  delete(): Promise<unknown> {
    return request(this.base, 'DELETE', `/session/${this.id}`);
  }
}

async function request(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const res = await fetch(base + path, {
    method,
    signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  let parsed: { value?: unknown } = {};
  try {
    parsed = JSON.parse(text) as { value?: unknown };
  } catch {
    throw new WebDriverError(`${method} ${path}: HTTP ${res.status}: ${text.slice(0, 300)}`);
  }
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!res.ok || (value && typeof value === 'object' && typeof value.error === 'string')) {
    throw new WebDriverError(`${method} ${path}: ${value?.error ?? res.status}: ${value?.message ?? text.slice(0, 300)}`, value?.error);
  }
  return parsed.value;
}

/** Waits until the driver answers /status. */
export async function waitForDriver(base: string, timeoutMs = 120000): Promise<void> {
  const until = Date.now() + timeoutMs;
  for (;;) {
    try {
      const res = await fetch(base + '/status');
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > until) throw new Error(`WebKitWebDriver did not start at ${base}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
