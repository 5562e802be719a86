// Full names of the commands the page sends: host commands carry the marker,
// the family and the command; own commands are plain names.

const host = (family: string, command: string) => `plugin:${family}|${command}` as const;

export const HOST_COMMANDS = {
  fileRead: host('fs', 'file_read'),
  fileReadText: host('fs', 'file_read_text'),
  fileWrite: host('fs', 'file_write'),
  fileExists: host('fs', 'file_exists'),
  dirCreate: host('fs', 'dir_create'),
  fileCopy: host('fs', 'file_copy'),
  fileRename: host('fs', 'file_rename'),
  fileRemove: host('fs', 'file_remove'),
  fileSetAside: host('fs', 'file_set_aside'),
  dialogOpenFile: host('dialog', 'dialog_open_file'),
  dialogSaveFile: host('dialog', 'dialog_save_file'),
  settingsOpen: host('store', 'settings_open'),
  settingsGet: host('store', 'settings_get'),
  settingsSet: host('store', 'settings_set'),
  folderPath: host('path', 'folder_path'),
  pathJoin: host('path', 'path_join'),
  linkOpen: host('opener', 'link_open'),
  windowSetTitle: host('window', 'window_set_title'),
  windowDestroy: host('window', 'window_destroy'),
  windowList: host('window', 'window_list'),
  monitorList: host('window', 'monitor_list'),
  monitorPrimary: host('window', 'monitor_primary'),
  windowSetSize: host('window', 'window_set_size'),
  windowSetPosition: host('window', 'window_set_position'),
  windowMaximize: host('window', 'window_maximize'),
  windowIsMinimized: host('window', 'window_is_minimized'),
  windowIsMaximized: host('window', 'window_is_maximized'),
  windowOuterPosition: host('window', 'window_outer_position'),
  windowOuterSize: host('window', 'window_outer_size'),
  windowInnerSize: host('window', 'window_inner_size'),
  webviewWindowOpen: host('webview', 'webview_window_open'),
  eventListen: host('event', 'event_listen'),
  eventUnlisten: host('event', 'event_unlisten'),
} as const;

export const OWN_COMMANDS = {
  getStartupFile: 'get_startup_file',
  bookmarkCreate: 'bookmark_create',
  bookmarkOpen: 'bookmark_open',
  printSheet: 'print_sheet',
  printPart: 'print_part',
  clipboardImage: 'clipboard_image',
  viewPicture: 'view_picture',
} as const;

/** The host events a page may listen to. */
export type HostEventName = 'close_requested' | 'file_drag' | 'window_resized' | 'window_moved' | 'print_failed' | 'print_part';
