#pragma once
// Localisation: the language file, the current language and the text tables of the windows.

#include "lang/langfile.h"
#include "lang/language.h"
#include "lang/texttables.h"
