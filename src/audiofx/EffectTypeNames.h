// The names of the effect types: the vocabulary of effect type numbers that
// effect settings store and the factory creates.
#pragma once

// Never null; "unknown Effect ID" for a number without a name. With
// `numbered` the restoration and advanced-dynamics instances carry their
// instance number.
const char* GetAudioEffectTypeName(int type, bool numbered);
