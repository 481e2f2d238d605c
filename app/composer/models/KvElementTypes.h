#pragma once

#include <QString>

// The kind of the selected element, as the editor reports it.
enum class KvElementTypes { TextComposer, ClipArtComposer, PhotoComposer, PhotoLayout, None };

// Which end of the stacking order the editor asks for.
enum class ZIndexTypes { Min, Max };

QString toString(KvElementTypes value);
QString toString(ZIndexTypes value);
