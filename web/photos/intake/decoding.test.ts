// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DecodeFailed, ORIENTED, PictureDecoder, PictureRefused, decodeInWorker, type DecodeReply, type DecodeRequest, type DecoderLike, type DecoderScope } from './decoding';
import { CHANGED_WHILE_READ, CUT_SHORT, DECODER_STOPPED } from './intakeTexts';
import { decodePicture } from './pictureIntake';
import { samplePicture } from './testing';

const blobOf = (bytes: Uint8Array) => new Blob([bytes as BlobPart]);
const fakeBitmap = (width = 96, height = 54) => ({ width, height, close: vi.fn() }) as unknown as ImageBitmap;

afterEach(() => vi.unstubAllGlobals());

describe('the decoder worker', () => {
  function scope(decode: DecoderScope['createImageBitmap']) {
    const posted: { message: DecodeReply; transfer?: Transferable[] }[] = [];
    const s: DecoderScope = { onmessage: null, postMessage: (message, transfer) => void posted.push({ message, transfer }), createImageBitmap: decode };
    decodeInWorker(s);
    const post = (req: DecodeRequest) => s.onmessage!({ data: req } as MessageEvent<DecodeRequest>);
    const send = async (req: DecodeRequest) => {
      post(req);
      await vi.waitFor(() => expect(posted.length).toBeGreaterThan(0));
      return posted.shift()!;
    };
    return { send, post };
  }

  it('moves the bitmap of a whole picture back, decoded upright', async () => {
    const bitmap = fakeBitmap();
    const decode = vi.fn(async (_blob: Blob, _options: ImageBitmapOptions) => bitmap);
    const { send } = scope(decode);
    const reply = await send({ id: 7, bytes: samplePicture('progressive.jpg') });
    expect(reply).toEqual({ message: { id: 7, bitmap }, transfer: [bitmap] });
    expect(decode.mock.calls[0][1]).toEqual(ORIENTED);
  });

  it('refuses a picture cut short without decoding it', async () => {
    const decode = vi.fn(async () => fakeBitmap());
    const { send } = scope(decode);
    const jpeg = samplePicture('baseline.jpg');
    const reply = await send({ id: 1, bytes: blobOf(jpeg.subarray(0, jpeg.length / 2)) });
    expect(reply.message).toEqual({ id: 1, refused: CUT_SHORT });
    expect(decode).not.toHaveBeenCalled();
  });

  it("lays a file's pieces into one picture; pieces beyond the size it was opened with are refused", async () => {
    const decode = vi.fn(async (_blob: Blob, _options: ImageBitmapOptions) => fakeBitmap());
    const { send, post } = scope(decode);
    const jpeg = samplePicture('progressive.jpg');
    post({ id: 3, size: jpeg.length });
    post({ id: 3, piece: jpeg.subarray(0, 1000) });
    post({ id: 3, piece: jpeg.subarray(1000) });
    expect((await send({ id: 3, end: true })).message).toHaveProperty('bitmap');
    const blob = decode.mock.calls[0][0];
    expect(Buffer.from(await blob.arrayBuffer()).equals(jpeg)).toBe(true);
    post({ id: 4, size: 10 });
    post({ id: 4, piece: jpeg.subarray(0, 11) });
    expect((await send({ id: 4, end: true })).message).toEqual({ id: 4, refused: CHANGED_WHILE_READ });
    // An aborted file is forgotten: its end answers nothing, and a later picture is answered.
    post({ id: 5, size: 10 });
    post({ id: 5, abort: true });
    post({ id: 5, end: true });
    expect((await send({ id: 6, bytes: jpeg })).message).toMatchObject({ id: 6 });
  });

  it('tells a decoder failure from a refusal, and hands the bytes back for another way', async () => {
    const { send } = scope(async () => {
      throw new Error('Cannot decode the data');
    });
    const png = samplePicture('picture.png');
    const reply = await send({ id: 2, bytes: png });
    expect(reply.message).toEqual({ id: 2, error: 'Cannot decode the data', bytes: png });
    expect(reply.transfer).toEqual([png.buffer]);
  });
});

describe('PictureDecoder', () => {
  function fakeWorkers() {
    const made: (DecoderLike & { sent: DecodeRequest[]; moved: Transferable[][]; reply(r: DecodeReply): void; crash(): void; terminated: boolean })[] = [];
    const start = () => {
      const w = {
        onmessage: null as DecoderLike['onmessage'],
        onerror: null as DecoderLike['onerror'],
        sent: [] as DecodeRequest[],
        moved: [] as Transferable[][],
        terminated: false,
        postMessage(m: DecodeRequest, transfer: Transferable[] = []) {
          this.sent.push(m);
          this.moved.push(transfer);
        },
        terminate() {
          this.terminated = true;
        },
        reply(r: DecodeReply) {
          this.onmessage!({ data: r } as MessageEvent<DecodeReply>);
        },
        crash() {
          this.onerror!({ message: 'out of memory' } as ErrorEvent);
        },
      };
      made.push(w);
      return w;
    };
    return { made, start };
  }

  it('answers each decode by its id; a refusal stays a refusal', async () => {
    const { made, start } = fakeWorkers();
    const decoder = new PictureDecoder(start);
    const a = decoder.decode(new Blob(['a']));
    const bytes = new Uint8Array([1, 2]);
    const b = decoder.decode(bytes);
    const [ra, rb] = made[0].sent;
    // A byte object goes as it is; bytes are moved, not copied.
    expect(made[0].moved).toEqual([[], [bytes.buffer]]);
    const bitmap = fakeBitmap();
    made[0].reply({ id: rb.id, refused: CUT_SHORT });
    made[0].reply({ id: ra.id, bitmap });
    await expect(a).resolves.toBe(bitmap);
    await expect(b).rejects.toBeInstanceOf(PictureRefused);
    expect(made).toHaveLength(1);
  });

  it('a worker that dies fails what it held and the next decode starts another; a late bitmap is closed', async () => {
    const { made, start } = fakeWorkers();
    const decoder = new PictureDecoder(start);
    const a = decoder.decode(new Blob(['a']));
    made[0].crash();
    await expect(a).rejects.toThrow(DECODER_STOPPED);
    expect(made[0].terminated).toBe(true);
    const b = decoder.decode(new Blob(['b']));
    expect(made).toHaveLength(2);
    const stray = fakeBitmap();
    made[1].reply({ id: 999, bitmap: stray });
    expect(stray.close).toHaveBeenCalled();
    made[1].reply({ id: made[1].sent[0].id, error: 'no', bytes: new Uint8Array(1) });
    await expect(b).rejects.toThrow('no');
  });
});

