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
export { photoBlob, blobObjectUrl, photoThumbUrl, photoFullUrl, photoBase64, bytesToBase64, btoaBase64, smallViewBytes } from './photoUrls';
export { makeCellPictureAhead, useCellPicture, type CellPicture } from './cellPictures/useCellPicture';
export { PHOTO_TONE_COLORS, entityTone, slotLabel, toneColor, type PhotoTone } from './photoTones';
export { photoCaptionStyle, SparePhotosBadge, SlotCaption, EmptySlotLabel, SpareSlotOverlay } from './photoLabels';
export { PhotoMarksOverlay } from './PhotoMarksOverlay';
export {
  MAX_PHOTO_WIDTH,
  MAX_PHOTO_HEIGHT,
  THUMB_WIDTH,
  CROP_ASPECT,
  PHOTO_JPEG_QUALITY,
  decodePicture,
  encodeCroppedPicture,
  drawToCanvas,
  canvasToJpegBase64,
  type CropRect,
  type DecodedPicture,
} from './intake/pictureIntake';
export { readPictureHeader, type PictureHeader } from './intake/pictureHeader';
export { fitScale, usePanZoom, MAX_ZOOM_OVER_MIN, type BoxSize, type FitMode, type PanZoomOptions, type PanZoomState, type PanZoomTransform } from './intake/usePanZoom';
export { CropDialog, cropDialogStyles, type CropDialogProps } from './intake/CropDialog';
export { FramesPanel, type FramesChange, type FramesPanelProps } from './frames/FramesPanel';
export { defaultFramesPanelRect, clampFramesPanelRect } from './frames/placement';
