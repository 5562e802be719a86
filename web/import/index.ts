// The console import screen and the merge review's views, as the other screens use them.
// The readers (./readers) and the merge engine (./merge) are model code, imported as they are.
export * from './dialog';
export * from './review';