describe('PictureDecoder with a file read piece by piece', () => {
  const reader = (pieces: Uint8Array[], size: number, failAfter = Infinity) => async (open: (n: number) => (p: Uint8Array) => void) => {
    const sink = open(size);
    for (const [i, p] of pieces.entries()) {
      if (i >= failAfter) throw new Error('cannot read /p/a.jpg: Input/output error');
      await Promise.resolve();
      sink(p);
    }
  };

  it('sends the size, each piece as it is read (moved), then the end', async () => {
    const worker = { onmessage: null, onerror: null, sent: [] as [DecodeRequest, Transferable[]][], postMessage(m: DecodeRequest, t: Transferable[] = []) { this.sent.push([m, t]); }, terminate() {} };
    const decoder = new PictureDecoder(() => worker as unknown as DecoderLike);
    const a = new Uint8Array([1, 2]);
    const b = new Uint8Array([3]);
    const done = decoder.decodePieces(reader([a, b], 3));
    await vi.waitFor(() => expect(worker.sent).toHaveLength(4));
    expect(worker.sent.map(([m]) => m)).toEqual([{ id: 1, size: 3 }, { id: 1, piece: a }, { id: 1, piece: b }, { id: 1, end: true }]);
    expect(worker.sent[1][1]).toEqual([a.buffer]);
    const bitmap = fakeBitmap();
    (worker.onmessage as unknown as (e: { data: DecodeReply }) => void)({ data: { id: 1, bitmap } });
    await expect(done).resolves.toBe(bitmap);
  });

  it("a read that fails midway tells the worker to forget the file and fails with the read's message", async () => {
    const worker = { onmessage: null, onerror: null, sent: [] as DecodeRequest[], postMessage(m: DecodeRequest) { this.sent.push(m); }, terminate() {} };
    const decoder = new PictureDecoder(() => worker as unknown as DecoderLike);
    await expect(decoder.decodePieces(reader([new Uint8Array(2), new Uint8Array(2)], 4, 1))).rejects.toThrow('Input/output error');
    expect(worker.sent.at(-1)).toEqual({ id: 1, abort: true });
  });

  it('without workers the page lays the pieces together and decodes them itself', async () => {
    const decode = vi.fn(async (_b: Blob, _o: ImageBitmapOptions) => fakeBitmap());
    vi.stubGlobal('createImageBitmap', decode);
    const jpeg = samplePicture('baseline.jpg');
    await new PictureDecoder(() => null).decodePieces(reader([jpeg.subarray(0, 700), jpeg.subarray(700)], jpeg.length));
    expect(Buffer.from(await decode.mock.calls[0][0].arrayBuffer()).equals(jpeg)).toBe(true);
    await expect(new PictureDecoder(() => null).decodePieces(reader([jpeg.subarray(0, 700)], jpeg.length))).rejects.toThrow(CHANGED_WHILE_READ);
  });
});

describe('decodePicture', () => {
  const decoderAnswering = (answer: () => Promise<ImageBitmap>) => ({ decode: vi.fn(answer) }) as unknown as PictureDecoder;

  it('when the bitmap decoder fails, the image element takes the bytes handed back', async () => {
    const png = samplePicture('picture.png');
    let loaded = '';
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: (b: Blob) => ((loaded = String(b.size)), 'blob:x'), revokeObjectURL: () => undefined }));
    vi.stubGlobal(
      'Image',
      class {
        naturalWidth = 96;
        naturalHeight = 54;
        decode = async () => undefined;
      },
    );
    vi.stubGlobal('createImageBitmap', async () => fakeBitmap());
    const decoder = decoderAnswering(() => Promise.reject(new DecodeFailed('no', png)));
    expect((await decodePicture(new Uint8Array(8), decoder)).width).toBe(96);
    expect(loaded).toBe(String(png.length));
  });

  it('a refused picture is not tried the second way', async () => {
    const image = vi.fn();
    vi.stubGlobal('Image', image);
    const decoder = decoderAnswering(() => Promise.reject(new PictureRefused(CUT_SHORT)));
    await expect(decodePicture(samplePicture('baseline.jpg'), decoder)).rejects.toThrow(CUT_SHORT);
    expect(image).not.toHaveBeenCalled();
  });
});
