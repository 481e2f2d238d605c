#pragma once

#include "composer/models/KvEffectProperties.h"

#include <memory>
#include <optional>

// Base of every page element; also used on its own to carry a bare geometry.
// Free elements hold their geometry in on-screen pixels of the page, elements
// placed in a layout box in page units.
class KvElementComposer {
public:
    KvElementComposer() = default;
    KvElementComposer(const KvElementComposer &) = default;
    KvElementComposer &operator=(const KvElementComposer &) = default;
    virtual ~KvElementComposer() = default;

    qint64 inLayout = 0; // 1: placed in a layout box
    QString GuIdInComposer;
    qint64 indexPageContained = 0;
    qint64 isSelected = 0;
    qint64 isMultiSelected = 0; // never stored
    double top = 0.0;
    double left = 0.0;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0; // radians
    double zindex = 0.0;
    double opacity = 1.0;
    std::optional<KvEffectProperties> kvEffectProperties;

protected:
    // The identity and geometry keys every element form shares; the forms
    // differ in which keys accept integers and where "opacity" goes.
    void readCommon(const JsonIn &in);
    // The keys from "inLayout" to "opacity" in the order the design and text
    // forms write them (the photo form orders them its own way).
    void writeCommon(Json &out) const;
};

using KvElementComposerPtr = std::shared_ptr<KvElementComposer>;
