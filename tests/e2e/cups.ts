// A CUPS scheduler of the test's own: its own cupsd with its configuration,
// spool and cups-pdf output in a temporary folder, listening only on a socket
// there. The program's GTK print dialog sees it through CUPS_SERVER. Queues
// are cups-pdf queues; each writes its PDFs into a folder of its own. cupsd
// and the cups-pdf backend run as root, as the test does.
//
//   const cups = await startCups();
//   cups.addQueue('Office');
//   startApp({ env: cups.env });
//   ... cups.jobs('Office'), cups.spooled(id), cups.printed('Office') ...
//   cups.stop();
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { until } from './harness';

const CUPSD = '/usr/sbin/cupsd';
const PPD = '/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd';
// cups-pdf reads a queue's settings only from here, by the name its device address gives.
const CUPS_PDF_CONF = (name: string) => `/etc/cups/cups-pdf-${name}.conf`;

export interface Job {
  id: number;
  queue: string;
  state: 'pending' | 'held' | 'processing' | 'stopped' | 'canceled' | 'aborted' | 'completed';
  /** The copies the job asks the queue for. */
  copies: number;
  /** The pages a sheet the job asks the queue for. */
  numberUp: number;
}

export interface Cups {
  /** The environment that points a program at this scheduler. */
  env: Record<string, string>;
  /** Adds an enabled cups-pdf queue; `broken` gives it an output folder that cannot be made, so its backend fails. */
  addQueue(name: string, opts?: { broken?: boolean }): void;
  /** Runs a CUPS client command (lpstat, lpadmin, cupsdisable, …) against this scheduler. */
  run(cmd: string, ...args: string[]): string;
  /** Every job the scheduler knows, oldest first. */
  jobs(): Job[];
  /** Waits until a job newer than `after` exists on the queue and is in one of the states. */
  nextJob(queue: string, after: number, states: Job['state'][]): Promise<Job>;
  /** The document of the job as the program handed it to CUPS (kept after the job ends). */
  spooled(id: number): string;
  /** The PDFs cups-pdf wrote for the queue, by name. */
  printed(queue: string): string[];
  /** The folder of those PDFs. */
  outDir(queue: string): string;
  stop(): Promise<void>;
}

