// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ORIENTED, PictureDecoder, PictureRefused, decodeInWorker, type DecodeReply, type DecodeRequest, type DecoderLike, type DecoderScope } from './decoding';
import { CUT_SHORT, DECODER_STOPPED } from './intakeTexts';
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
    const send = async (req: DecodeRequest) => {
      s.onmessage!({ data: req } as MessageEvent<DecodeRequest>);
      await vi.waitFor(() => expect(posted.length).toBeGreaterThan(0));
      return posted.shift()!;
    };
    return { send };
  }

  it('moves the bitmap of a whole picture back, decoded upright', async () => {
    const bitmap = fakeBitmap();
    const decode = vi.fn(async (_blob: Blob, _options: ImageBitmapOptions) => bitmap);
    const { send } = scope(decode);
    const reply = await send({ id: 7, blob: blobOf(samplePicture('progressive.jpg')) });
    expect(reply).toEqual({ message: { id: 7, bitmap }, transfer: [bitmap] });
    expect(decode.mock.calls[0][1]).toEqual(ORIENTED);
  });

  it('refuses a picture cut short without decoding it', async () => {
    const decode = vi.fn(async () => fakeBitmap());
    const { send } = scope(decode);
    const jpeg = samplePicture('baseline.jpg');
    const reply = await send({ id: 1, blob: blobOf(jpeg.subarray(0, jpeg.length / 2)) });
    expect(reply.message).toEqual({ id: 1, refused: CUT_SHORT });
    expect(decode).not.toHaveBeenCalled();
  });

  it('tells a decoder failure from a refusal', async () => {
    const { send } = scope(async () => {
      throw new Error('Cannot decode the data');
    });
    expect((await send({ id: 2, blob: blobOf(samplePicture('picture.png')) })).message).toEqual({ id: 2, error: 'Cannot decode the data' });
  });
});

describe('PictureDecoder', () => {
  function fakeWorkers() {
    const made: (DecoderLike & { sent: DecodeRequest[]; reply(r: DecodeReply): void; crash(): void; terminated: boolean })[] = [];
    const start = () => {
      const w = {
        onmessage: null as DecoderLike['onmessage'],
        onerror: null as DecoderLike['onerror'],
        sent: [] as DecodeRequest[],
        terminated: false,
        postMessage(m: DecodeRequest) {
          this.sent.push(m);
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
    const b = decoder.decode(new Blob(['b']));
    const [ra, rb] = made[0].sent;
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
    made[1].reply({ id: made[1].sent[0].id, error: 'no' });
    await expect(b).rejects.toThrow('no');
  });
});

describe('decodePicture', () => {
  const decoderAnswering = (answer: () => Promise<ImageBitmap>) => ({ decode: vi.fn(answer) }) as unknown as PictureDecoder;

  it('a refused picture is not tried the second way', async () => {
    const image = vi.fn();
    vi.stubGlobal('Image', image);
    const decoder = decoderAnswering(() => Promise.reject(new PictureRefused(CUT_SHORT)));
    await expect(decodePicture(samplePicture('baseline.jpg'), decoder)).rejects.toThrow(CUT_SHORT);
    expect(image).not.toHaveBeenCalled();
  });
});
