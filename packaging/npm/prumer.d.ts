// prumer.js embedded: an instance of the program runs once, doing its input
// and output through a host that the embedding gives.

/** What a descriptor is: 0 not open, 1 a console (each line written at once), 2 anything else. */
export type FileType = 0 | 1 | 2;

/** The system error codes that the program reports by their numbers. */
export type SystemErrorCode = 1 | 2 | 4 | 5 | 6 | 31 | 87 | 109 | 112 | 223 | 232 | 1117;

/** The numbers a host speaks, as `hostContract` holds them. */
export interface HostContract {
  readonly Descriptor: {readonly StandardInput: 0; readonly StandardOutput: 1; readonly StandardError: 2};
  readonly FileType: {readonly Unknown: 0; readonly Character: 1; readonly Other: 2};
  readonly ErrorInvalidFunction: 1;
  readonly ErrorFileNotFound: 2;
  readonly ErrorTooManyOpenFiles: 4;
  readonly ErrorAccessDenied: 5;
  readonly ErrorInvalidHandle: 6;
  readonly ErrorDeviceFailure: 31;
  readonly ErrorInvalidParameter: 87;
  readonly ErrorBrokenPipe: 109;
  readonly ErrorDiskFull: 112;
  readonly ErrorFileTooLarge: 223;
  readonly ErrorPipeClosing: 232;
  readonly ErrorIoDevice: 1117;
}

/**
 * Does the program's input and output on descriptors 0 (standard input), 1
 * (standard output) and 2 (standard error). Any answer other than these
 * types allow, a throw or a rejected promise fails that read or write with
 * error 87, reported as any I/O failure.
 */
export interface PrumerHost {
  fileType(descriptor: number): FileType;
  /**
   * At most `size` bytes; none at the end of the input; a promise of them
   * only when they are yet to come (the program waits until it settles). A
   * failure is a SystemErrorCode, negated.
   */
  read(descriptor: number, size: number): Uint8Array | number | Promise<Uint8Array | number>;
  /**
   * How many of `bytes` were written, from the first (the program writes the
   * rest again; none is a full disk), or a promise of that. `bytes` may be
   * kept. A failure is a SystemErrorCode, negated.
   */
  write(descriptor: number, bytes: Uint8Array): number | Promise<number>;
}

export interface PrumerOptions {
  prumerHost: PrumerHost;
  /** prumer.wasm's bytes; read beside prumer.js (or fetched, in a browser) when not given. */
  wasmBinary?: ArrayBuffer | ArrayBufferView;
  /** Where a file of the program is, given its name and prumer.js's folder. */
  locateFile?(name: string, folder: string): string;
  /** The program's name, its argv[0]: prumer unless given. */
  thisProgram?: string;
  /** Where the runtime's own messages go (none of the program's output does). */
  printErr?(text: string): void;
}

export interface PrumerInstance {
  /** Runs the program to its end and gives its exit status; an instance runs once. */
  runProgram(args: readonly string[]): Promise<number>;
  /** The program's memory. */
  readonly HEAPU8: Uint8Array;
}

/** The file system calls the Node.js command's host makes. */
export interface NodeHostFileSystem {
  readSync(descriptor: number, buffer: Uint8Array, offset: number, length: number, position: null): number;
  writeSync(descriptor: number, buffer: Uint8Array, offset: number, length: number, position: null): number;
  fstatSync(descriptor: number): {isCharacterDevice(): boolean};
}

/** An instance of the program, ready to run. */
export function createPrumer(options: PrumerOptions): Promise<PrumerInstance>;
/** The Node.js command's host, on the process's descriptors through `fs` (Node.js's own unless given). */
export function createNodeHost(fs?: NodeHostFileSystem): PrumerHost;
export const hostContract: HostContract;