export async function startCups(): Promise<Cups> {
  if (process.getuid?.() !== 0) throw new Error('the CUPS scheduler of this test runs as root: run the test as root');
  for (const f of [CUPSD, PPD, '/usr/lib/cups/backend/cups-pdf']) {
    if (!existsSync(f)) throw new Error(`${f} is missing: scripts/setup.sh installs cups and printer-driver-cups-pdf`);
  }
  const root = mkdtempSync(join(tmpdir(), 'qvn-cups-'));
  const dir = (...p: string[]) => {
    const d = join(root, ...p);
    mkdirSync(d, { recursive: true });
    chmodSync(d, 0o755);
    return d;
  };
  chmodSync(root, 0o755);
  const etc = dir('etc');
  const spool = dir('spool');
  const log = dir('log');
  const tmp = dir('spool', 'tmp');
  chmodSync(tmp, 0o1777);
  const socket = join(root, 'cups.sock');
  writeFileSync(
    join(etc, 'cups-files.conf'),
    [
      `ServerRoot ${etc}`,
      `RequestRoot ${spool}`,
      `TempDir ${tmp}`,
      `CacheDir ${dir('cache')}`,
      `StateDir ${dir('state')}`,
      'DataDir /usr/share/cups',
      'ServerBin /usr/lib/cups',
      `AccessLog ${join(log, 'access_log')}`,
      `ErrorLog ${join(log, 'error_log')}`,
      `PageLog ${join(log, 'page_log')}`,
      'SystemGroup root',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(etc, 'cupsd.conf'),
    [
      `Listen ${socket}`,
      'LogLevel debug',
      // The spooled documents stay, so the test reads what the program handed over.
      'PreserveJobFiles Yes',
      'PreserveJobHistory Yes',
      'Browsing No',
      'WebInterface No',
      '<Location />',
      'Order allow,deny',
      'Allow all',
      '</Location>',
      '',
    ].join('\n'),
  );
  const env = { CUPS_SERVER: socket };
  const cupsd: ChildProcess = spawn(CUPSD, ['-f', '-c', join(etc, 'cupsd.conf'), '-s', join(etc, 'cups-files.conf')], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  cupsd.stderr?.on('data', (d) => (stderr += String(d)));
  const confs: string[] = [];
  // A test process that ends without stop() takes its scheduler and the queues' settings with it.
  const leftovers = () => {
    cupsd.kill('SIGKILL');
    for (const c of confs) rmSync(c, { force: true });
  };
  process.once('exit', leftovers);
  const run = (cmd: string, ...args: string[]) =>
    execFileSync(cmd, args, { env: { ...process.env, ...env }, timeout: 60000, stdio: ['ignore', 'pipe', 'pipe'] }).toString();
  const scheduler = () => {
    try {
      return run('lpstat', '-r').includes('scheduler is running');
    } catch {
      if (cupsd.exitCode !== null) throw new Error(`cupsd ended (${cupsd.exitCode}): ${stderr.slice(-2000)}`);
      return false;
    }
  };
  await until(scheduler, 'the CUPS scheduler');

  // Get-Jobs through IPP: lpstat shows no job's state, and puts aborted jobs among the completed ones.
  const getJobs = join(etc, 'get-jobs.test');
  writeFileSync(
    getJobs,
    [
      '{',
      'OPERATION Get-Jobs',
      'GROUP operation-attributes-tag',
      'ATTR charset attributes-charset utf-8',
      'ATTR naturalLanguage attributes-natural-language en',
      'ATTR uri printer-uri $uri',
      'ATTR keyword which-jobs all',
      'ATTR keyword requested-attributes job-id,job-state,job-printer-uri,copies,number-up',
      'DISPLAY job-id',
      'DISPLAY job-state',
      'DISPLAY job-printer-uri',
      'DISPLAY copies',
      'DISPLAY number-up',
      '}',
      '',
    ].join('\n'),
  );
  const jobs = (): Job[] =>
    run('ipptool', '-c', `ipp://${encodeURIComponent(socket)}/`, getJobs)
      .trim()
      .split('\n')
      .slice(1)
      .filter(Boolean)
      .map((line) => {
        const [id, state, uri, copies, numberUp] = line.split(',');
        return { id: Number(id), state: state as Job['state'], queue: uri.slice(uri.lastIndexOf('/') + 1), copies: Number(copies || 1), numberUp: Number(numberUp || 1) };
      })
      .sort((a, b) => a.id - b.id);

  const cups: Cups = {
    env,
    run,
    addQueue(name, opts = {}) {
      const id = `qvn${randomBytes(6).toString('hex')}`;
      const out = dir('out', name);
      const conf = CUPS_PDF_CONF(id);
      const outFolder = opts.broken ? '/proc/qvn-nowhere/out' : out;
      writeFileSync(
        conf,
        [`Out ${outFolder}`, `AnonDirName ${outFolder}`, `Spool ${dir('cups-pdf', name)}`, `Log ${log}`, 'Grp root', ''].join('\n'),
      );
      confs.push(conf);
      run('lpadmin', '-p', name, '-E', '-v', `cups-pdf:/${id}`, '-P', PPD);
    },
    jobs,
    async nextJob(queue, after, states) {
      return (await until(() => jobs().find((j) => j.queue === queue && j.id > after && states.includes(j.state)) ?? null, `a job on ${queue} in ${states.join('/')}`))!;
    },
    spooled: (id) => join(spool, `d${String(id).padStart(5, '0')}-001`),
    printed: (queue) => (existsSync(join(root, 'out', queue)) ? readdirSync(join(root, 'out', queue)).filter((n) => n.endsWith('.pdf')).sort() : []),
    outDir: (queue) => join(root, 'out', queue),
    async stop() {
      process.removeListener('exit', leftovers);
      if (cupsd.exitCode === null) {
        await new Promise<void>((done) => {
          cupsd.once('exit', () => done());
          cupsd.kill('SIGTERM');
        });
      }
      for (const c of confs) rmSync(c, { force: true });
      rmSync(root, { recursive: true, force: true });
    },
  };
  return cups;
}
