/** The address parameter the shell adds when it starts the page again after its web process died. */
export const PAGE_STOPPED_PARAM = 'stopped';
