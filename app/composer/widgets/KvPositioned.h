#pragma once

#include "composer/models/KvElementComposer.h"

#include <vector>

// One free element of the page's element stack: where it is drawn and its
// rank. The stack is painted in ascending z-index, so a larger one lies on top.
struct KvPositioned {
    KvElementComposerPtr element;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double zIndex = 0;
    // The selected element: the transformable box draws it, not the stack.
    bool isEmpty = false;
};

using KvElementStack = std::vector<KvPositioned>;
