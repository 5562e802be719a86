// Photos and marks: marks geometry, photo display and overlay, picture intake
// with the 16:9 crop, and the frames panel with its draw mode.
export {
  MARK_TOOLS,
  ELLIPSE_POINT_COUNT,
  markNumberText,
  roundMarkPoints,
  simplifyStroke,
  recognizeShape,
  smoothStroke,
  strokePath,
  marksToSvg,
  nextMarkTool,
  snapAngle,
  linePoints,
  arrowPoints,
  ellipsePoints,
  type MarkPoint,
  type MarkTool,
  type MarksSvgOptions,
  type PathSegment,
  type RecognizedShape,
} from './marksGeometry';
export { photoBlob, blobObjectUrl, photoThumbUrl, photoFullUrl, photoBase64 } from './photoUrls';
export { PHOTO_TONE_COLORS, entityTone, slotLabel, toneColor, type PhotoTone } from './photoTones';
export { photoCaptionStyle, SparePhotosBadge, SlotCaption, EmptySlotLabel, SpareSlotOverlay } from './photoLabels';
export { PhotoMarksOverlay } from './PhotoMarksOverlay';
export { FramesPanel } from './FramesPanel';
export { dropSlot, extensionOf, ownerRecord, photoFromFile, putPhoto, type PhotoOwner } from './photoDropIntake';
