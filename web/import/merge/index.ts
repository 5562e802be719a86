// The merge engine: pure, no React, no host.
export { fixtureTypeKey } from './typeKey';
export {
  bindGroupRefs,
  makeImportedGroup,
  remapGroupMembers,
  type BoundGroup,
  type GroupBindReport,
  type GroupBindResult,
  type RemapMode,
} from './groupBinding';
