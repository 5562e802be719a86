// The show information tab.
export { ShowTab, ShowFact, makeShowTabShadowsAhead, type ShowTabProps } from './ShowTab';
export { InlineField, inlineFieldVariants, type InlineFieldProps, type InlineFieldVariant } from './InlineField';
export { SHOW_CREDITS, SHOW_FACTS, formatDateTime, recordFacts, setShowField, showText, type ShowTextField } from './showFacts';
