#pragma once

#include <QtGlobal>

// The editor's panels. The values are the codes the working document keeps
// for the panel on show (`DragDropComposer::panelCodeComposer`).
enum class ComposerPanel : qint64 {
    None = 0, // the page alone
    Photos = 1,
    CoverLayouts = 2,
    PageLayouts = 3,
    CoverBackgrounds = 4,
    ThemeBackgrounds = 5,
    Text = 6,
    Quotes = 7,
    Designs = 8,
    Shapes = 9,
    Filters = 10,
    Shadow = 11,
    Borders = 12,
    Frames = 13,
    Pages = 14,
    Properties = 15,
};

// How an element given back to the editor by a panel or a menu changed.
enum class ElementUpdate {
    Changed = 0,
    // A border or a shadow: copied to the photos selected with it.
    Border = 1,
    Shadow = 2,
    // Geometry or look changed in place: no undo step for a photo.
    InPlace = 3,
};
