#pragma once

#include "composer/models/KvElementComposer.h"
#include "composer/models/TextProperties.h"

#include <memory>
#include <optional>
#include <vector>

// A text placed on a page. The placeholder marks a box not written yet.
class KvTextComposer : public KvElementComposer {
public:
    static inline const QString placeholder = QStringLiteral("scrivi il testo");

    QString text;
    std::optional<QString> fullPathPng; // rendering in the project's preview folder
    std::optional<QString> base64Png; // filled just before upload
    TextPropertiesPtr textProperties = std::make_shared<TextProperties>();

    KvTextComposer() = default;
    explicit KvTextComposer(QString text);

    // The placeholder is written as the empty text and an empty text reads
    // back as the placeholder.
    static KvTextComposer fromJson(const Json &json);
    static KvTextComposer fromJson(const JsonIn &in);
    Json toJson() const;

    // Copy through the JSON form.
    KvTextComposer clone() const;
};

using KvTextComposerPtr = std::shared_ptr<KvTextComposer>;
using KvTextComposerList = std::vector<KvTextComposerPtr>;
using KvTextComposerListPtr = std::shared_ptr<KvTextComposerList>;
