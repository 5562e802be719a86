// What real.ts puts into the program's page: the intake road from a file to a stored photo.
export { readFileStretch } from '../../web/frame/files/documentFiles';
export { pictureFile } from '../../web/photos/intake/pictureSource';
export { decodePicture, encodeCroppedPicture } from '../../web/photos/intake/pictureIntake';
export { fitTransform } from '../../web/photos/intake/usePanZoom';
